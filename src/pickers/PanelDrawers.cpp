#include "pickers/PanelDrawers.h"

#include "panel/PanelParts.h"

namespace kestrune {

// Each drawer adds one line here, e.g.
//     parts.addDrawer(PanelDrawer::App, makeAppDrawer);
void registerPickerDrawers(PanelParts& parts)
{
    Q_UNUSED(parts);
}

} // namespace kestrune
