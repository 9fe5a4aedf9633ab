/*
 * Brings levels, channel and theme into a fixed form once, then works out from them on each paint
 * which dials stand where. paint turns every placed dial into a round meter tied to its needle in
 * the cell's state, and passes all of them to the front in one call.
 */
#include "widgets/meters/brennhalt/BrennhaltVUMeterView.h"

#include "widgets/meters/MeterSize.h"
#include "widgets/meters/VUMeterScale.h"

namespace kestrune {

// Lower-casing here lets isStereo, isSilver and dials compare with lower-case literals, so "LR" is
// stereo too.
BrennhaltVUMeterView::BrennhaltVUMeterView(double levelL, double levelR, const QString& channel, const QString& theme,
                                           QString label, QString valueText)
    : levelL_(clampUnit(levelL))
    , levelR_(clampUnit(levelR))
    , channel_(channel.toLower())
    , theme_(theme.toLower())
    , label_(std::move(label))
    , valueText_(std::move(valueText))
{
}

std::vector<BrennhaltVUMeterView::PlacedDial> BrennhaltVUMeterView::dials(QSizeF size) const
{
    // The same layout serves silver and black.
    const BhBlackLayoutConfig pad {size.width(), size.height()};
    const VUMeterScaleConfig scale = VUMeterScaleConfig::brennhalt();
    const double x = pad.dialCenterX();
    if (isStereo()) {
        const double D = pad.stereoDialDiameter();
        // Separate element names give each dial its own needle, so left and right move
        // independently.
        return {{{levelL_, QStringLiteral("L"), valueText_, D, isSilver(), scale},
                 {x, pad.upperDialCenterY()},
                 QStringLiteral("bh.needle.left")},
                {{levelR_, QStringLiteral("R"), valueText_, D, isSilver(), scale},
                 {x, pad.lowerDialCenterY()},
                 QStringLiteral("bh.needle.right")}};
    }
    // Any channel but "r" shows the left level; one that is neither "l" nor "r", with an empty
    // label, gets no name.
    const bool right = channel_ == u"r";
    QString name = label_;
    if (name.isEmpty())
        name = right ? QStringLiteral("R") : channel_ == u"l" ? QStringLiteral("L") : QString();
    return {{{right ? levelR_ : levelL_, name, valueText_, pad.singleDialDiameter(), isSilver(), scale},
             {x, size.height() / 2},
             QStringLiteral("bh.needle")}};
}

void BrennhaltVUMeterView::paint(QPainter& p, QSizeF size, FaceContext& ctx) const
{
    if (!isDrawableSize(size))
        return;
    std::vector<BrennhaltRoundMeter> meters;
    // The placed dials are gone after this loop, but the meters still refer to their needles, so
    // looking up the second must not move the first.
    for (const PlacedDial& dial : dials(size))
        meters.push_back(dial.unit.roundMeter(dial.center, ctx.state.needle(dial.element), ctx.cache));
    paintBrennhaltFront(p, size, isSilver(), meters, ctx.cache);
}

} // namespace kestrune
