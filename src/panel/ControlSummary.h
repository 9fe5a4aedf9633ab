#pragma once
#include <QString>

namespace kestrune {

// The CONTROL picker button's text: what the PAD's action URL selects, its
// knob skin, display target and scroll settings named as the drawer offers
// them; "Select Control Item" for the fresh "sys://control", "Unassigned"
// for anything it does not know. Case-sensitive, never stored.
QString controlSummary(const QString& actionURL);

// The name of a canonical knob skin ("rotary_dj" is "DJ Mixer"); "Rotary
// Encoder" for "rotary" and every other text. Exact comparison.
QString knobSkinLabel(const QString& skin);

} // namespace kestrune
