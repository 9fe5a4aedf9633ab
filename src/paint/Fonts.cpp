/*
 * Builds QFonts from a design, a size in pixels and a weight, using font files registered with Qt
 * from fixed system folders. The first call that needs a family name loads the files and keeps the
 * names for the rest of the process; later lookups read that shared record. A font then gets its
 * main family, its emoji and CJK fallbacks, its weight and finally its size. Since loading goes
 * through QFontDatabase, a QGuiApplication must exist before the first call.
 */
#include "paint/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <cmath>

namespace kestrune::paint {

namespace {

// QFont's point sizes turn into pixels at the device's logical DPI, which is
// 96 for images and for Qt 6's scaled screens alike.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Registers every file that exists but returns only the first family name found, so the bold and
// light faces become available under it. Empty when nothing could be loaded.
QString load(const QString& folder, const QStringList& files)
{
    QString family;
    for (const QString& f : files) {
        const QString path = folder + f;
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0 && family.isEmpty()) {
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (!names.isEmpty())
                family = names.first();
        }
    }
    return family;
}

struct Families {
    QString sans, mono, serif, emoji, cjk;
    // True when a text family loaded; emoji and CJK alone don't count.
    bool any = false;
};

const Families& families()
{
    // A function-local static, so the files are registered once, even if threads race to the first
    // call.
    static const Families f = [] {
        const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
        Families out;
        out.sans = load(dejavu, {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-ExtraLight.ttf"});
        out.mono = load(dejavu, {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"});
        out.serif = load(dejavu, {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"});
        out.emoji = load(QStringLiteral("/usr/share/fonts/truetype/noto/"), {"NotoColorEmoji.ttf"});
        // Kana and kanji, which DejaVu lacks (application names, tab titles).
        out.cjk = load(QStringLiteral("/usr/share/fonts/opentype/noto/"), {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"});
        out.any = !out.sans.isEmpty() || !out.mono.isEmpty() || !out.serif.isEmpty();
        return out;
    }();
    return f;
}

// Folds the weights onto the three sans faces loaded above: extra light, regular and bold. Medium
// therefore draws as regular, and Semibold as bold.
QFont::Weight qtWeight(FontWeight w)
{
    switch (w) {
    case FontWeight::UltraLight:
    case FontWeight::Thin:
    case FontWeight::Light: return QFont::ExtraLight;
    case FontWeight::Regular:
    case FontWeight::Medium: return QFont::Normal;
    case FontWeight::Semibold:
    case FontWeight::Bold:
    case FontWeight::Heavy:
    case FontWeight::Black: return QFont::Bold;
    }
    return QFont::Normal;
}

bool isWhole(double size) { return std::abs(size - std::round(size)) < 1e-9; }

} // namespace

bool ensureFontsLoaded() { return families().any; }

QString emojiFamily() { return families().emoji; }

QString familyFor(FontDesign design)
{
    const Families& f = families();
    switch (design) {
    case FontDesign::Monospaced:
        if (!f.mono.isEmpty())
            return f.mono;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    case FontDesign::Serif:
        if (!f.serif.isEmpty())
            return f.serif;
        // Without a serif family, fall through to sans.
        break;
    case FontDesign::Default:
    case FontDesign::Rounded:
        break;
    }
    return f.sans.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : f.sans;
}

double fontSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // QFont reports -1 for the unit it wasn't set in, so a font sized in points is converted back:
    // 9.375 / 0.75 = 12.5 pixels.
    if (font.pointSizeF() > 0)
        return font.pointSizeF() / kPointsPerPixel;
    return QFontInfo(font).pixelSize();
}

QFont withSize(QFont font, double size)
{
    // Keeps zero and negative sizes away from QFont, which rejects them.
    size = std::max(size, 0.01);
    // setPixelSize takes only integers, so fractional sizes go through points: 13 is set as 13
    // pixels, 12.5 as 9.375 points.
    if (isWhole(size))
        font.setPixelSize(int(std::lround(size)));
    else
        font.setPointSizeF(size * kPointsPerPixel);
    return font;
}

QFont withTracking(QFont font, double points)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, points);
    return font;
}

QFont font(FontDesign design, double size, FontWeight weight)
{
    QFont font(familyFor(design));
    // Qt tries families in order, so the design's own family must come first.
    QStringList fallbacks {font.family()};
    for (const QString& f : {families().emoji, families().cjk})
        if (!f.isEmpty())
            fallbacks << f;
    if (fallbacks.size() > 1)
        font.setFamilies(fallbacks);
    font.setWeight(qtWeight(weight));
    font.setStyleHint(design == FontDesign::Monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    return withSize(font, size);
}

} // namespace kestrune::paint
