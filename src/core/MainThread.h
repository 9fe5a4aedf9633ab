#pragma once
#include <functional>

namespace kestrune {

// Posts fn to the GUI thread's event loop; runs later even when called there.
void runOnMain(std::function<void()> fn);
// Runs fn on the GUI thread and waits for it (inline when already there).
void runOnMainSync(const std::function<void()>& fn);
bool isMainThread();

} // namespace kestrune
