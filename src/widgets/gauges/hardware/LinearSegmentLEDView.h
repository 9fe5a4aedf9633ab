#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <QColor>
#include <QString>
#include <vector>

namespace kestrune {

// A rack-style row of LED segments lighting from the left, with the BUS
// lamp, the caption and the percentage above and the figure below.
struct LinearSegmentLEDView {
    static constexpr double kHot = 85;

    double value = 0;  // percent, held to 0...100 by the caller
    QString text;      // the feed's figure; may be empty
    QString label;     // shown upper-cased
    double minDim = 0;
    int segmentCount = 20;

    int litSegments() const;
    bool isHot() const { return value >= kHot; }
    static QString plate();      // the rack's marking, "SYS RACK"
    QString footerText() const;  // text, or the used gigabytes of a 32 GB machine
    static QColor segmentColor(int index, int count);

    struct Layout {
        QRectF header, segments, footer;  // the three rows, insets applied
    };
    Layout layout(const QRectF& rect) const;
    std::vector<LedSegment> segments(const QRectF& row) const;

    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const;

private:
    QFont percentFont() const;
    QFont footerFont() const;
    QFont plateFont() const;
    StencilLabelView caption() const;
};

} // namespace kestrune
