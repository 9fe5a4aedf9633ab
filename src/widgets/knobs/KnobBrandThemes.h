#pragma once
#include "paint/Effects.h"

#include <QColor>
#include <QString>

namespace kestrune {

// The master volume knob's theme tests. Both are case-sensitive substring
// tests, as the themes come lower-cased from the PAD's address: "BH_BLACK"
// is no Brennhalt theme, while "vl_silver" is the silver one.
//
// Brennhalt black: the theme contains "bh_black", or contains "bh" but not
// "silver" (and is not "bh_silver").
bool isBrennhaltBlackTheme(const QString& theme);
// Silver: the theme contains "silver" (or is "bh_silver").
bool isSilverTheme(const QString& theme);

enum class MasterKnobFace {
    Machined,   // the machined knob on its plate, blue or black
    Brennhalt,  // the Brennhalt encoder in its housing, black or silver
};
// The Brennhalt face for a Brennhalt black or a silver theme, else the
// machined one (every other theme, the empty one included).
MasterKnobFace masterKnobFace(const QString& theme);
// The machined face's blue look: the theme contains "blue" (or is
// "vl_blue"); every other theme gets the black look.
bool isMachinedBlueTheme(const QString& theme);

// The master knob's caption: "VOL" for an empty label, else the label in
// capitals, verbatim.
QString masterKnobCaption(const QString& label);

// The Vellmore looks' accent: the blue look's (18, 130, 220) / 255, else
// the black look's green (0, 0.98, 0.22).
QColor vellmoreAccent(bool blue);

// The machined knob face's colours: the accent of its arcs and pointer,
// its text and the text's glow (black on blue, where the text is printed
// dark; green on black, where it glows).
struct MachinedKnobPalette {
    QColor accent;
    QColor text;
    QColor textGlow;
    bool blue = false;

    static MachinedKnobPalette of(bool blue);
};

// The scroll knob's two Vellmore palettes: the ring's accent, the cap and
// the label block's colour.
struct VellmoreScrollPalette {
    QColor accent;
    QColor cap;
    QColor label;

    static VellmoreScrollPalette of(bool blue);
};

// The two Brennhalt finishes of the knob contents: light ticks and ink
// with a dark shadow on black, dark ones with a light shadow on silver.
struct BrennhaltKnobFinish {
    QColor tick;         // black at 0.65 on silver, grey 0.85 on black
    QColor ink;          // the number and the name: grey 0.15 or 0.95
    paint::Shadow inkShadow;  // white at 0.8 or black at 0.9, blur 0.5, 1 point down
    double captionShadowOpacity = 0;  // of the small captions' black shadow: 0.35 or 0.45

    static BrennhaltKnobFinish of(bool isSilver);
};

} // namespace kestrune
