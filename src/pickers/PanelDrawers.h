#pragma once

namespace kestrune {

class PanelParts;

// Registers the action pickers' drawers and the icon drawer with the assign
// panel's overlay layer, one line each as they are built. The application
// runs it once at start-up; tests that show a drawer run it themselves.
void registerPickerDrawers(PanelParts& parts);

} // namespace kestrune
