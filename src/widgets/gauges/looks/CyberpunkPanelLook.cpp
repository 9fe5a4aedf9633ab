/*
 * Paints a framed panel with bars or lit segments in its lower part and the text above them.
 * cyberpunkPanelView goes from back to front, panel, level, then readout, all in one colour
 * fetched once from the view. The geometry functions place the pieces from the widget's centre by
 * shares of the panel's height, so they keep their relation when the panel grows. Core levels pass
 * through springs, while the segments take the view's value directly. Lit shapes are gathered in
 * one path, so that they share one glow.
 */
#include "widgets/gauges/looks/CyberpunkPanelLook.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/looks/LookLayout.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

int CyberpunkGeometry::litSegments(double value) { return litCount(value, kSegments); }

QRectF CyberpunkGeometry::panelFrame(const QRectF& box, double pw, double ph)
{
    return QRectF(box.center().x() - pw / 2, box.center().y() - ph / 2, pw, ph);
}

QPainterPath CyberpunkGeometry::panelOutline(const QRectF& f, double cut)
{
    QPainterPath path;
    // Runs clockwise from the right end of the top-left cut; closing the path draws that cut's
    // diagonal, so it has no line of its own here. A cut of 0 gives a plain rectangle.
    path.moveTo(f.left() + cut, f.top());
    path.lineTo(f.right(), f.top());
    path.lineTo(f.right(), f.bottom() - cut);
    path.lineTo(f.right() - cut, f.bottom());
    path.lineTo(f.left(), f.bottom());
    path.lineTo(f.left(), f.top() + cut);
    path.closeSubpath();
    return path;
}

std::vector<QRectF> CyberpunkGeometry::segments(const QRectF& box, double pw, double ph)
{
    // A panel 216 wide has a row of 200: 20 segments of 8.1 and 19 gaps of 2. The row lies between
    // 0.275 and 0.425 of the panel's height below the centre, which clears the panel's edge at
    // 0.5.
    const double w = segmentWidth(pw), h = 0.15 * ph;
    const QPointF centre = box.center() + QPointF(0, 0.35 * ph);
    const double left = centre.x() - (pw - kMargin) / 2;
    std::vector<QRectF> out;
    out.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i)
        out.emplace_back(left + i * (w + kGap), centre.y() - h / 2, w, h);
    return out;
}

std::vector<QRectF> CyberpunkGeometry::coreBars(const QRectF& box, double pw, double ph,
                                                const std::vector<double>& fractions)
{
    const int n = int(fractions.size());
    std::vector<QRectF> out;
    if (n == 0)
        return out;
    // The gaps are not taken off the width: at pw = 216, 8 bars are 20 wide and make a row of 174,
    // while 32 bars of 5 make one of 222, wider than the frame's 200.
    const double w = std::max(0.0, 0.8 * (pw - kMargin) / n), frameH = 0.3 * ph;
    // This is 0.4 ph below the centre, and the bars grow upwards from it; a fraction of 1 reaches
    // up to 0.1 ph below the centre.
    const double bottom = box.center().y() + 0.25 * ph + frameH / 2;
    double x = box.center().x() - (n * w + kGap * (n - 1)) / 2;
    out.reserve(size_t(n));
    for (double f : fractions) {
        const double h = std::max(frameH * f, kMinBar);
        out.emplace_back(x, bottom - h, w, h);
        x += w + kGap;
    }
    return out;
}

QPointF CyberpunkGeometry::readoutCentre(const QRectF& box, double ph, bool perCore)
{
    return box.center() - QPointF(0, (perCore ? 0.1 : 0.15) * ph);
}

namespace {

// Outline, glow and crosshair change only with the size and the colour.
void panel(QPainter& p, const GaugeLookContext& c, const QColor& level)
{
    const GaugeLayout& l = c.layout;
    const QRectF frame = CyberpunkGeometry::panelFrame(l.box, l.panelWidth, l.panelHeight);
    constexpr double pad = 14;  // the glow's reach past the stroke
    const QRectF rect = frame.adjusted(-pad, -pad, pad, pad);
    // The key holds every value the drawing depends on; one left out could keep an old picture in
    // use after it changed. The panel's position is not among them, as the layer is drawn from its
    // own corner, with the frame pad in from it.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("cyberpunk.panel"), l.panelWidth, l.panelHeight, l.cornerCut, level),
                    rect, [&](QPainter& lp) {
        const QRectF f(pad, pad, frame.width(), frame.height());
        // Turning the stroke into a filled shape makes its bounding rectangle take in the pen's
        // width, which the bounds passed to withGlow need.
        const QPainterPath outline = strokeOutline(CyberpunkGeometry::panelOutline(f, l.cornerCut), makePen(level, 3));
        withGlow(lp, withOpacity(level, 0.9), 6, [&](QPainter& q) { q.fillPath(outline, level); },
                 outline.boundingRect());
        QPainterPath cross;
        cross.moveTo(f.left(), f.center().y());
        cross.lineTo(f.right(), f.center().y());
        cross.moveTo(f.center().x(), f.top());
        cross.lineTo(f.center().x(), f.bottom());
        strokePath(lp, cross, dashed(makePen(withOpacity(level, 0.2), 1),
                                     {CyberpunkGeometry::kDash, CyberpunkGeometry::kDash}));
    }, c.face.cache);
}

void glowingFill(QPainter& p, const QPainterPath& shape, const QColor& level)
{
    if (!shape.isEmpty())
        withGlow(p, level, 2, [&](QPainter& q) { q.fillPath(shape, level); }, shape.boundingRect());
}

void levelSegments(QPainter& p, const GaugeLookContext& c, const QColor& level)
{
    const GaugeLayout& l = c.layout;
    const int lit = CyberpunkGeometry::litSegments(c.view.value);
    QPainterPath on, off;
    const std::vector<QRectF> segments = CyberpunkGeometry::segments(l.box, l.panelWidth, l.panelHeight);
    // With lit at 7, segments 0 to 6 are lit and 7 to 19 faint. The lit path is painted last, so
    // its glow falls over the faint neighbours.
    for (int i = 0; i < int(segments.size()); ++i)
        (i < lit ? on : off).addRect(segments[size_t(i)]);
    p.fillPath(off, withOpacity(level, 0.1));
    glowingFill(p, on, level);
}

void coreBars(QPainter& p, const GaugeLookContext& c, const QColor& level)
{
    const GaugeLayout& l = c.layout;
    const std::vector<double>& values = *c.view.values;
    std::vector<double> shown;
    shown.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        shown.push_back(c.face.state.spring(QStringLiteral("cyberpunk.core.%1").arg(i), CyberpunkGeometry::kCoreSpring)
                            .follow(levelFraction(values[i])));
    QPainterPath bars;
    for (const QRectF& bar : CyberpunkGeometry::coreBars(l.box, l.panelWidth, l.panelHeight, shown))
        bars.addRect(bar);
    glowingFill(p, bars, level);
}

TextStyle glowing(QFont f, const QColor& colour, const QColor& glow, double radius)
{
    TextStyle style(std::move(f), colour, Qt::AlignCenter);
    if (radius > 0)
        style.shadows = {Shadow {glow, radius, {}}};
    return style;
}

void readout(QPainter& p, const GaugeLookContext& c, const QColor& level)
{
    const SystemMonitorWidgetView& v = c.view;
    const GaugeLayout& l = c.layout;
    const double m = l.m, width = l.box.width();
    const bool cores = v.hasCoreValues();
    const QPointF centre = CyberpunkGeometry::readoutCentre(l.box, l.panelHeight, cores);
    const QString text = v.displayText(), label = v.displayLabel();

    // Only the single Wi-Fi figure keeps to one line; the other texts wrap.
    const bool oneLine = !cores && v.type == u"wifi";
    TextStyle figure = oneLine ? glowing(font(FontDesign::Monospaced, 0.16 * m, FontWeight::Black), level,
                                         withOpacity(level, 0.8), 2)
                               : glowing(font(FontDesign::Monospaced, 0.2 * m, FontWeight::Black), level, level, 3);
    if (oneLine)
        figure.minimumScale = 0.3;
    const TextStyle caption = glowing(font(FontDesign::Monospaced, 0.1 * m, FontWeight::Bold), withOpacity(level, 0.9),
                                      level, cores ? 0 : 2);
    const std::optional<QString> bolt = cores || oneLine ? std::nullopt : v.chargingSymbol();
    const TextStyle boltText = looks::boltStyle(0.18 * m, {Shadow {level, 3, {}}});

    double fh = oneLine ? looks::lineHeightIn(figure, text, width) : looks::wrappedHeight(figure, text, width);
    // The bolt shares the figure's row, so the taller of the two sets its height, and a wrapped
    // figure is then centred in it. A one-line figure has no bolt and keeps its own height.
    if (bolt)
        fh = std::max(fh, looks::lineHeightIn(boltText, *bolt, width));
    std::vector<double> heights {fh};
    const bool showCaption = looks::showsCaption(m);
    if (showCaption)
        heights.push_back(looks::wrappedHeight(caption, label, width));
    const std::vector<double> tops = looks::stackTops(heights, 0, centre.y());

    if (oneLine)
        drawLine(p, QRectF(l.box.left(), tops[0], width, fh), text, figure);
    else
        looks::drawWrappedAt(p, figure, text, centre.x(), tops[0] + (fh - looks::wrappedHeight(figure, text, width)) / 2,
                             width);
    if (bolt)
        looks::drawBolt(p, *bolt, boltText, CyberpunkGeometry::boltCentre(QPointF(centre.x(), tops[0] + fh / 2), m), width);
    // tops has a second entry only if the caption's height was pushed, so both tests must agree.
    if (showCaption)
        looks::drawWrappedAt(p, caption, label, centre.x(), tops[1], width);
}

} // namespace

void cyberpunkPanelView(QPainter& p, const GaugeLookContext& c)
{
    const GaugeLayout& l = c.layout;
    // With no panel to draw, the whole look stays blank; the negated form also catches sizes that
    // are no number.
    if (!(l.panelWidth > 0) || !(l.panelHeight > 0))
        return;
    const looks::ClipToWidget clip(p, l.box);
    const QColor level = c.view.levelColor();
    panel(p, c, level);
    if (c.view.hasCoreValues())
        coreBars(p, c, level);
    else
        levelSegments(p, c, level);
    readout(p, c, level);
}

} // namespace kestrune
