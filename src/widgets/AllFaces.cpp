#include "widgets/FaceRegistry.h"
#include "widgets/kit/KitDemoFaces.h"

namespace kestrune {

void registerAllFaces(FaceRegistry& registry)
{
    registerKitDemoFaces(registry);
}

} // namespace kestrune
