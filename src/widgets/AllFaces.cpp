/*
 * Fills the caller's registry with the program's faces by handing it to one register function per
 * group, and keeps nothing itself. Faces can be made by name from that registry only after their
 * group has run.
 */
#include "widgets/FaceRegistry.h"
#include "widgets/gauges/GaugeFaces.h"
#include "widgets/clocks/analog/AnalogClockFace.h"
#include "widgets/clocks/DigitalClockFaces.h"
#include "widgets/kit/KitDemoFaces.h"
#include "widgets/knobs/ScrollEncoderFaces.h"
#include "widgets/knobs/DisplayDimmerWidgetView.h"
#include "widgets/knobs/VolumeKnobFaces.h"
#include "widgets/knobs/BrandKnobFaces.h"
#include "widgets/meters/MeterFaces.h"
#include "widgets/preview/PreviewGallery.h"
#include "widgets/meters/brennhalt/BrennhaltHousingParts.h"
#include "widgets/SaveToastOverlay.h"
#include "widgets/meters/vellmore/VellmoreMeterFaces.h"
#include "widgets/meters/brennhalt/BrennhaltMeterFaces.h"
#include "widgets/gauges/brand/BrandViewFaces.h"

namespace kestrune {

// The groups are called by name, so the linker has to bring in each one, and a group without its
// function fails the build. A new group needs its header above and a call here.
void registerAllFaces(FaceRegistry& registry)
{
    registerKitDemoFaces(registry);
    registerMeterFaces(registry);
    registerKnobFaces(registry);
    registerPreviewShapes(registry);
    registerBrennhaltHousingParts(registry);
    registerScrollFaces(registry);
    registerGaugeFaces(registry);
    registerAnalogClockFaces(registry);
    registerSaveToastFaces(registry);
    registerDimmerFaces(registry);
    registerVellmoreMeterFaces(registry);
    registerBrennhaltMeterFaces(registry);
    registerBrandKnobFaces(registry);
    registerDigitalClockFaces(registry);
    registerBrandViewFaces(registry);
}

} // namespace kestrune
