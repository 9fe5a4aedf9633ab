#pragma once

namespace kestrune {

class MultipeerHostManager;

// The Assign tab's content: the PAD editor on the window's store, undo list
// and BANK, with the assign panel and its pickers. Installed once, before
// the first main window.
void installEditorTab();
// The peer host's "ShowSaveToast" notices (window layouts captured on a
// remote's press) go to the toast as well.
void forwardHostSaveToasts(MultipeerHostManager& host);

} // namespace kestrune
