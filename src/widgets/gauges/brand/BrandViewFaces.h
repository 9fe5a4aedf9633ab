#pragma once
#include "widgets/FaceRegistry.h"

namespace kestrune {

// Registers the unified brand clock and timer (views::UnifiedDigitalClock,
// views::UnifiedDigitalTimer), and the per-core view's gallery entry
// ("gauges.brand.cores"); each shows samples in the four brand themes.
void registerBrandViewFaces(FaceRegistry& registry);

} // namespace kestrune
