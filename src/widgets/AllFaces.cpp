#include "widgets/FaceRegistry.h"
#include "widgets/kit/KitDemoFaces.h"
#include "widgets/knobs/VolumeKnobFaces.h"
#include "widgets/meters/MeterFaces.h"

namespace kestrune {

void registerAllFaces(FaceRegistry& registry)
{
    registerKitDemoFaces(registry);
    registerMeterFaces(registry);
    registerKnobFaces(registry);
}

} // namespace kestrune
