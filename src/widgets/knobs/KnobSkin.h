#pragma once
#include "widgets/FaceRegistry.h"

#include <QString>
#include <memory>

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
// The skin's short style name: "rotary", "illuminated", "classic",
// "minimal", "dj", "vl_black", "vl_blue", "bh_black", "bh_silver".
QString knobSkinName(KnobSkin skin);
// The Vellmore and Brennhalt skins.
bool isBrandKnobSkin(KnobSkin skin);

// The registry name of a skin's face of a knob view: the view's own name for
// the default skin, else it, a dot and the skin's short name
// ("ScrollEncoderWidgetView.dj", "DisplayDimmerWidgetView.vl_black").
QString knobSkinFaceName(const QString& view, KnobSkin skin);
// The face registered under that name for a brand style of the view; null
// for the other styles and for a brand not registered yet, where the view's
// built-in face stands in.
std::unique_ptr<WidgetFace> makeBrandKnobFace(const FaceRegistry& registry, const QString& view,
                                              const FaceInputs& inputs);

} // namespace kestrune
