#pragma once
#include "panel/ButtonAssignPanelModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// One entry of a swipe menu: the label shown and the action URL stored.
struct SwipeAction {
    const char* label;
    const char* url;
};
// "None", Mission Control, App Exposé, the two Space moves, Show Desktop
// and Launchpad, in menu order.
const QList<SwipeAction>& swipeActions();
// The sizes of the "Expand Size" menu: label and stored value.
const QList<SwipeAction>& expandSizes();

// What a reading of a trackpad URL gives: the settings, and whether the URL
// was bare (no query), which the editor completes to the full URL.
struct TrackpadReading {
    TrackpadSettings settings;
    bool bare = false;
};

// Reads a trackpad URL from the initial settings: a key the URL lacks or
// cannot give (an "accel" that is no finite C decimal, a swipe whose
// escapes do not decode) keeps its initial value, and a swipe its
// direction's default action. Keys may stand in any order; "drag" and
// other keys are ignored.
TrackpadReading readTrackpadURL(const QString& url);

// The full trackpad URL of the settings: the eight keys in their fixed
// order, the swipe actions percent-encoded as a query value.
QString trackpadURL(const TrackpadSettings& settings);

// Older shortcut swipes as the system actions they stood for; anything
// else unchanged.
std::optional<QString> mapLegacyGestureURL(const std::optional<QString>& value);

} // namespace kestrune
