#pragma once
#include "widgets/FaceRegistry.h"

namespace kestrune {

// The gallery's "previews" sheet: every shape the preview dispatcher
// builds (the clock, timer, meter, knob and gauge rows, the dimmer and
// the scroll knob), each drawn as a cell shows it, by the face registered
// under its view or by the stand-in while none is.
void registerPreviewShapes(FaceRegistry& registry);

} // namespace kestrune
