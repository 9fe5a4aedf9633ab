#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <QColor>
#include <QString>
#include <vector>

namespace kestrune {

// One vertical LED bar of the equaliser, filling from the bottom.
struct EQSingleCoreBar {
    double value = 0;  // percent, held to 0...100 by the caller
    int segmentCount = 12;

    int litSegments() const;
    // Green, then amber for the two below the top, red at the top.
    static QColor segmentColor(int index, int count);
    // Segments from index 0 (bottom) up, in a bar of rect.
    std::vector<LedSegment> segments(const QRectF& rect) const;
    static double segmentHeight(double barHeight, int count);
};

// One LED bar per core, up to 16, with the DSP and PEAK lamps.
struct MultiCoreEQBarView {
    static constexpr int kMaxBars = 16;
    static constexpr double kPeak = 85;

    std::vector<double> values;  // per-core loads, percent
    QString label;               // shown upper-cased
    double minDim = 0;

    // The loads held to 0...100; four idle cores when there are none.
    std::vector<double> normalizedLoads() const;
    int barCount() const;
    bool isPeak() const;  // any load, shown or not, at 85 or more
    // The gap between bars in a face of width w.
    static double barGap(double width, int bars);

    struct Layout {
        QRectF header;  // the lamp row
        std::vector<QRectF> bars;
    };
    Layout layout(const QRectF& rect) const;

    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const;

private:
    PilotLEDIndicatorView dspLamp() const;
    PilotLEDIndicatorView peakLamp() const;
    StencilLabelView caption() const;
};

} // namespace kestrune
