#pragma once
#include <QFont>
#include <QString>

namespace kestrune::paint {

// The four font designs of the views. Each is a Debian font loaded
// explicitly (DejaVu Sans, Sans Mono, Serif), so drawings and tests look the
// same on every machine; the rounded design uses the default face. DejaVu's
// digits are all one width, so clocks and readouts never jitter.
enum class FontDesign { Default, Monospaced, Rounded, Serif };

// The design's weights. DejaVu Sans has an ExtraLight face (fonts-dejavu-extra)
// that the three thin weights share; medium draws regular, semibold and the
// heavy ones bold. Designs without a light face draw their regular one.
enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// Loads the faces once; safe to call often. False when none loaded (the
// platform's default family is used then).
bool ensureFontsLoaded();
QString familyFor(FontDesign design);
// Noto Color Emoji (fonts-noto-color-emoji), empty when it is not installed.
// Every font() falls back to it, and the kit's text functions draw emoji that
// ask for colour presentation (U+FE0F and the like) from it.
QString emojiFamily();

// A font of size points (one point is one logical pixel); fractional sizes
// are kept. Qt renders whole pixel sizes only, so a fractional size is held
// as a point size and drawn by the kit's text functions (TextLayout.h) as a
// whole-pixel font scaled down: measure and draw such fonts through them, not
// through QFontMetricsF or QPainter::drawText, which round the size.
QFont font(FontDesign design, double size, FontWeight weight = FontWeight::Regular);
// The size in points a font was made with, fractional or not.
double fontSize(const QFont& font);
// The same font at another size (fractional sizes kept).
QFont withSize(QFont font, double size);
// The same font with tracking: points of extra space after every letter,
// which the kit's text functions measure and draw (TextLayout.h).
QFont withTracking(QFont font, double points);

} // namespace kestrune::paint
