#pragma once
#include "paint/Animation.h"
#include "paint/MonotonicClock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

namespace kestrune::paint {

// The periods the faces tick at besides their animations: the clocks'
// second, the brand clock skins' tenth, and the count-up timer's frames.
inline constexpr double kClockTickInterval = 1.0;
inline constexpr double kBrandClockTickInterval = 0.1;
inline constexpr double kTimerFrameInterval = 0.05;

// The one frame clock of the views: every animation, the 0.7 s blink, the
// 1 Hz and 10 Hz clock faces and the timer frames. Clients ask for their
// next frame by time; the ticker runs one QTimer for the earliest request,
// at most one frame per kFrameInterval, and hands every request that is
// due to its client in the same pass, so the widgets' update() calls merge
// into one repaint. With no request pending no timer runs at all.
// Main thread only.
class Ticker : public QObject {
    Q_OBJECT
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // The views' ticker, on the real steady clock; made on first use on the main thread.
    static Ticker& shared();
    explicit Ticker(MonotonicClock clock = systemMonotonicClock(), QObject* parent = nullptr);
    ~Ticker() override;

    using FrameFn = std::function<void(double now)>;

    // A client's hold on the ticker; leaving it ends the subscription. It
    // may outlive the ticker (it then does nothing).
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

        // One frame at (or just after) time at, in the ticker's clock. The
        // earliest of several requests wins; kNoFrame, NaN or a time
        // already asked for changes nothing. Served requests are gone:
        // ask again from the frame for the next one.
        void requestFrame(double at);
        void cancel();  // drops the pending request
        // The pending request, or kNoFrame.
        double requestedTime() const;
        bool isSubscribed() const { return ticker_ != nullptr; }
        void reset();  // unsubscribes

    private:
        friend class Ticker;
        Subscription(Ticker* ticker, int id)
            : ticker_(ticker)
            , id_(id)
        {
        }
        QPointer<Ticker> ticker_;
        int id_ = 0;
    };

    // onFrame runs on the main thread with the frame's time.
    [[nodiscard]] Subscription subscribe(FrameFn onFrame);

    double now() const { return clock_(); }
    const MonotonicClock& clock() const { return clock_; }
    // Whether a timer is pending, and when it is meant to fire.
    bool isScheduled() const { return timer_.isActive(); }
    double scheduledTime() const;
    // Frames delivered so far (a pass that served at least one client).
    qint64 framesFired() const { return frames_; }
    int subscriberCount() const { return int(clients_.size()); }

    // Serves every request due now; the timer calls it, and tests call it
    // after stepping their clock.
    void fireDue();

signals:
    void frameFired(double now);

private:
    struct Client {
        FrameFn onFrame;
        double requested;
    };
    void request(int id, double at);
    void cancelRequest(int id);
    void unsubscribe(int id);
    void reschedule();

    MonotonicClock clock_;
    QTimer timer_;
    std::map<int, Client> clients_;
    int nextId_ = 1;
    double scheduledAt_;
    double lastFrame_;
    qint64 frames_ = 0;
    bool firing_ = false;
};

// A repeating tick on a ticker while it runs: every interval seconds (on
// the grid nextTickAfter lays, so timers of one period tick together) it
// stores the tick's time. It asks no view for a frame: what it keeps is
// for whoever reads it. Leaving it ends it. Main thread only.
class TickTimer {
public:
    explicit TickTimer(double interval);
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Runs on ticker from now on; again on the same ticker changes nothing.
    // An interval that is not a positive finite number never runs.
    void start(Ticker& ticker);
    void stop();
    bool isRunning() const { return subscription_.isSubscribed(); }

    double interval() const { return interval_; }
    // The time of the latest tick on the ticker's clock; NaN before the first.
    double lastTick() const { return lastTick_; }
    qint64 tickCount() const { return ticks_; }
    // A timer wants no frame of its own.
    double nextFrameTime() const { return kNoFrame; }

private:
    double interval_;
    Ticker* ticker_ = nullptr;
    Ticker::Subscription subscription_;
    double lastTick_;
    qint64 ticks_ = 0;
};

} // namespace kestrune::paint
