/*
 * Finds the colour for a token in one of two palettes that share a single table, so a name known
 * to one is known to the other. Each lookup deals with the clear token and "#" texts before it
 * searches the table, and ends in its own fallback colour. The widget tint goes through the grid
 * palette after its own test for an unset colour.
 */
#include "widgets/preview/ColorTokens.h"

#include "model/HexColor.h"
#include "paint/Palette.h"
#include "paint/Pens.h"

#include <QHash>

namespace kestrune {

namespace {

struct TokenColours {
    QColor grid;  // colorFromToken
    QColor face;  // paletteColor
};

const QHash<QString, TokenColours>& tokenTable()
{
    using namespace paint;
    // Built on the first call and kept, so the returned reference and iterators into it stay
    // valid.
    static const QHash<QString, TokenColours> table = [] {
        const TokenColours red {rgb(220, 20, 60, 0.85), rgb(255, 45, 85)};
        const TokenColours amber {withOpacity(palette::orange(), 0.85), rgb(255, 204, 0)};
        const TokenColours green {withOpacity(palette::green(), 0.85), rgb(57, 255, 120)};
        return QHash<QString, TokenColours> {
            {"system-white", {QColor(Qt::white), QColor(Qt::white)}},
            {"system-black", {rgb(0, 0, 0, 0.85), grey(0.1)}},
            {"active-red", red},
            {"alert-red", red},
            {"caution-amber", amber},
            {"caution-yellow", amber},
            {"go-green", green},
            {"active-green", green},
            {"ocean-blue", {rgb(30, 144, 255, 0.85), rgb(10, 132, 255)}},
            {"purple-neon", {rgb(186, 85, 211, 0.85), rgb(191, 90, 242)}},
            {"standby-gray", {withOpacity(palette::gray(), 0.85), QColor(Qt::transparent)}},
        };
    }();
    return table;
}

bool isClearOrEmpty(const std::optional<QString>& token)
{
    // The empty text counts as clear here, but colorFromToken does not use this test and lets it
    // run through to grey.
    return !token || token->isEmpty() || *token == u"clear";
}

} // namespace

QColor colorFromToken(const std::optional<QString>& token)
{
    if (!token || *token == u"clear")
        return Qt::transparent;
    if (*token == u"white")
        return Qt::white;
    if (token->startsWith(u'#'))
        return colorFromHex(*token).value_or(QColor(Qt::transparent));
    const auto it = tokenTable().constFind(*token);
    if (it != tokenTable().constEnd())
        return it->grid;
    return paint::withOpacity(paint::palette::gray(), 0.85);
}

QColor paletteColor(const std::optional<QString>& token, const QColor& fallback)
{
    if (isClearOrEmpty(token))
        return fallback;
    // A "#" text that does not parse goes on to the table, which has no such key, and ends as
    // white.
    if (token->startsWith(u'#'))
        if (const auto hex = colorFromHex(*token))
            return *hex;
    const auto it = tokenTable().constFind(*token);
    if (it != tokenTable().constEnd())
        return it->face;
    // "white" itself also arrives here, since the table has no entry for it.
    return Qt::white;
}

QColor widgetThemeColor(const ButtonConfig& config)
{
    // Tested first because colorFromToken would turn none or "clear" into a transparent, invisible
    // tint.
    if (isClearOrEmpty(config.iconColor))
        return Qt::white;
    return colorFromToken(config.iconColor);
}

} // namespace kestrune
