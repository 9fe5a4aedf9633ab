#pragma once
#include "widgets/FaceRegistry.h"

namespace kestrune {

// The editor's own drawings for the gallery: the PAD face, the empty-PAD
// face, the grid cell in each of its states (with the previews it lays
// over faces) and a row of debounce chips. Family "editor".
void registerEditorFaces(FaceRegistry& registry);

} // namespace kestrune
