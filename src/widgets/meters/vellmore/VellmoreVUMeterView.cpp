/*
 * Turns two levels, a channel and a theme into either one dial or the stereo meter and passes the
 * stored values to the view that draws it. The constructor clamps the levels and lower-cases
 * channel and theme, so the later comparisons need no folding of their own. paint() builds its
 * dial view anew at each call and leaves anything that must last between frames to ctx.
 */
#include "widgets/meters/vellmore/VellmoreVUMeterView.h"

#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

namespace kestrune {

VellmoreVUMeterView::VellmoreVUMeterView(double levelL, double levelR, const QString& channel, const QString& theme,
                                         QString label, QString valueText, QString leftPilotText,
                                         QString rightPilotText)
    : levelL_(clampUnit(levelL))
    , levelR_(clampUnit(levelR))
    , channel_(channel.toLower())
    , theme_(theme.toLower())
    , label_(std::move(label))
    , valueText_(std::move(valueText))
    , leftPilotText_(std::move(leftPilotText))
    , rightPilotText_(std::move(rightPilotText))
{
}

VellmoreVUMeterView::Layout VellmoreVUMeterView::layout() const
{
    // The channel is compared whole: "L" was stored as "l" and matches, while "left" does not and
    // gives Stereo.
    if (channel_ == QLatin1String("l"))
        return Layout::Left;
    if (channel_ == QLatin1String("r"))
        return Layout::Right;
    return Layout::Stereo;
}

bool VellmoreVUMeterView::isBlackTheme() const { return isVellmoreBlackTheme(theme_); }

SingleVellmoreDialView VellmoreVUMeterView::singleDial(QSizeF size) const
{
    // Only Layout::Right picks the right level and caption, so calling this in the Stereo layout
    // gives the left dial.
    const bool right = layout() == Layout::Right;
    return {right ? levelR_ : levelL_,
            right ? QStringLiteral("RIGHT") : QStringLiteral("LEFT"),
            theme_,
            isBlackTheme(),
            label_,
            valueText_,
            leftPilotText_,
            rightPilotText_,
            size,
            true,
            scaleConfig()};
}

DualVellmoreStereoView VellmoreVUMeterView::stereo(QSizeF size) const
{
    return {levelL_, levelR_, theme_, isBlackTheme(), size, scaleConfig()};
}

void VellmoreVUMeterView::paint(QPainter& p, QSizeF size, FaceContext& ctx) const
{
    if (layout() == Layout::Stereo)
        stereo(size).paint(p, ctx);
    else
        singleDial(size).paint(p, ctx);
}

} // namespace kestrune
