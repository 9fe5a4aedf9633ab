/*
 * Paints a percentage as a rev counter: a fixed scale, a turning needle under a hub, a printed
 * value with its caption, and two lamps in a hardware bezel. The constructor bounds the inputs,
 * geometry() derives the dial's measures from the frame, and paint() asks the needle state in
 * ctx.state for the angle to show. The face is split into two parts, one for the dial and one for
 * the text and lamps, and the second waits for the lamps queued earlier.
 */
#include "widgets/gauges/hardware/TachometerGaugeView.h"

#include "core/CFormat.h"
#include "paint/CachedShadow.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/GaugeParts.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

// Only the centre of rect matters, as that is the point the needle turns about. With length 40 and
// baseWidth 4, the base runs 2 to each side, the tip is 1 wide and 40 above, and the tail ends 3
// below.
QPainterPath NeedlePointerShape::path(const QRectF& rect) const
{
    const double mx = rect.center().x(), my = rect.center().y(), hw = baseWidth / 2;
    QPainterPath p;
    p.moveTo(mx - hw, my);
    p.lineTo(mx - 0.5, my - length);
    p.lineTo(mx + 0.5, my - length);
    p.lineTo(mx + hw, my);
    p.lineTo(mx, my + 1.5 * hw);
    p.closeSubpath();
    return p;
}

// Bounding value here keeps needleAngle() within -120...+120, the span of the scale.
TachometerGaugeView::TachometerGaugeView(double value, QString label, double minDim, double interval)
    : value(clampedPercent(value))
    , label(std::move(label))
    , minDim(minDim)
    , interval(animationSeconds(interval))
{
}

// Points are relative to the frame's corner, so callers add its top left or draw in a layer of
// that size. For 100 x 100, R is 40, the needle 36.8 long and the hub 11.2 across; the red zone
// would be 2.8 wide and is held at 3.
TachometerGaugeView::Geometry TachometerGaugeView::geometry(QSizeF size)
{
    Geometry g;
    g.pivot = QPointF(0.5 * size.width(), 0.52 * size.height());
    const double R = 0.4 * std::min(size.width(), size.height());
    g.radius = R;
    g.trackWidth = std::max(0.05 * R, 2.0);
    g.redZoneWidth = std::max(0.07 * R, 3.0);
    g.needleLength = 0.92 * R;
    g.needleBaseWidth = std::max(0.08 * R, 3.0);
    g.hubDiameter = 0.28 * R;
    g.readoutSize = std::max(0.36 * R, 11.0);
    g.captionSize = std::max(0.18 * R, 7.0);
    // Ticks stand 5 % or 12 degrees apart, the even ones longer and thicker. Tick 17 is the first
    // red one: 17 / 20.0 and 85 / 100.0 round to the same double, so >= holds exactly.
    for (int i = 0; i < kTicks; ++i) {
        const bool major = i % 2 == 0;
        const double a = scaleAngle(i / 20.0);
        const double len = (major ? 0.16 : 0.09) * R;
        g.ticks[size_t(i)] = {polarPoint(g.pivot, R - len, a), polarPoint(g.pivot, R, a), major ? 1.5 : 0.8,
                              i / 20.0 >= kAlert / 100.0};
    }
    return g;
}

namespace {

// The layer is kept by size alone, so g must come from r.size() and nothing here may depend on the
// value or the alert.
void drawScale(QPainter& p, const QRectF& r, const TachometerGaugeView::Geometry& g, LayerCache& cache)
{
    drawCachedLayer(p, LayerKey::of(QStringLiteral("tachometer.scale"), r.size()), r, [&](QPainter& lp) {
        lp.setPen(makePen(grey(1, 0.12), g.trackWidth));
        lp.drawPath(arc(g.pivot, g.radius, TachometerGaugeView::scaleAngle(0), TachometerGaugeView::scaleAngle(1)));
        // The red arc runs from -6 to 30 degrees over the end of the track, and is wider so that
        // it covers it. The ticks follow, to lie on top.
        lp.setPen(makePen(rgbF(0.95, 0.22, 0.22), g.redZoneWidth));
        lp.drawPath(arc(g.pivot, g.radius, TachometerGaugeView::scaleAngle(TachometerGaugeView::kAlert / 100.0),
                        TachometerGaugeView::scaleAngle(1)));
        for (const TachometerGaugeView::Tick& t : g.ticks) {
            lp.setPen(makePen(t.red ? rgbF(0.95, 0.25, 0.25) : grey(0.75), t.width));
            lp.drawLine(t.inner, t.outer);
        }
    }, cache);
}

} // namespace

void TachometerGaugeView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    // Only the needle lags behind a new value; the colours, the ALERT lamp and the printed figure
    // use it at once.
    const double shown = ctx.state.needle(kNeedleElement).follow(needleAngle(), interval);
    const bool alert = isAlert();
    const PilotLEDIndicatorView run {true, LEDColor::green, QStringLiteral("RUN"), 4.5};
    const PilotLEDIndicatorView alarm {alert, LEDColor::red, QStringLiteral("ALERT"), 4.5};
    // The lamps and the bezel's front are painted ahead while the panel is
    // painted here; the readout and the lamps are painted on another core
    // while the scale and the needle are painted here.
    const HardwareBezelView bezel(8, true);
    LayersAhead statics(painterPixelRatio(p));
    paintBezelAhead(statics, bezel, rect, {run, alarm}, ctx.cache);
    bezel.paint(p, rect, [&](QPainter& q, const QRectF& r) {
        const Geometry g = geometry(r.size());
        const QPointF pivot = r.topLeft() + g.pivot;
        // The two parts may run at the same time, so each must draw through the painter it is
        // handed, not through q.
        paintPartsIn(q, r, ctx.cache.paintsDirectly(), {[&](QPainter& h) {
            drawScale(h, r, g, ctx.cache);
            const NeedlePointerShape shape {g.needleLength, g.needleBaseWidth};
            // A frame of r's size moved so that its centre is the pivot, which path() needs. For r
            // 100 high, the pivot is at 52 and the frame runs from 2 to 102.
            const QRectF frame(pivot.x() - r.width() / 2, pivot.y() - r.height() / 2, r.width(), r.height());
            const QColor glow = alert ? withOpacity(palette::red(), 0.6) : rgbF(0.2, 0.9, 0.4, 0.6);
            const GradientStops fill = alert ? GradientStops {{0, rgbF(1.0, 0.3, 0.3)}, {1, palette::red()}}
                                             : GradientStops {{0, rgbF(0.2, 0.95, 0.5)}, {1, rgbF(0.1, 0.75, 0.4)}};
            // The needle's glow is blurred once and turned with it.
            const QPainterPath needle = shape.path(frame);
            h.save();
            // Passing true adds the turn to the painter's transform; replacing it would lose the
            // offset already set.
            h.setTransform(turnAbout(pivot, shown), true);
            drawCachedShadowOf(h, needle, Shadow {glow, 3, {}}, ctx.cache);
            // The gradient spans the whole frame, not just the blade, and turns with it. In a 100
            // x 100 frame the tip lies about 13 % of the way down, so it shows nearly the first
            // colour.
            h.fillPath(needle, linearGradient(frame, {0.5, 0}, {0.5, 1}, fill));
            // Undone before the hub is drawn, so that the hub's shading stays still while the
            // needle turns.
            h.restore();

            const double hub = g.hubDiameter;
            const QRectF hubRect(pivot.x() - hub / 2, pivot.y() - hub / 2, hub, hub);
            h.setPen(makePen(Qt::black, 1));
            h.setBrush(linearGradient(hubRect, {0, 0}, {1, 1}, {{0, grey(0.35)}, {1, grey(0.12)}}));
            h.drawEllipse(hubRect);
        }, [&](QPainter& h) {
            // Readout: the caption 6 points above the bottom, the value 1 point above it.
            const StencilLabelView caption {label.toUpper(), g.captionSize, grey(0.75)};
            const double captionH = caption.extent().height();
            // This is the caption's centre line: with the bottom at 100 and a height of 8 it is
            // 90, so the caption fills 86 to 94 and the value ends at 85.
            const double captionY = r.bottom() - 6 - captionH / 2;
            caption.paint(h, QPointF(r.center().x(), captionY), r.width());
            const QFont valueFont = font(FontDesign::Monospaced, g.readoutSize, FontWeight::Heavy);
            const double valueH = lineHeight(valueFont);
            TextStyle valueStyle(valueFont, alert ? rgbF(1.0, 0.3, 0.3) : rgbF(0.85, 0.95, 0.9), Qt::AlignCenter);
            valueStyle.shadows = {Shadow {Qt::black, 2, {}}};
            drawLine(h, QRectF(r.left(), captionY - captionH / 2 - 1 - valueH, r.width(), valueH),
                     cFormat("%.0f%%", value), valueStyle);

            // The lamps were queued on statics, so they must be finished before they are drawn;
            // the text above needs none of them.
            statics.wait();
            const double rowH = std::max(run.extent().height(), alarm.extent().height());
            const double rowY = r.top() + 6 + rowH / 2;
            run.paint(h, QPointF(r.left() + 8, rowY), ctx.cache);
            // A lamp is placed by its left edge, so its width is taken off to end it 8 points
            // inside the right side.
            alarm.paint(h, QPointF(r.right() - 8 - alarm.extent().width(), rowY), ctx.cache);
        }});
    }, ctx.cache);
}

} // namespace kestrune
