#include "panel/PanelParts.h"

namespace kestrune {

// Each section of the panel adds one line here as it is built, e.g.
//     parts.addSection(PanelSlot::Debounce, makeDebounceSection);
void registerPanelParts(PanelParts& parts)
{
    Q_UNUSED(parts);
}

} // namespace kestrune
