/*
 * Paints a signal percentage as a glowing arc over a ringed grid, with two lamps, a caption and
 * two lines of text inside a hardware bezel. geometry() scales the dial from the frame's size.
 * paint() queues the arc in one set of jobs and the grid, lamps and bezel front in another, and
 * the bezel's callback waits for each set before using its results. When the arc's layer can't be
 * used, the arc is drawn straight onto the screen.
 */
#include "widgets/gauges/hardware/RadarScopeMeterView.h"

#include "core/CFormat.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/RowBands.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace kestrune {

using namespace paint;

QString RadarScopeMeterView::statusText() const
{
    if (!text.isEmpty())
        return text;
    return isLocked() ? QStringLiteral("ONLINE") : QStringLiteral("NO LINK");
}

RadarScopeMeterView::Geometry RadarScopeMeterView::geometry(QSizeF size)
{
    const double R = 0.38 * std::min(size.width(), size.height());
    return {QPointF(0.5 * size.width(), 0.53 * size.height()), R, std::max(0.1 * R, 3.0), std::max(0.42 * R, 11.0),
            std::max(0.18 * R, 6.5)};
}

void RadarScopeMeterView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    // The value arc and its glow, the costliest part, are painted on the
    // pool while the panel and the grid are painted here: onto a clear layer
    // laid over the bezel's screen exactly as the screen's own, so laying it
    // on the screen leaves the very pixels painting there would.
    const Geometry ga = geometry(rect.size());
    const QPainterPath signal = levelArc(rect.topLeft() + ga.centre, ga.radius, levelFraction(value));
    auto paintSignal = [&](QPainter& a) {
        const QBrush sweep(conicalGradient(rect.topLeft() + ga.centre, -90,
                                           {{0, rgbF(0.1, 0.8, 0.4, 0.1)}, {1, rgbF(0.2, 1.0, 0.5)}}));
        // The path's bounds cover only its centre line, so the glow's box grows by a full arcWidth
        // on each side to hold half the stroke and the round caps.
        withGlow(a, rgbF(0.2, 1.0, 0.5, 0.6), 3, [&](QPainter& b) {
            b.strokePath(signal, makePen(sweep, ga.arcWidth, Qt::RoundCap));
        }, signal.boundingRect().adjusted(-ga.arcWidth, -ga.arcWidth, ga.arcWidth, ga.arcWidth));
    };
    // The job below holds references to arc and arcPainted, so both are declared before ahead and
    // are destroyed after it.
    std::optional<Layer> arc;
    std::atomic<bool> arcPainted {false};
    LayersAhead ahead(painterPixelRatio(p));
    if (!signal.isEmpty() && LayersAhead::isEnabled()) {
        arc.emplace(Layer::over(p, rect));
        ahead.add([&](QPainter&) {
            arc->paint(paintSignal);
            // Set last, so true means the layer is complete; atomic because the job may run on
            // another thread.
            arcPainted = true;
        });
    }

    // The grid, the lamps and the bezel's front are painted ahead too.
    const PilotLEDIndicatorView rf {isLocked(), LEDColor::cyan, QStringLiteral("RF"), 4};
    const PilotLEDIndicatorView lock {isLocked(), LEDColor::green, QStringLiteral("LOCK"), 4};
    const HardwareBezelView bezel(8, true);
    // The key holds only a name and a size, so paintGrid must draw nothing that depends on value.
    const LayerKey gridKey = LayerKey::of(QStringLiteral("radar.grid"), rect.size());
    // Drawn from the layer's own corner: ga.centre is used without rect.topLeft(), unlike in the
    // arc's path.
    auto paintGrid = [&](QPainter& lp) {
        const QColor ink = rgbF(0.1, 0.5, 0.3);
        lp.setPen(makePen(withOpacity(ink, 0.35), 1));
        lp.setBrush(Qt::NoBrush);
        for (double k : {1.0 / 3, 2.0 / 3, 1.0})
            lp.drawEllipse(ga.centre, k * ga.radius, k * ga.radius);
        QPainterPath cross;
        cross.moveTo(ga.centre.x() - ga.radius, ga.centre.y());
        cross.lineTo(ga.centre.x() + ga.radius, ga.centre.y());
        cross.moveTo(ga.centre.x(), ga.centre.y() - ga.radius);
        cross.lineTo(ga.centre.x(), ga.centre.y() + ga.radius);
        lp.strokePath(cross, makePen(withOpacity(ink, 0.4), 1));
    };
    LayersAhead statics(painterPixelRatio(p));
    // Painting the grid ahead pays only if the cache can keep it for the draw inside the bezel,
    // hence the checks on the cache.
    if (LayersAhead::isEnabled() && !ctx.cache.paintsDirectly() && ctx.cache.byteLimit() > 0 && !rect.isEmpty())
        statics.add([&](QPainter& q) { drawCachedLayer(q, gridKey, rect, paintGrid, ctx.cache); });
    rf.paintAhead(statics, ctx.cache);
    lock.paintAhead(statics, ctx.cache);
    bezel.paintAhead(statics, rect, ctx.cache);

    bezel.paint(p, rect, [&](QPainter& q, const QRectF& r) {
        const Geometry g = geometry(r.size());
        const QPointF c = r.topLeft() + g.centre;

        // The jobs were handed the same ctx.cache, so they must finish before the grid and the
        // lamps are drawn from it here.
        statics.wait();
        drawCachedLayer(q, gridKey, r, paintGrid, ctx.cache);

        if (arc) {
            // The layer's image and arcPainted may be read only once the job has ended.
            ahead.wait();
            const QImage* screen = unclippedImageOf(q);
            const QImage& a = arc->image();
            // The layer fits only a screen image of exactly its own size; otherwise the arc is
            // drawn directly.
            if (!screen || screen->size() != a.size() || arc->isEmpty()) {
                paintSignal(q);
            } else {
                // If the job never ran, the layer is painted now, before view takes its pixel
                // pointer. The view copies nothing, so arc must outlive it.
                if (!arcPainted)
                    arc->paint(paintSignal);
                // A view of the pixels at the screen's ratio, laid pixel for pixel.
                QImage view(a.constBits(), a.width(), a.height(), a.bytesPerLine(), a.format());
                view.setDevicePixelRatio(screen->devicePixelRatio());
                q.save();
                // The layer covers the whole screen image from its top left pixel, so q's offset,
                // opacity and mode must not act on it again. restore() brings them back for the
                // text.
                q.resetTransform();
                q.setOpacity(1);
                q.setCompositionMode(QPainter::CompositionMode_SourceOver);
                q.setRenderHint(QPainter::SmoothPixmapTransform, false);
                q.drawImage(QPointF(0, 0), view);
                q.restore();
            }
        } else if (!signal.isEmpty()) {
            paintSignal(q);
        }

        const QFont pf = font(FontDesign::Monospaced, g.percentSize, FontWeight::Heavy);
        const QFont sf = font(FontDesign::Monospaced, g.statusSize, FontWeight::Bold);
        const double ph = lineHeight(pf), sh = lineHeight(sf);
        // The two lines are centred as one block: with heights 16 and 8 about y = 50, the
        // percentage starts at 38 and the status at 54.
        const double top = c.y() - (ph + sh) / 2;
        TextStyle percent(pf, rgbF(0.2, 1.0, 0.6), Qt::AlignCenter);
        percent.shadows = {Shadow {Qt::black, 2, {}}};
        // Rounding can hide a weak signal: 0.4 prints "0%" although isLocked() is true and the
        // lamps are lit.
        drawLine(q, QRectF(r.left(), top, r.width(), ph), cFormat("%.0f%%", value), percent);
        drawLine(q, QRectF(r.left(), top + ph, r.width(), sh), statusText(), TextStyle(sf, grey(1, 0.7), Qt::AlignCenter));

        const StencilLabelView caption {QStringLiteral("WI-FI SCOPE"), std::max(0.07 * minDim, 6.5), grey(0.75)};
        const double rowH = std::max({rf.extent().height(), lock.extent().height(), caption.extent().height()});
        const double y = r.top() + 6 + rowH / 2;
        const HeaderRow row = HeaderRow::layout(r.left() + 7, r.right() - 7, rf.extent().width(), lock.extent().width());
        rf.paint(q, QPointF(row.leftX, y), ctx.cache);
        caption.paint(q, QPointF(row.centreX, y), row.middleWidth);
        lock.paint(q, QPointF(row.rightX, y), ctx.cache);
    }, ctx.cache);
}

} // namespace kestrune
