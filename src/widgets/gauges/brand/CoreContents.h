#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/brand/PaintInParts.h"
#include "widgets/preview/PreviewSamples.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace kestrune {

// The per-core loads the brand per-core view draws, each a fraction: a
// figure above 1 is a percentage and becomes figure / 100 (not held to 1:
// 250 is 2.5), one of 1 or less is held to 0...1 (NaN as 0). Without
// values (absent or empty) every online processor shows the average, read
// the same way. Never empty.
std::vector<double> normalizedCoreValues(const std::optional<std::vector<double>>& values, double average,
                                         const ProcessorCount& processorCount = onlineProcessorCount);

// How many of segmentCount LED segments a load lights: the load times the
// count, halves away from zero, within 0...segmentCount.
int vellmoreLitSegments(double load, int segmentCount);

// Where the Vellmore per-core bars go in a window of W x H: a row of n
// bars centred across the window (the whole row, gaps included, so one or
// two cores stand in the middle), each a b x m box centred at H / 2 holding
// a column of segments.
struct VellmoreCoreLayout {
    double sideMargin = 0;     // p = max(0.07 W, 6)
    double span = 0;           // W - 2p, or 10 when that is less than 10
    double gap = 0;            // g = 0.02 span within 1.5...4, or 1.5 on the 10-point span
    double barWidth = 0;       // b = max((span - g (n - 1)) / n, 2)
    double meterHeight = 0;    // m = 0.72 H
    double segmentGap = 0;     // s = 0.015 m within 1...2.2
    double segmentHeight = 0;  // max((m - s (count - 1)) / count, 2)
    double segmentRadius = 0;  // min(0.25 segment height, 1.5)
    int segmentCount = 0;
    std::vector<QRectF> bars;  // left to right

    static VellmoreCoreLayout of(QSizeF window, int coreCount, int segmentCount);
    // Segment index of bar, 0 at the bottom; the column is centred in the
    // bar and may reach past it when the segments' floor of 2 points bites.
    QRectF segment(int bar, int index) const;
};

// The per-core loads as LED bars behind the backlit panel of a Vellmore
// window of size, the panel cut open around each bar; the black panel adds
// a bevel round every opening. Drawn at (0, 0); one cached layer for each
// set of lit counts.
struct VellmoreCoreContent {
    std::vector<double> cores;  // normalised loads
    double average = 0;         // carried, not drawn
    bool isBlackTheme = false;
    QSizeF size;
    int segmentCount = 10;

    VellmoreCoreLayout layout() const { return VellmoreCoreLayout::of(size, int(cores.size()), segmentCount); }
    std::vector<int> litSegments() const;
    void paint(QPainter& p, paint::LayerCache& cache) const;
};

// The printed scale of the Brennhalt per-core dial of diameter: a major
// tick and the core's number (from 1) at each core's angle, clockwise from
// 12 o'clock, and three minor ticks between neighbours up to 24 cores. The
// same ink on both faces. Drawn in its D x D square at (0, 0).
struct BrennhaltCoreScaleCanvas {
    double diameter = 0;
    int coreCount = 1;
    bool isSilver = false;  // carried: the ink is the same

    static QColor ink();  // (0.05, 0.16, 0.13)
    bool hasMinorTicks() const { return coreCount <= 24; }
    double numeralSize() const;  // max(0.1 R, 5) below 13 cores, else max(0.075 R, 3.5)
    void paint(QPainter& p) const;
};

// One copper needle of the per-core dial, pointing up from pivot before it
// is turned by angle (degrees, clockwise) about the pivot: a blade tapering
// to a point over its last tenth, a white centre line, and a shadow that
// turns with it.
struct BrennhaltCoreNeedle {
    QPointF pivot;
    double length = 0;
    double width = 0;
    double angle = 0;

    static paint::Shadow shadow();  // black 0.6, radius 1.8, offset (0.8, 1.2) before the turn
    double tipHalfWidth() const;    // max(0.15 w, 0.6) / 2
    QPainterPath outline() const;   // unturned
    // Shadow, blade and centre line, turned; the shadow's blur is kept in
    // cache and turned with the needle.
    void paint(QPainter& p, paint::LayerCache& cache) const;
};

// The per-core loads as needles round a Brennhalt dial face of
// meterDiameter: the scale, dashed guides, "CPU CORES" along the bottom,
// one needle per core whose length follows its load (0.14 R to 0.72 R,
// moving over 0.08 s when it changes) and the copper cap on the pivot.
// Drawn in its D x D square at (0, 0).
struct BrennhaltCoreContent {
    static constexpr double kNeedleSeconds = 0.08;

    std::vector<double> cores;  // normalised loads
    double meterDiameter = 0;
    bool isSilver = false;

    int coreCount() const { return std::max(int(cores.size()), 1); }
    double needleWidth() const;  // min(0.05 R x 12 / n, 6), at least 2.8
    // The needle of core i at a load (held to 0...1).
    BrennhaltCoreNeedle needle(int i, double load) const;
    // The loads ctx's animators show now, moving them on; settled tells
    // whether every needle rests.
    std::vector<double> shownLoads(FaceContext& ctx, bool& settled) const;
    // Draws the needles at the loads ctx's animators show.
    void paint(QPainter& p, FaceContext& ctx) const;
    // The same with the needles at these loads, as they rest.
    void paint(QPainter& p, const std::vector<double>& loads, paint::LayerCache& cache, bool settled = true) const;
    // Hands ahead the cached layers paint draws at these loads that cache
    // lacks, to paint on other cores under ahead's painter, which stands
    // where paint's will: wait for them before paint. This content is
    // copied; cache must outlive the wait.
    void addLayersAhead(AlignedLayersAhead& ahead, const std::vector<double>& loads, paint::LayerCache& cache,
                        bool settled, bool withScale = true) const;

private:
    paint::LayerKey scaleKey() const;
    paint::LayerKey needlesKey(const std::vector<double>& loads) const;
    void paintScale(QPainter& p, paint::LayerCache& cache) const;
    void paintNeedles(QPainter& p, const std::vector<double>& loads, paint::LayerCache& cache, bool settled) const;
    void paintCap(QPainter& p, paint::LayerCache& cache) const;
};

} // namespace kestrune
