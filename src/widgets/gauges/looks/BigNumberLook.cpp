/*
 * Draws the figure and, where showsCaption allows it, a wrapping caption as one block centred in
 * the padded widget. Both heights are measured before either text is drawn, since the figure's
 * place depends on the caption's height.
 */
#include "widgets/gauges/looks/BigNumberLook.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/looks/LookLayout.h"

namespace kestrune {

using namespace paint;

void bigNumberView(QPainter& p, const GaugeLookContext& c)
{
    const double m = c.layout.m;
    if (!(m > 0))
        return;
    const looks::ClipToWidget clip(p, c.layout.box);
    const SystemMonitorWidgetView& v = c.view;
    const double pad = c.layout.padding;
    const QRectF area = c.layout.box.adjusted(pad, pad, -pad, -pad);

    TextStyle figure(font(FontDesign::Monospaced, BigNumberGeometry::figureSize(m), FontWeight::Heavy), v.levelColor(),
                     Qt::AlignCenter);
    figure.minimumScale = BigNumberGeometry::kFigureMinimumScale;
    const double fh = looks::lineHeightIn(figure, v.text, area.width());

    // The caption has no line limit: a long one wraps.
    const bool caption = looks::showsCaption(m);
    const TextStyle label(font(FontDesign::Rounded, 0.1 * m, FontWeight::Bold), withOpacity(v.themeColor, 0.6));
    const QString captionText = v.displayLabel();
    // The gap counts as part of the caption's height, so stackTops gets no spacing and the text is
    // drawn kCaptionGap below its top. A wrapped caption 20 high takes up 24 and starts 4 into
    // them.
    const double ch = caption ? BigNumberGeometry::kCaptionGap + looks::wrappedHeight(label, captionText, area.width()) : 0;

    const std::vector<double> tops = looks::stackTops(caption ? std::vector {fh, ch} : std::vector {fh}, 0,
                                                      area.center().y());
    drawLine(p, QRectF(area.left(), tops[0], area.width(), fh), v.text, figure);
    if (caption)
        looks::drawWrappedAt(p, label, captionText, area.center().x(), tops[1] + BigNumberGeometry::kCaptionGap,
                             area.width());
}

} // namespace kestrune
