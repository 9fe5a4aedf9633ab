#pragma once
#include <QString>

namespace kestrune {

// The skins a dimmer or scroll knob draws, by the style string of its PAD.
enum class KnobSkin {
    Rotary,  // the default: "rotary" and every name not below
    Illuminated,
    Classic,
    Minimal,
    DJ,
    VellmoreBlack,
    VellmoreBlue,
    BrennhaltBlack,
    BrennhaltSilver,
};

// The style lower-cased and, when it begins with "type=", with every
// "type=" taken out ("Type=Rotary_DJ" reads "rotary_dj").
QString normalizedKnobSkinName(const QString& style);
// The skin the normalised name names whole: "rotary2" or "illuminated",
// "rotary_classic" or "classic", "rotary_minimal" or "minimal", "rotary_dj"
// or "dj", and "rotary_vl_black", "rotary_vl_blue", "rotary_bh_black",
// "rotary_bh_silver" with or without their "rotary_".
KnobSkin knobSkin(const QString& style);
// The skin's own style name: "rotary", "rotary2", "rotary_classic", ...
QString knobSkinName(KnobSkin skin);
// Every skin, in the order above.
inline constexpr KnobSkin kKnobSkins[] = {KnobSkin::Rotary, KnobSkin::Illuminated, KnobSkin::Classic,
                                          KnobSkin::Minimal, KnobSkin::DJ, KnobSkin::VellmoreBlack,
                                          KnobSkin::VellmoreBlue, KnobSkin::BrennhaltBlack,
                                          KnobSkin::BrennhaltSilver};

} // namespace kestrune
