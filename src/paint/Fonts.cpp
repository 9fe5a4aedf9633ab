#include "paint/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <cmath>

namespace kestrune::paint {

namespace {

struct Families {
    QString sans, mono, serif;
    bool any = false;
};

QString load(const QStringList& files)
{
    QString family;
    for (const QString& f : files) {
        const QString path = "/usr/share/fonts/truetype/dejavu/" + f;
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

const Families& families()
{
    static const Families f = [] {
        Families out;
        out.sans = load({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"});
        out.mono = load({"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"});
        out.serif = load({"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"});
        out.any = !out.sans.isEmpty() || !out.mono.isEmpty() || !out.serif.isEmpty();
        return out;
    }();
    return f;
}

QFont::Weight qtWeight(FontWeight w)
{
    switch (w) {
    case FontWeight::Regular: return QFont::Normal;
    case FontWeight::Medium: return QFont::Medium;
    case FontWeight::Semibold: return QFont::DemiBold;
    case FontWeight::Bold: return QFont::Bold;
    case FontWeight::Heavy: return QFont::ExtraBold;
    case FontWeight::Black: return QFont::Black;
    }
    return QFont::Normal;
}

} // namespace

bool ensureFontsLoaded() { return families().any; }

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
        break;
    case FontDesign::Default:
    case FontDesign::Rounded:
        break;
    }
    return f.sans.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : f.sans;
}

QFont font(FontDesign design, double size, FontWeight weight)
{
    QFont font(familyFor(design));
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(qtWeight(weight));
    font.setStyleHint(design == FontDesign::Monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace kestrune::paint
