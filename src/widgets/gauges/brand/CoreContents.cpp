/*
 * Turns per-core loads into two pictures: LED bars seen through openings in a backlit panel, and
 * needles round a dial with a cap over the pivot. Raw figures are normalised first, and each
 * picture limits them again where it counts segments or sizes needles. What holds no load is kept
 * in layers apart from what does, so a change of load leaves the former cached. The paint methods
 * hand layers the cache lacks to an AlignedLayersAhead, paint the lowest layer themselves, wait,
 * and then lay the rest over it.
 */
#include "widgets/gauges/brand/CoreContents.h"

#include "core/CFormat.h"
#include "paint/CachedShadow.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/brand/PaintInParts.h"
#include "widgets/gauges/brand/TextEffects.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/PolishedCopperHalfBallCap.h"
#include "widgets/meters/vellmore/VellmoreBacklights.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace kestrune {

using namespace paint;

namespace {

double normalizedLoad(double v)
{
    // NaN has to be caught first: it fails the comparison with 1 and std::clamp would hand it back
    // unchanged.
    if (std::isnan(v))
        return 0;
    // A percentage over 100 stays above 1 here; vellmoreLitSegments and needle() limit it later.
    return v > 1 ? v / 100 : std::clamp(v, 0.0, 1.0);
}

// Shared by the wells, the panel's openings and the bevels, so that their edges coincide.
constexpr double kBarRadius = 1.5;

} // namespace

std::vector<double> normalizedCoreValues(const std::optional<std::vector<double>>& values, double average,
                                         const ProcessorCount& processorCount)
{
    if (values && !values->empty()) {
        std::vector<double> out;
        out.reserve(values->size());
        for (double v : *values)
            out.push_back(normalizedLoad(v));
        return out;
    }
    // An empty function counts as one processor, and a count below 1 is raised to 1. With 8
    // processors and an average of 40 the result is eight times 0.4.
    const int count = processorCount ? processorCount() : 1;
    return std::vector<double>(size_t(std::max(count, 1)), normalizedLoad(average));
}

int vellmoreLitSegments(double load, int segmentCount)
{
    // With ten segments a load of 0.25 gives 2.5 and lights 3, while 0.04 gives 0.4 and lights
    // none.
    const double lit = std::round(load * segmentCount);
    // Written as a negation so that NaN ends here too, along with zero and negative loads.
    if (!(lit > 0))
        return 0;
    // Compared as a double before the cast, because converting a huge or infinite value to int is
    // undefined. A load of 2.5 on ten segments gives 25 and lights all 10.
    return lit >= segmentCount ? segmentCount : int(lit);
}

// For a 200 x 100 window with 8 cores and 10 segments: the margin is 14, the span 172, the gap
// 3.44 and each bar 18.49 wide and 72 high. The segments are 6.228 high and 1.08 apart, and the
// first bar starts at (14, 14).
VellmoreCoreLayout VellmoreCoreLayout::of(QSizeF window, int coreCount, int segmentCount)
{
    const double W = window.width(), H = window.height();
    // No cores still gives one bar, matching the single 0 that litSegments returns, so bars and
    // lit counts can share an index.
    const int n = std::max(coreCount, 1);
    VellmoreCoreLayout l;
    l.segmentCount = std::max(segmentCount, 0);
    l.sideMargin = std::max(0.07 * W, 6.0);
    const double available = W - 2 * l.sideMargin;
    if (available >= 10) {
        l.span = available;
        l.gap = std::clamp(0.02 * available, 1.5, 4.0);
    } else {
        l.span = 10;
        l.gap = 1.5;
    }
    // With many cores the floor of 2 wins and the row becomes wider than span, which is why the
    // left edge below comes from the row's real width and not from sideMargin.
    l.barWidth = std::max((l.span - l.gap * (n - 1)) / n, 2.0);
    l.meterHeight = 0.72 * H;
    l.segmentGap = std::clamp(0.015 * l.meterHeight, 1.0, 2.2);
    // Without segments the height stays 0, which also avoids dividing by zero.
    if (l.segmentCount > 0)
        l.segmentHeight = std::max((l.meterHeight - l.segmentGap * (l.segmentCount - 1)) / l.segmentCount, 2.0);
    l.segmentRadius = std::min(0.25 * l.segmentHeight, 1.5);
    // The row as a whole is centred, gaps included.
    const double row = n * l.barWidth + (n - 1) * l.gap;
    const double left = (W - row) / 2;
    for (int i = 0; i < n; ++i)
        l.bars.emplace_back(left + i * (l.barWidth + l.gap), H / 2 - l.meterHeight / 2, l.barWidth, l.meterHeight);
    return l;
}

QRectF VellmoreCoreLayout::segment(int bar, int index) const
{
    // The bar index is not checked: it must be below bars.size().
    const QRectF& box = bars[size_t(bar)];
    // Measured from the segments and not taken from the box, since the floor on their height can
    // make the column taller than the bar.
    const double column = segmentCount * segmentHeight + (segmentCount - 1) * segmentGap;
    const double top = box.center().y() - column / 2;
    // Segments count up from the bottom while y grows downward. In the 200 x 100 example index 0
    // is ninth from the top, at y 79.77, and ends at 86, the bar's lower edge.
    const int fromTop = segmentCount - 1 - index;
    return QRectF(box.left(), top + fromTop * (segmentHeight + segmentGap), box.width(), segmentHeight);
}

std::vector<int> VellmoreCoreContent::litSegments() const
{
    std::vector<int> out;
    for (double v : cores)
        out.push_back(vellmoreLitSegments(v, segmentCount));
    // Stands for the one dark bar that the layout gives when there are no cores.
    if (out.empty())
        out.push_back(0);
    return out;
}

namespace {

using Part = std::function<void(QPainter&)>;

// Bars [0, n) in up to four runs, by where each starts: bars apart touch
// no pixel of each other's, so each run may be a part of its own.
std::vector<size_t> barRuns(size_t n)
{
    // Ten bars give the starts 0, 2, 5, 7, 10, that is, runs of 2, 3, 2 and 3. The last entry is n
    // itself, closing the last run; no bars give a lone 0 and so no run.
    const size_t runs = std::min<size_t>(n, 4);
    std::vector<size_t> starts;
    for (size_t k = 0; k <= runs; ++k)
        starts.push_back(k * n / std::max<size_t>(runs, 1));
    return starts;
}

// Draws bars [0, n) in runs of parts.
void paintBarsInRuns(QPainter& q, QSizeF size, bool paintsDirectly, size_t n,
                     const std::function<void(QPainter&, size_t, size_t)>& bars)
{
    const std::vector<size_t> starts = barRuns(n);
    std::vector<Part> parts;
    // The bounds are copied into each part because k has moved on by the time the parts are
    // painted; what is captured by reference lives until paintInParts returns.
    for (size_t k = 0; k + 1 < starts.size(); ++k)
        parts.push_back([&, from = starts[k], to = starts[k + 1]](QPainter& r) { bars(r, from, to); });
    paintInParts(q, size, paintsDirectly, parts);
}

// The panel over the bars: the backlight cut open round each bar, and on
// the black panel a bevel round every opening. It holds no load.
void paintVellmoreCorePanel(QPainter& q, const VellmoreCoreLayout& l, QSizeF size, bool isBlackTheme,
                            LayerCache& cache)
{
    const bool paintsDirectly = cache.paintsDirectly();
    const QRectF frame(QPointF(0, 0), size);
    std::vector<Part> parts;
    parts.push_back([&](QPainter& r) {
        // The openings are erased one by one: a mask of the frame with every
        // opening cut out is one fill of many contours, which the raster
        // engine draws many times slower.
        const VellmoreNeedleArc light = vellmoreNeedleArc(size);
        // The backlight needs a layer of its own, so that erasing the openings removes only the
        // panel and not what r already holds.
        Layer panel = Layer::over(r, frame);
        // The very backlight the window shows under the bars: its layer
        // is the one the window's frame draws.
        panel.paint([&](QPainter& m) {
            if (isBlackTheme)
                BlackAluminumPanelBacklightView {size, light.pivot, light.radius}.paintCached(m, cache);
            else
                VellmoreVividBlueBacklightView {size, light.pivot, light.radius}.paintCached(m, cache);
        });
        QPainterPath inFrame;
        inFrame.addRect(frame);
        panel.clipTo(inFrame);
        // Destination-out removes by the source's opacity, so the black matters only for being
        // opaque.
        panel.paint([&](QPainter& m) {
            for (const QRectF& box : l.bars)
                m.fillPath(continuousRoundedRect(box, kBarRadius), Qt::black);
        }, QPainter::CompositionMode_DestinationOut);
        panel.drawInto(r);
    });
    if (isBlackTheme)
        parts.push_back([&](QPainter& r) {
            withShadow(r, {withOpacity(Qt::black, 0.85), 1, {0.5, 1}}, [&](QPainter& g) {
                paintBarsInRuns(g, size, paintsDirectly, l.bars.size(), [&](QPainter& b, size_t from, size_t to) {
                    for (size_t i = from; i < to; ++i) {
                        const QRectF& box = l.bars[i];
                        // The edge runs from dark at the top left to faint white at the bottom
                        // right, as if the opening were sunk and lit from above.
                        strokePath(b, continuousRoundedRect(box, kBarRadius),
                                   makePen(linearGradient(box, {0, 0}, {1, 1},
                                                          {{0, withOpacity(Qt::black, 0.95)},
                                                           {0.35, withOpacity(Qt::black, 0.55)},
                                                           {1, withOpacity(Qt::white, 0.15)}}),
                                           1));
                    }
                });
            }, frame);
        });
    // The bevels come after the panel in the list because they lie on top of it.
    paintInParts(q, size, paintsDirectly, parts);
}

// The bars of [from, to) under the panel: a dark well each and its
// segments that are not lit.
void paintVellmoreCoreWells(QPainter& q, const VellmoreCoreLayout& l, const std::vector<int>& lit, size_t from,
                            size_t to)
{
    const QPen outline = makePen(grey(0.12), 0.5);
    for (size_t i = from; i < to; ++i)
        q.fillPath(continuousRoundedRect(l.bars[i], kBarRadius), withOpacity(Qt::black, 0.9));
    // Goes from the top down to the first unlit segment. With 3 of 10 lit this paints 9 to 3, and
    // the glow paints 2 to 0, so no segment is painted twice.
    for (size_t i = from; i < to; ++i)
        for (int k = l.segmentCount - 1; k >= lit[i]; --k)
            fillAndStroke(q, continuousRoundedRect(l.segment(int(i), k), l.segmentRadius), grey(0.6, 0.4), outline);
}

// The lit segments, glowing over the wells.
void paintVellmoreCoreGlow(QPainter& q, const VellmoreCoreLayout& l, const std::vector<int>& lit, QSizeF size,
                           bool paintsDirectly)
{
    // The glow's layer only as large as the lit segments need.
    QRectF litBox;
    for (size_t i = 0; i < l.bars.size(); ++i)
        for (int k = lit[i] - 1; k >= 0; --k)
            litBox |= l.segment(int(i), k);
    // With nothing lit there is no glow, and the shadow's layer is spared.
    if (litBox.isEmpty())
        return;
    const QPen outline = makePen(grey(0.12), 0.5);
    const double reach = 1;  // the outline's half width, and some
    // The shadow has no offset, so it spreads evenly round the lit segments as a halo.
    withShadow(q, {grey(0.4, 0.4), 1.5, {}}, [&](QPainter& g) {
        paintBarsInRuns(g, size, paintsDirectly, l.bars.size(), [&](QPainter& b, size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                for (int k = lit[i] - 1; k >= 0; --k) {
                    const QRectF seg = l.segment(int(i), k);
                    fillAndStroke(b, continuousRoundedRect(seg, l.segmentRadius),
                                  linearGradient(seg, {0.5, 0}, {0.5, 1}, {{0, grey(0.4)}, {1, grey(0.35)}}), outline);
                }
        });
    }, litBox.adjusted(-reach, -reach, reach, reach) & QRectF(QPointF(0, 0), size));
}

} // namespace

void VellmoreCoreContent::paint(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const VellmoreCoreLayout l = layout();
    // Has one entry for each bar of the layout, which the wells and the glow rely on when they
    // index it.
    const std::vector<int> lit = litSegments();
    const QRectF frame(QPointF(0, 0), size);
    // The panel holds no load: one layer for each size, look and core count,
    // painted on another core while this one paints the bars.
    const LayerKey panelKey = LayerKey::of(QStringLiteral("vellmore.cores.panel"), size, isBlackTheme, int(l.bars.size()));
    // Used twice: ahead, to fill the cache on another core, and at the end, to draw the finished
    // layer.
    auto panel = [&](QPainter& q) {
        drawAlignedCachedLayer(q, panelKey, frame, [&](QPainter& m) {
            paintVellmoreCorePanel(m, l, size, isBlackTheme, cache);
        }, cache);
    };
    AlignedLayersAhead ahead(p, cache);
    if (ahead.wants(panelKey, frame))
        ahead.add(panel);
    // Keyed by lit counts and not by loads: with ten segments 0.31 and 0.34 both light 3 and share
    // one layer. The theme is absent because the bars look the same under either panel.
    drawAlignedCachedLayer(p, LayerKey::of(QStringLiteral("vellmore.cores.bars"), size, segmentCount, lit), frame,
                           [&](QPainter& q) {
        // The glow lies over the wells of all the runs.
        const std::vector<size_t> starts = barRuns(l.bars.size());
        std::vector<Part> parts;
        for (size_t k = 0; k + 1 < starts.size(); ++k)
            parts.push_back([&, from = starts[k], to = starts[k + 1]](QPainter& r) {
                paintVellmoreCoreWells(r, l, lit, from, to);
            });
        parts.push_back([&](QPainter& r) { paintVellmoreCoreGlow(r, l, lit, size, cache.paintsDirectly()); });
        paintInParts(q, size, cache.paintsDirectly(), parts);
    }, cache);
    // The work ahead refers to locals of this call, so it must end before they go. The panel is
    // drawn last, over the bars.
    ahead.wait();
    panel(p);
}

QColor BrennhaltCoreScaleCanvas::ink() { return rgbF(0.05, 0.16, 0.13); }

double BrennhaltCoreScaleCanvas::numeralSize() const
{
    const double R = diameter / 2;
    // At R = 100, 8 cores get numerals of size 10 and 16 cores 7.5.
    return coreCount < 13 ? std::max(0.1 * R, 5.0) : std::max(0.075 * R, 3.5);
}

void BrennhaltCoreScaleCanvas::paint(QPainter& p) const
{
    const double R = diameter / 2;
    // The negated comparison also turns away NaN, and the core count is checked before it divides
    // the circle.
    if (!(R > 0) || !std::isfinite(R) || coreCount < 1)
        return;
    const QPointF c(R, R);
    const double step = 360.0 / coreCount;
    const QPen major = makePen(withOpacity(ink(), 0.8), 1.2);
    const QPen minor = makePen(withOpacity(ink(), 0.3), 0.5);
    const QFont numerals = font(FontDesign::Serif, numeralSize(), FontWeight::Bold);
    for (int i = 0; i < coreCount; ++i) {
        // The turn of -90 puts the first core at 12 o'clock. With 8 cores the step is 45, so the
        // third core lies at 0 degrees, 3 o'clock.
        const double a = -90 + i * step;
        p.setPen(major);
        p.drawLine(polarPoint(c, 0.735 * R, a), polarPoint(c, 0.81 * R, a));
        if (hasMinorTicks()) {
            p.setPen(minor);
            // The quarter points lie after core i, so those of the last core fill the arc back to
            // the first. They end at the same radius as the major tick but start further out.
            for (double f : {0.25, 0.5, 0.75})
                p.drawLine(polarPoint(c, 0.775 * R, a + f * step), polarPoint(c, 0.81 * R, a + f * step));
        }
        // A needle is as long as this radius at a load of about 0.79, so fuller cores reach across
        // their own number.
        drawTextAt(p, cFormat("%lld", static_cast<long long>(i + 1)), numerals, polarPoint(c, 0.6 * R, a),
                   withOpacity(ink(), 0.425));
    }
}

Shadow BrennhaltCoreNeedle::shadow() { return {withOpacity(Qt::black, 0.6), 1.8, {0.8, 1.2}}; }

double BrennhaltCoreNeedle::tipHalfWidth() const { return std::max(0.15 * width, 0.6) / 2; }

// The sides narrow from half the width at the pivot to tipHalfWidth at nine tenths of the length,
// then meet in the point. Up is towards smaller y.
QPainterPath BrennhaltCoreNeedle::outline() const
{
    const double px = pivot.x(), py = pivot.y(), t = tipHalfWidth();
    QPainterPath path;
    path.moveTo(px - width / 2, py);
    path.lineTo(px - t, py - 0.9 * length);
    path.lineTo(px, py - length);
    path.lineTo(px + t, py - 0.9 * length);
    path.lineTo(px + width / 2, py);
    path.closeSubpath();
    return path;
}

void BrennhaltCoreNeedle::paint(QPainter& p, LayerCache& cache) const
{
    p.save();
    // Combined with the painter's transform, not put in its place, so the dial keeps its position.
    p.setTransform(turnAbout(pivot, angle), true);
    const Shadow s = shadow();
    // The offset is moved into the outline and the shadow passed on has none, so the shift turns
    // with the blade.
    drawCachedShadowOf(p, outline().translated(s.offset), {s.color, s.radius, {}}, cache);
    const QRectF frame(pivot.x() - width / 2, pivot.y() - length, width, length);
    p.fillPath(outline(), linearGradient(frame, {0, 0.5}, {1, 0.5},
                                         {{0, rgbF(1.0, 0.95, 0.9)},
                                          {0.25, rgbF(0.96, 0.68, 0.48)},
                                          {0.5, rgbF(0.86, 0.52, 0.34)},
                                          {0.8, rgbF(0.65, 0.3, 0.16)},
                                          {1, rgbF(0.9, 0.58, 0.4)}}));
    p.setPen(makePen(withOpacity(Qt::white, 0.45), 0.6));
    p.drawLine(pivot, pivot - QPointF(0, length));
    p.restore();
}

double BrennhaltCoreContent::needleWidth() const
{
    const double R = meterDiameter / 2;
    // At R = 100, 12 cores give 5, 8 cores give 7.5 held to 6, and 32 cores give 1.875 raised to
    // 2.8.
    return std::max(std::min(0.05 * R * 12 / coreCount(), 6.0), 2.8);
}

BrennhaltCoreNeedle BrennhaltCoreContent::needle(int i, double load) const
{
    const double R = meterDiameter / 2;
    const double v = std::isnan(load) ? 0 : std::clamp(load, 0.0, 1.0);
    // At R = 100 the length is 14 with no load, 43 at half and 72 at full load. The angle lacks
    // the scale's -90 because the unturned needle already points to 12 o'clock.
    return {QPointF(R, R), 0.14 * R + 0.58 * R * v, needleWidth(), i * 360.0 / coreCount()};
}

std::vector<double> BrennhaltCoreContent::shownLoads(FaceContext& ctx, bool& settled) const
{
    std::vector<double> shown;
    settled = true;
    for (size_t i = 0; i < cores.size(); ++i) {
        const double v = std::isnan(cores[i]) ? 0 : std::clamp(cores[i], 0.0, 1.0);
        // The name carries the core's index, so a core finds its own animator again at the next
        // paint.
        NeedleAnimator& a = ctx.state.needle(QStringLiteral("core.") + QString::number(i));
        shown.push_back(a.follow(v, kNeedleSeconds));
        // Asked after follow, which may have just started a movement. One moving needle makes the
        // whole set unsettled.
        settled = settled && !a.isAnimating();
    }
    return shown;
}

void BrennhaltCoreContent::paint(QPainter& p, FaceContext& ctx) const
{
    bool settled = true;
    const std::vector<double> shown = shownLoads(ctx, settled);
    paint(p, shown, ctx.cache, settled);
}

LayerKey BrennhaltCoreContent::scaleKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.cores.scale"), meterDiameter, coreCount(), isSilver);
}

LayerKey BrennhaltCoreContent::needlesKey(const std::vector<double>& loads) const
{
    // The face's colour is left out because the needles look the same on both, whereas the scale's
    // guides and legend change with it.
    return LayerKey::of(QStringLiteral("brennhalt.cores.needles"), meterDiameter, coreCount(), loads);
}

void BrennhaltCoreContent::paintScale(QPainter& p, LayerCache& cache) const
{
    const double D = meterDiameter, R = D / 2;
    const int n = coreCount();
    const QPointF c(R, R);
    // The numerals, the guides and the legend, each a third of the scale's
    // cost, painted at once on three cores and laid on in turn.
    drawAlignedCachedLayer(p, scaleKey(), QRectF(0, 0, D, D), [&](QPainter& q) {
        const std::vector<Part> parts {
            [&](QPainter& r) { BrennhaltCoreScaleCanvas {D, n, isSilver}.paint(r); },
            [&](QPainter& r) {
                const QPen guide =
                    dashed(makePen(isSilver ? grey(0.2, 0.18) : withOpacity(Qt::white, 0.15), 0.6), {2, 2});
                // A guide's dashes stand apart: one fill of them all gives
                // the pixels a fill of each would, without a fill call for
                // each dash.
                for (int i = 0; i < n; ++i) {
                    const double a = -90 + i * 360.0 / n;
                    // Each guide runs from the cap's edge at 0.16 R to 0.72 R, the tip of a needle
                    // at full load.
                    QPainterPath line(polarPoint(c, 0.16 * R, a));
                    line.lineTo(polarPoint(c, 0.72 * R, a));
                    r.fillPath(strokeOutline(line, guide), guide.brush());
                }
            },
            [&](QPainter& r) {
                brennhaltDialLegend(QStringLiteral("CPU CORES"), R, std::max(0.16 * R, 7.5), isSilver ? 9.5 : 10.2,
                                    isSilver)
                    .paint(r);
            },
        };
        paintInParts(q, QSizeF(D, D), cache.paintsDirectly(), parts);
    }, cache);
}

void BrennhaltCoreContent::paintNeedles(QPainter& p, const std::vector<double>& loads, LayerCache& cache,
                                        bool settled) const
{
    auto needles = [&](QPainter& q) {
        // Drawn in core order, so where needles overlap the later core lies on top.
        for (size_t i = 0; i < loads.size(); ++i)
            needle(int(i), loads[i]).paint(q, cache);
    };
    // A moving needle would fill the cache with pictures shown once.
    if (settled)
        drawAlignedCachedLayer(p, needlesKey(loads), QRectF(0, 0, meterDiameter, meterDiameter), needles, cache);
    else
        needles(p);
}

void BrennhaltCoreContent::paintCap(QPainter& p, LayerCache& cache) const
{
    const double R = meterDiameter / 2;
    // Wider than the 0.14 R of a needle without load, so an idle core's needle is hidden under the
    // cap.
    const PolishedCopperHalfBallCap cap {0.16 * R};
    p.save();
    p.translate(R - cap.radius, R - cap.radius);
    cap.paintCached(p, cache);
    p.restore();
}

void BrennhaltCoreContent::addLayersAhead(AlignedLayersAhead& ahead, const std::vector<double>& loads,
                                          LayerCache& cache, bool settled, bool withScale) const
{
    const double D = meterDiameter;
    if (!(D > 0) || !std::isfinite(D))
        return;
    const QRectF face(0, 0, D, D);
    // Moving needles are drawn without a layer, so there is nothing to prepare for them.
    if (settled && ahead.wants(needlesKey(loads), face))
        ahead.add([self = *this, loads, &cache](QPainter& q) { self.paintNeedles(q, loads, cache, true); });
    // The cap is as static as the scale: cold when the scale is.
    if (ahead.wants(scaleKey(), face)) {
        ahead.add([self = *this, &cache](QPainter& q) { self.paintCap(q, cache); });
        if (withScale)
            ahead.add([self = *this, &cache](QPainter& q) { self.paintScale(q, cache); });
    }
}

void BrennhaltCoreContent::paint(QPainter& p, const std::vector<double>& loads, LayerCache& cache, bool settled) const
{
    const double D = meterDiameter;
    if (!(D > 0) || !std::isfinite(D))
        return;
    // Drawn cold, the needles' layer and the cap are painted on other cores
    // while this one paints the scale under them.
    AlignedLayersAhead ahead(p, cache);
    // The scale is left out because this thread paints it itself in the next step.
    addLayersAhead(ahead, loads, cache, settled, false);
    paintScale(p, cache);
    // The needles and the cap must be finished before they are drawn from the cache, over the
    // scale and in that order.
    ahead.wait();
    paintNeedles(p, loads, cache, settled);
    paintCap(p, cache);
}

} // namespace kestrune
