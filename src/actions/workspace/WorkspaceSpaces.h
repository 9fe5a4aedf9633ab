#pragma once
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrune {

// Spaces are the window manager's desktops. X desktops span every monitor,
// so there is one "display" in the summary and one move at most.

// The desktop that holds the window; nothing for a window on every desktop
// or one the manager does not know.
std::optional<uint64_t> spaceIdOfWindow(uint64_t windowNumber);

// "画面#1:Space#3(ID:2)", or "取得不可" without a window manager.
QString spacesSummary();

// Switches to the first desktop and waits (up to settle) until the manager
// reports it. True when a switch was made; false when none was needed or the
// desktops cannot be read. Blocks: call it off the main thread.
bool moveToFirstSpace(std::chrono::milliseconds settle = std::chrono::milliseconds(500));

} // namespace kestrune
