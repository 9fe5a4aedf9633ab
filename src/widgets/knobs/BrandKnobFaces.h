#pragma once
#include "widgets/FaceRegistry.h"

namespace kestrune {

// The Vellmore and Brennhalt faces of the knobs: the master volume knob,
// and the brand looks of the dimmer and the scroll knob.
void registerBrandKnobFaces(FaceRegistry& registry);

} // namespace kestrune
