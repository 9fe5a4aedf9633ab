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
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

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

TachometerGaugeView::TachometerGaugeView(double value, QString label, double minDim, double interval)
    : value(clampedPercent(value))
    , label(std::move(label))
    , minDim(minDim)
    , interval(animationSeconds(interval))
{
}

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
    for (int i = 0; i < kTicks; ++i) {
        const bool major = i % 2 == 0;
        const double a = scaleAngle(i / 20.0);
        const double len = (major ? 0.16 : 0.09) * R;
        g.ticks[size_t(i)] = {polarPoint(g.pivot, R - len, a), polarPoint(g.pivot, R, a), major ? 1.5 : 0.8,
                              i / 20.0 >= kAlert / 100.0};
    }
    return g;
}

void TachometerGaugeView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const double shown = ctx.state.needle(kNeedleElement).follow(needleAngle(), interval);
    HardwareBezelView(8, true).paint(p, rect, [&](QPainter& q, const QRectF& r) {
        const Geometry g = geometry(r.size());
        const QPointF pivot = r.topLeft() + g.pivot;
        const double R = g.radius;

        drawCachedLayer(q, LayerKey::of(QStringLiteral("tachometer.scale"), r.size()), r, [&](QPainter& lp) {
            lp.setPen(makePen(grey(1, 0.12), g.trackWidth));
            lp.drawPath(arc(g.pivot, R, scaleAngle(0), scaleAngle(1)));
            lp.setPen(makePen(rgbF(0.95, 0.22, 0.22), g.redZoneWidth));
            lp.drawPath(arc(g.pivot, R, scaleAngle(kAlert / 100.0), scaleAngle(1)));
            for (const Tick& t : g.ticks) {
                lp.setPen(makePen(t.red ? rgbF(0.95, 0.25, 0.25) : grey(0.75), t.width));
                lp.drawLine(t.inner, t.outer);
            }
        }, ctx.cache);

        const bool alert = isAlert();
        const NeedlePointerShape shape {g.needleLength, g.needleBaseWidth};
        const QRectF frame(pivot.x() - r.width() / 2, pivot.y() - r.height() / 2, r.width(), r.height());
        const QColor glow = alert ? withOpacity(palette::red(), 0.6) : rgbF(0.2, 0.9, 0.4, 0.6);
        const GradientStops fill = alert ? GradientStops {{0, rgbF(1.0, 0.3, 0.3)}, {1, palette::red()}}
                                         : GradientStops {{0, rgbF(0.2, 0.95, 0.5)}, {1, rgbF(0.1, 0.75, 0.4)}};
        // The needle's glow is blurred once and turned with it.
        const QPainterPath needle = shape.path(frame);
        q.save();
        q.setTransform(turnAbout(pivot, shown), true);
        drawCachedShadowOf(q, needle, Shadow {glow, 3, {}}, ctx.cache);
        q.fillPath(needle, linearGradient(frame, {0.5, 0}, {0.5, 1}, fill));
        q.restore();

        const double hub = g.hubDiameter;
        const QRectF hubRect(pivot.x() - hub / 2, pivot.y() - hub / 2, hub, hub);
        q.setPen(makePen(Qt::black, 1));
        q.setBrush(linearGradient(hubRect, {0, 0}, {1, 1}, {{0, grey(0.35)}, {1, grey(0.12)}}));
        q.drawEllipse(hubRect);

        // Readout: the caption 6 points above the bottom, the value 1 point above it.
        const StencilLabelView caption {label.toUpper(), g.captionSize, grey(0.75)};
        const double captionH = caption.extent().height();
        const double captionY = r.bottom() - 6 - captionH / 2;
        caption.paint(q, QPointF(r.center().x(), captionY), r.width());
        const QFont valueFont = font(FontDesign::Monospaced, g.readoutSize, FontWeight::Heavy);
        const double valueH = lineHeight(valueFont);
        TextStyle valueStyle(valueFont, alert ? rgbF(1.0, 0.3, 0.3) : rgbF(0.85, 0.95, 0.9), Qt::AlignCenter);
        valueStyle.shadows = {Shadow {Qt::black, 2, {}}};
        drawLine(q, QRectF(r.left(), captionY - captionH / 2 - 1 - valueH, r.width(), valueH), cFormat("%.0f%%", value),
                 valueStyle);

        const PilotLEDIndicatorView run {true, LEDColor::green, QStringLiteral("RUN"), 4.5};
        const PilotLEDIndicatorView alarm {alert, LEDColor::red, QStringLiteral("ALERT"), 4.5};
        const double rowH = std::max(run.extent().height(), alarm.extent().height());
        const double rowY = r.top() + 6 + rowH / 2;
        run.paint(q, QPointF(r.left() + 8, rowY), ctx.cache);
        alarm.paint(q, QPointF(r.right() - 8 - alarm.extent().width(), rowY), ctx.cache);
    }, ctx.cache);
}

} // namespace kestrune
