/*
 * Pins down which colours the text tokens stand for. Each table row gives one token with the
 * results expected from colorFromToken() and from paletteColor() with a fallback, and one loop
 * checks both. A second test does the same for widgetThemeColor(), which works from a button's
 * icon colour.
 */
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/preview/ColorTokens.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kestrune;
using paint::rgb;
using paint::withOpacity;

namespace {

// Reduces a colour to its 8-bit channels, which makes failures readable. QColor's own comparison
// also sees the finer 16-bit values, so colours built from a fractional opacity could differ
// there.
std::string show(const QColor& c)
{
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

// A token without a value is a case of its own, apart from the empty text: the grid expects
// transparent for the first and grey for the second.
struct TokenCase {
    std::optional<QString> token;
    QColor grid;
    QColor face;  // with the fallback below
};

// Unlike the colours written out in the table, so a face that equals it shows that the fallback
// was returned.
const QColor kFallback(1, 2, 3);
const QColor kTransparent(Qt::transparent);
// Expected for "standby-gray" and also for the words the grid does not know, such as "lime".
const QColor kGreyGrid = withOpacity(paint::palette::gray(), 0.85);

} // namespace

TEST(ColorTokens, BothPalettesForEveryTokenAndTheOddOnes)
{
    const QColor white(Qt::white);
    // Eight hex digits end with the alpha, so 80 gives 128. A broken "#" text is transparent in
    // the grid while an unknown word is grey; the face is white for both.
    const TokenCase cases[] = {
        {std::nullopt, kTransparent, kFallback},
        {"", kGreyGrid, kFallback},
        {"clear", kTransparent, kFallback},
        {"white", white, white},
        {"system-white", white, white},
        {"system-black", rgb(0, 0, 0, 0.85), paint::grey(0.1)},
        {"active-red", rgb(220, 20, 60, 0.85), rgb(255, 45, 85)},
        {"alert-red", rgb(220, 20, 60, 0.85), rgb(255, 45, 85)},
        {"caution-amber", withOpacity(paint::palette::orange(), 0.85), rgb(255, 204, 0)},
        {"caution-yellow", withOpacity(paint::palette::orange(), 0.85), rgb(255, 204, 0)},
        {"go-green", withOpacity(paint::palette::green(), 0.85), rgb(57, 255, 120)},
        {"active-green", withOpacity(paint::palette::green(), 0.85), rgb(57, 255, 120)},
        {"ocean-blue", rgb(30, 144, 255, 0.85), rgb(10, 132, 255)},
        {"purple-neon", rgb(186, 85, 211, 0.85), rgb(191, 90, 242)},
        {"standby-gray", kGreyGrid, kTransparent},
        {"#FF3B30", rgb(255, 59, 48), rgb(255, 59, 48)},
        {"#FF3B3080", QColor(255, 59, 48, 128), QColor(255, 59, 48, 128)},
        {"#12", kTransparent, white},
        {"#GGGGGG", kTransparent, white},
        {" #FF0000", kGreyGrid, white},  // not a "#" text: the blank comes first
        {"GO-GREEN", kGreyGrid, white},  // tokens are case-sensitive
        {"lime", kGreyGrid, white},
    };
    for (const TokenCase& c : cases) {
        // The quotes keep an empty token and a leading blank visible in a failure message.
        const std::string name = c.token ? ("\"" + c.token->toStdString() + "\"") : "none";
        EXPECT_EQ(show(colorFromToken(c.token)), show(c.grid)) << name;
        EXPECT_EQ(show(paletteColor(c.token, kFallback)), show(c.face)) << name;
    }
}

TEST(ColorTokens, WidgetThemeColourIsWhiteUntilTheIconColourNamesOne)
{
    ButtonConfig pad;
    // The empty text counts as unset here and gives white, although colorFromToken() gives grey
    // for it.
    for (const std::optional<QString>& unset : {std::optional<QString>(), std::optional<QString>(""),
                                                 std::optional<QString>("clear")}) {
        pad.iconColor = unset;
        EXPECT_EQ(widgetThemeColor(pad), QColor(Qt::white));
    }
    pad.iconColor = "purple-neon";
    // This is the grid's colour for the token, not the face's (191, 90, 242).
    EXPECT_EQ(show(widgetThemeColor(pad)), show(rgb(186, 85, 211, 0.85)));
    pad.iconColor = "#12";
    EXPECT_EQ(widgetThemeColor(pad).alpha(), 0) << "a broken colour text stays the grid's transparent";
}
