/*
 * Ties eight panel sections to their PanelSlot values and the colour picker to its PanelDrawer
 * value. The make functions are handed over by name and not called here, so registering builds no
 * section by itself.
 */
#include "panel/ColorStyleSection.h"
#include "panel/CustomColorPickerModal.h"
#include "panel/PanelParts.h"
#include "panel/PickerButtonSection.h"
#include "panel/TrackpadEditor.h"
#include "panel/WorkspaceSection.h"

#include "panel/DebounceSection.h"
#include "panel/IconDesignSection.h"
#include "panel/TriggerTargetSection.h"

namespace kestrune {

// Each section of the panel adds one line here as it is built, e.g.
//     parts.addSection(PanelSlot::Debounce, makeDebounceSection);
void registerPanelParts(PanelParts& parts)
{
    parts.addSection(PanelSlot::TriggerBlock, makeTriggerTargetSection);
    parts.addSection(PanelSlot::IconDesign, makeIconDesignSection);
    parts.addSection(PanelSlot::Debounce, makeDebounceSection);
    parts.addSection(PanelSlot::ControlContent, makeControlSection);
    parts.addSection(PanelSlot::MonitorContent, makeMonitorSection);
    parts.addSection(PanelSlot::TrackpadContent, makeTrackpadSection);
    parts.addSection(PanelSlot::WorkspaceContent, makeWorkspaceSection);
    parts.addSection(PanelSlot::ColorStyle, makeColorStyleSection);
    // A drawer is keyed by PanelDrawer rather than PanelSlot, hence the separate call.
    parts.addDrawer(PanelDrawer::ColorPicker, makeCustomColorPicker);
}

} // namespace kestrune
