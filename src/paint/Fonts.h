#pragma once
#include <QFont>
#include <QString>

namespace kestrune::paint {

// The four font designs of the views. Each is a Debian font loaded
// explicitly (DejaVu Sans, Sans Mono, Serif), so drawings and tests look the
// same on every machine; the rounded design uses the default face.
enum class FontDesign { Default, Monospaced, Rounded, Serif };

// The design's weights; DejaVu has regular and bold faces only, so the heavy
// ones render bold.
enum class FontWeight { Regular, Medium, Semibold, Bold, Heavy, Black };

// Loads the bundled faces once; safe to call often. False when none loaded
// (the platform's default family is used then).
bool ensureFontsLoaded();
QString familyFor(FontDesign design);

// A font of size points (one point is one logical pixel), rounded to whole pixels.
QFont font(FontDesign design, double size, FontWeight weight = FontWeight::Regular);

} // namespace kestrune::paint
