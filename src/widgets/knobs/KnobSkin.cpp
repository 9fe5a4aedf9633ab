/*
 * Maps a free-form style string to a skin, and the skin to the name its face is registered under.
 * makeBrandKnobFace runs the whole chain: "Type=Rotary_VL_Black" is normalised to
 * "rotary_vl_black", matches VellmoreBlack, and becomes the view's name followed by ".vl_black"
 * for the registry. An unknown style is no error but falls to Rotary, whose face has the view's
 * bare name.
 */
#include "widgets/knobs/KnobSkin.h"

#include <array>
#include <utility>

namespace kestrune {

QString normalizedKnobSkinName(const QString& style)
{
    QString name = style.toLower();
    if (name.startsWith(QLatin1String("type=")))
        name.remove(QLatin1String("type="));
    return name;
}

namespace {

// Two spellings for each skin but Rotary, which is what a failed match gives, so "rotary" needs no
// row. The size is part of the type: a row more needs a larger number than 16 to compile.
const std::array<std::pair<QLatin1String, KnobSkin>, 16> kNames {{
    {QLatin1String("rotary2"), KnobSkin::Illuminated},
    {QLatin1String("illuminated"), KnobSkin::Illuminated},
    {QLatin1String("rotary_classic"), KnobSkin::Classic},
    {QLatin1String("classic"), KnobSkin::Classic},
    {QLatin1String("rotary_minimal"), KnobSkin::Minimal},
    {QLatin1String("minimal"), KnobSkin::Minimal},
    {QLatin1String("rotary_dj"), KnobSkin::DJ},
    {QLatin1String("dj"), KnobSkin::DJ},
    {QLatin1String("rotary_vl_black"), KnobSkin::VellmoreBlack},
    {QLatin1String("vl_black"), KnobSkin::VellmoreBlack},
    {QLatin1String("rotary_vl_blue"), KnobSkin::VellmoreBlue},
    {QLatin1String("vl_blue"), KnobSkin::VellmoreBlue},
    {QLatin1String("rotary_bh_black"), KnobSkin::BrennhaltBlack},
    {QLatin1String("bh_black"), KnobSkin::BrennhaltBlack},
    {QLatin1String("rotary_bh_silver"), KnobSkin::BrennhaltSilver},
    {QLatin1String("bh_silver"), KnobSkin::BrennhaltSilver},
}};

} // namespace

KnobSkin knobSkin(const QString& style)
{
    const QString name = normalizedKnobSkinName(style);
    for (const auto& [n, skin] : kNames)
        if (name == n)
            return skin;
    return KnobSkin::Rotary;
}

QString knobSkinName(KnobSkin skin)
{
    switch (skin) {
    case KnobSkin::Rotary: return QStringLiteral("rotary");
    case KnobSkin::Illuminated: return QStringLiteral("illuminated");
    case KnobSkin::Classic: return QStringLiteral("classic");
    case KnobSkin::Minimal: return QStringLiteral("minimal");
    case KnobSkin::DJ: return QStringLiteral("dj");
    case KnobSkin::VellmoreBlack: return QStringLiteral("vl_black");
    case KnobSkin::VellmoreBlue: return QStringLiteral("vl_blue");
    case KnobSkin::BrennhaltBlack: return QStringLiteral("bh_black");
    case KnobSkin::BrennhaltSilver: return QStringLiteral("bh_silver");
    }
    // Reached by a value outside the enum. The switch has no default, so a compiler that checks
    // enum switches can point out a skin without a name.
    return QStringLiteral("rotary");
}

bool isBrandKnobSkin(KnobSkin skin)
{
    return skin == KnobSkin::VellmoreBlack || skin == KnobSkin::VellmoreBlue || skin == KnobSkin::BrennhaltBlack
        || skin == KnobSkin::BrennhaltSilver;
}

QString knobSkinFaceName(const QString& view, KnobSkin skin)
{
    // The registry is searched for this exact string, so a changed short name needs its face
    // registered under the new one.
    return skin == KnobSkin::Rotary ? view : view + u'.' + knobSkinName(skin);
}

std::unique_ptr<WidgetFace> makeBrandKnobFace(const FaceRegistry& registry, const QString& view,
                                              const FaceInputs& inputs)
{
    const KnobSkin skin = knobSkin(inputs.style);
    // The other skins leave before the registry is asked, so a face registered as the view's ".dj"
    // is not returned from here.
    if (!isBrandKnobSkin(skin))
        return nullptr;
    const FaceEntry* brand = registry.find(knobSkinFaceName(view, skin));
    return brand ? brand->make(inputs) : nullptr;
}

} // namespace kestrune
