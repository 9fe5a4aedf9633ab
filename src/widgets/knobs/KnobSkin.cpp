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

// The names of each skin, its own first.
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
    for (const auto& [n, named] : kNames)
        if (named == skin)
            return n;
    return QStringLiteral("rotary");
}

} // namespace kestrune
