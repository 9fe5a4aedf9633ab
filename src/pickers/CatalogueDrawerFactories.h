#pragma once
#include "panel/PanelParts.h"
#include "pickers/ControlDrawerOverlay.h"
#include "pickers/DrawerDraft.h"

namespace kestrune {

// The panel's draft as a drawer reaches it: its binding, a whole new
// record written through it, and the hand-back to the editor.
DrawerDraft panelDrawerDraft(ButtonAssignPanelModel& model);

// The MONITOR drawer on the panel's draft, under the MONITOR picker
// button; it follows the draft and the anchor, and Close lowers its flag.
QWidget* makeMonitorDrawer(PanelPartContext& context, QWidget* layer);
// The CONTROL drawer likewise, its CUSTOM category holding the panel's
// shortcut and macro editor, which reports to the panel's status line.
QWidget* makeControlDrawer(PanelPartContext& context, QWidget* layer);
// The same with an editor of the caller's (none: that category says
// "Not Available").
PanelDrawerFactory controlDrawerFactory(ControlCustomEditorFactory customEditor);

} // namespace kestrune
