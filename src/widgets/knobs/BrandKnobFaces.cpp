/*
 * Passes one registry on to the registration functions of the master knob, the dimmer and the
 * scroll knob in turn.
 */
#include "widgets/knobs/BrandKnobFaces.h"

#include "widgets/knobs/DisplayDimmerWidgetView.h"
#include "widgets/knobs/MachinedMasterKnobView.h"
#include "widgets/knobs/ScrollEncoderFaces.h"

namespace kestrune {

void registerBrandKnobFaces(FaceRegistry& registry)
{
    registerMachinedMasterKnobFaces(registry);
    registerDimmerBrandFaces(registry);
    registerScrollBrandFaces(registry);
}

} // namespace kestrune
