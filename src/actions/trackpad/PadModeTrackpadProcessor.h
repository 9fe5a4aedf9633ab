#pragma once
#include "actions/trackpad/TrackpadHost.h"
#include "core/SerialQueue.h"
#include "model/ButtonConfig.h"
#include "model/UrlQuery.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class ControlHost;

// The remote's pointer surface: moves, clicks, drags and scrolls the pointer
// and turns three-finger swipes into the CONTROL actions a TRACKPAD PAD
// stores. Every operation returns at once and runs, in the order of the
// calls, on the processor's own serial queue, which alone touches its state;
// so messages from both transports and presses on the main thread never
// interleave, and a click's pauses block neither.
class PadModeTrackpadProcessor {
public:
    using HostPtr = std::shared_ptr<TrackpadHost>;
    // Runs a swipe's action URL (the CONTROL processor's entry, no PAD record).
    using ControlExecutor = std::function<void(const QString& url, ControlHost* host)>;

    // Pointer speed factors outside this range are clamped into it.
    static constexpr double minAccel = 0.1;
    static constexpr double maxAccel = 10.0;
    static constexpr double defaultScrollAccelRatio = 0.8;
    static constexpr double swipeThreshold = 0.5;
    static constexpr int clickPauseMicroseconds = 10000;

    static PadModeTrackpadProcessor& shared();
    explicit PadModeTrackpadProcessor(ControlExecutor control = {});
    PadModeTrackpadProcessor(const PadModeTrackpadProcessor&) = delete;
    PadModeTrackpadProcessor& operator=(const PadModeTrackpadProcessor&) = delete;

    // "mouse_move": the pointer moves by (dx, dy) x accel, as a drag while the
    // left button is held.
    void moveCursor(const std::optional<QString>& buttonId, double dx, double dy, HostPtr host);
    // "mouse_scroll": scrolls by whole pixels and keeps the remainder.
    void scroll(const std::optional<QString>& buttonId, HostPtr host, double dx, double dy);
    // "mouse_click": "left", "right" or "double" at the pointer; other names do nothing.
    void click(const std::optional<QString>& buttonId, const QString& button);
    // "mouse_drag_start" / "mouse_drag_end": the left button down / up at the pointer.
    void beginDrag();
    void endDrag();
    // Lets go of a drag that a remote began and can no longer end (it left).
    void releaseDragIfHeld();
    // "mouse_swipe": the PAD's action for the swipe's direction.
    void handleSwipe(const std::optional<QString>& buttonId, HostPtr host, double dx, double dy);
    // The trigger router's TRACKPAD entry (a press of the PAD itself).
    void execute(const std::optional<ButtonConfig>& config, const QString& url, HostPtr host);

    // Waits until every operation queued so far has run.
    void waitUntilIdle();

    // A snapshot of the fields, for tests and diagnostics.
    struct State {
        double currentAccel = 1.0;
        bool currentNaturalScroll = true;
        double currentScrollAccelRatio = defaultScrollAccelRatio;
        bool isDragging = false;
        std::optional<QString> currentActiveButtonId;
        double scrollAccumulatorX = 0;
        double scrollAccumulatorY = 0;
    };
    State state();

    // An "accel" text as it becomes the pointer speed: a finite number,
    // clamped; nothing when the text is no usable number.
    static std::optional<double> accelFromText(const QString& text);
    // The swipe item a (dx, dy) picks ("g_3up", ...), or empty for none.
    static QString swipeItemFor(double dx, double dy);

private:
    // All below run on queue_ only.
    void refreshSettings(TrackpadHost* host);
    void postMove(double dx, double dy);
    void postClick(const QString& button);
    void postDragButton(bool down);
    void accumulateScroll(double dx, double dy);
    void runSwipe(const std::optional<QString>& buttonId, TrackpadHost* host, double dx, double dy);
    void runEntry(const std::optional<ButtonConfig>& config, const QString& url, const HostPtr& host);

    ControlExecutor control_;
    State s_;
    std::weak_ptr<TrackpadHost> hostManager_;
    SerialQueue queue_{"com.kestrune.mac.trackpad"};
};

} // namespace kestrune
