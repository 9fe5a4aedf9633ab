#pragma once
#include <functional>

namespace kestrune {

// The contract between a window and a tab's content that may hold unsaved
// edits: the PAD editor implements it, the main window asks it, and it lives
// below both. Before the content goes away (another tab, the window
// closing) the window asks it; it calls proceed once leaving is fine: at
// once when nothing is unsaved, after the user chose Save or Discard
// otherwise, and never when the user cancels.
class EditorLeaveGuard {
public:
    virtual ~EditorLeaveGuard() = default;
    virtual void requestLeave(std::function<void()> proceed) = 0;
};

} // namespace kestrune
