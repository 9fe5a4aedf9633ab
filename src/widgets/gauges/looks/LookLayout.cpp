/*
 * Measures and places the texts and stacked items of a look, and clips its painting to a box.
 * Callers measure heights first, pass them to stackTops, then draw at the tops it returns.
 * Measuring and drawing must use the same style, text and width, or the items no longer fit their
 * slots.
 */
#include "widgets/gauges/looks/LookLayout.h"

#include "paint/Fonts.h"

#include <algorithm>

namespace kestrune::looks {

using namespace paint;

std::vector<double> stackTops(const std::vector<double>& heights, double spacing, double centreY)
{
    double total = 0;
    for (double h : heights)
        total += h;
    // An empty list must skip this, since size() - 1 is unsigned and would wrap around.
    if (!heights.empty())
        total += spacing * double(heights.size() - 1);
    std::vector<double> tops;
    tops.reserve(heights.size());
    double y = centreY - total / 2;
    for (double h : heights) {
        tops.push_back(y);
        y += h + spacing;
    }
    return tops;
}

double lineHeightIn(const TextStyle& style, const QString& text, double width)
{
    return lineHeight(fittedFont(style.font, text, std::max(0.0, width), style.minimumScale));
}

double wrappedHeight(const TextStyle& style, const QString& text, double width)
{
    // With a null painter the call only measures and returns the height.
    return drawWrapped(nullptr, QRectF(0, 0, std::max(0.0, width), 0), text, style, 0);
}

void drawWrappedAt(QPainter& p, const TextStyle& style, const QString& text, double centreX, double top, double width)
{
    width = std::max(0.0, width);
    TextStyle centred = style;
    centred.alignment = Qt::AlignHCenter | Qt::AlignTop;
    const double h = drawWrapped(nullptr, QRectF(0, 0, width, 0), text, centred, 0);
    drawWrapped(&p, QRectF(centreX - width / 2, top, width, h), text, centred, 0);
}

TextStyle boltStyle(double size, const std::vector<Shadow>& shadows)
{
    TextStyle style(font(FontDesign::Default, size), Qt::white, Qt::AlignCenter);
    style.minimumScale = 0.5;
    style.shadows = shadows;
    return style;
}

void drawBolt(QPainter& p, const QString& bolt, const TextStyle& style, QPointF centre, double width)
{
    width = std::max(0.0, width);
    // The box takes the height of the shrunken line, so the bolt stays centred on the point.
    const double h = lineHeightIn(style, bolt, width);
    drawLine(p, QRectF(centre.x() - width / 2, centre.y() - h / 2, width, h), bolt, style);
}

ClipToWidget::ClipToWidget(QPainter& p, const QRectF& box)
    : p_(p)
{
    p_.save();
    // Intersecting narrows a clip already set on the painter instead of replacing it.
    p_.setClipRect(box, Qt::IntersectClip);
}

ClipToWidget::~ClipToWidget() { p_.restore(); }

} // namespace kestrune::looks
