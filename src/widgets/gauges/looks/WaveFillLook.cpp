/*
 * Paints the round vessel back to front: clip, glass disc, liquid, then the text on top. A view
 * with per-core values fills to the cores' mean and shows their count; any other view fills to its
 * single value and shows figure and caption. The liquid's height goes through a spring looked up
 * by key in the face's state, while texts and colours take the current value at once.
 */
#include "widgets/gauges/looks/WaveFillLook.h"

#include "core/CFormat.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/looks/LookLayout.h"

#include <QCoreApplication>
#include <algorithm>
#include <numeric>

namespace kestrune {

using namespace paint;

double WaveFillGeometry::coreFraction(const std::vector<double>& values)
{
    // A mean over no cores would be 0 / 0, which is NaN; an empty list counts as an empty vessel
    // instead.
    if (values.empty())
        return 0;
    return levelFraction(std::accumulate(values.begin(), values.end(), 0.0) / double(values.size()));
}

QString WaveFillGeometry::coresText(long long n)
{
    // The lookup needs the literal "%lld" in its source text, so the number goes in afterwards; a
    // translation may then put it elsewhere in the phrase.
    return QCoreApplication::translate("SystemMonitorWidgetView", "%lld CORES")
        .replace(QStringLiteral("%lld"), cFormat("%lld", n));
}

QRectF WaveFillGeometry::liquidRect(QPointF centre, double diameter, double height)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. For a diameter of 100, a height of 104 gives 100 and one of -3 gives 0.
    const double h = std::clamp(height, 0.0, std::max(diameter, 0.0));
    const double bottom = centre.y() + diameter / 2;
    return QRectF(centre.x() - diameter / 2, bottom - h, diameter, h);
}

namespace {

void liquid(QPainter& p, const QPointF centre, double s, double height, const QColor& level)
{
    const QRectF covered = WaveFillGeometry::liquidRect(centre, s, height);
    if (covered.height() <= 0)
        return;
    QPainterPath mask;
    mask.addRect(covered);
    const QPainterPath disc = circle(centre, s / 2);
    const QRectF vessel(centre.x() - s / 2, centre.y() - s / 2, s, s);
    // The gradient spans the whole vessel, not the covered part, so a given height keeps its shade
    // while the level moves.
    p.fillPath(disc.intersected(mask),
               linearGradient(vessel, {0.5, 1}, {0.5, 0}, {{0, withOpacity(level, 0.6)}, {1, level}}));
}

void coreCount(QPainter& p, const GaugeLookContext& c, QPointF centre)
{
    TextStyle style(font(FontDesign::Rounded, 0.18 * c.layout.m, FontWeight::Heavy), Qt::white, Qt::AlignCenter);
    style.shadows = {Shadow {grey(0, 0.5), 2, {}}};
    const QString text = WaveFillGeometry::coresText(static_cast<long long>(c.view.values->size()));
    const double width = c.layout.box.width();
    const double h = looks::lineHeightIn(style, text, width);
    drawLine(p, QRectF(c.layout.box.left(), centre.y() - h / 2, width, h), text, style);
}

void figureAndCaption(QPainter& p, const GaugeLookContext& c, QPointF centre, double s, double f)
{
    const SystemMonitorWidgetView& v = c.view;
    const double m = c.layout.m;
    const Shadow shadow {grey(0, 0.4), 2, {0, 1}};
    // Both colours follow the target fraction, not the spring: at 0.35 the caption is already
    // light while the figure keeps the theme colour.
    const bool lightFigure = WaveFillGeometry::figureIsLight(f), lightCaption = WaveFillGeometry::captionIsLight(f);

    TextStyle figure(font(FontDesign::Rounded, 0.25 * m, FontWeight::Black), lightFigure ? QColor(Qt::white) : v.themeColor,
                     Qt::AlignCenter);
    figure.minimumScale = 0.5;
    if (lightFigure)
        figure.shadows = {shadow};
    TextStyle caption(font(FontDesign::Rounded, 0.1 * m, FontWeight::Bold),
                      lightCaption ? grey(1, 0.9) : withOpacity(v.themeColor, 0.8), Qt::AlignCenter);
    caption.minimumScale = 0.5;
    if (lightCaption)
        caption.shadows = {shadow};

    const QString label = v.displayLabel();
    std::vector<double> heights {looks::lineHeightIn(figure, v.text, s)};
    // The second height is there only with a caption, hence the same test before index 1 is read
    // below.
    const bool showCaption = looks::showsCaption(m);
    if (showCaption)
        heights.push_back(looks::lineHeightIn(caption, label, s));
    const std::vector<double> tops = looks::stackTops(heights, 2, centre.y());
    const double left = centre.x() - s / 2;
    drawLine(p, QRectF(left, tops[0], s, heights[0]), v.text, figure);
    if (showCaption)
        drawLine(p, QRectF(left, tops[1], s, heights[1]), label, caption);
}

} // namespace

void waveFillView(QPainter& p, const GaugeLookContext& c)
{
    const double s = c.layout.size;
    // Negated so that a NaN size leaves here too.
    if (!(s > 0))
        return;
    const looks::ClipToWidget clip(p, c.layout.box);
    const SystemMonitorWidgetView& v = c.view;
    const QPointF centre = c.layout.box.center();
    fillAndStroke(p, circle(centre, s / 2), grey(1, 0.05), makePen(grey(1, 0.2), 2));

    const QColor level = v.levelColor();
    if (v.hasCoreValues()) {
        // This spring runs in points and the other branch's in fractions, so each has its own key:
        // with s = 100 and a mean of 0.5 it heads for 50.
        const double height = c.face.state.spring(WaveFillGeometry::kCoreElement, WaveFillGeometry::kSpring)
                                  .follow(s * WaveFillGeometry::coreFraction(*v.values));
        liquid(p, centre, s, height, level);
        coreCount(p, c, centre);
    } else {
        const double f = levelFraction(v.value);
        const double shown = c.face.state.spring(WaveFillGeometry::kLevelElement, WaveFillGeometry::kSpring).follow(f);
        liquid(p, centre, s, s * shown, level);
        figureAndCaption(p, c, centre, s, f);
    }
}

} // namespace kestrune
