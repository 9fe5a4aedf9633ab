#pragma once
#include "paint/Animation.h"
#include "paint/MonotonicClock.h"
#include "paint/NeonOutline.h"
#include "paint/Ticker.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <unordered_map>
#include <variant>

namespace kestrune {

// What a face remembers between two drawings. Faces are values, built
// anew for every redraw; their springs, needles, rolls and blinks live
// here instead, in the grid cell (or whatever shows the face), found by an
// element name within the face's look ("arc", "needle.left"). An animator
// is made on first use, so the first drawing shows its value in place.
class FaceState {
public:
    explicit FaceState(paint::MonotonicClock clock = paint::systemMonotonicClock());

    // The look the animators belong to (the face's registry name, say).
    // Another look forgets them all, so a PAD switched to a new look shows
    // it in place rather than sweeping from the old one's values.
    void setLook(const QString& look);
    const QString& look() const { return look_; }
    // A face that draws one of several looks under one name (a monitor
    // widget's formats) names the one it draws now; another forgets the
    // animators as another look does. setLook() starts with none.
    void setVariant(const QString& variant);
    const QString& variant() const { return variant_; }

    // The animator under element, made on first use; an element first used
    // as another kind is made anew. References stay valid until setLook()
    // changes the look or the variant, or clear().
    paint::Spring& spring(const QString& element, paint::SpringSpec spec);
    paint::NeedleAnimator& needle(const QString& element);
    paint::AnimatedValue& value(const QString& element);
    paint::NumericRoll& roll(const QString& element);
    paint::NeonBlink& blink(const QString& element);
    paint::Presence& presence(const QString& element, double hiddenScale = 0.8);
    // A repeating tick under element (a clock's 0.1 s timer). It runs while
    // the state is shown on a ticker and stops when it is hidden or gone;
    // its ticks ask for no frame.
    paint::TickTimer& timer(const QString& element, double interval);

    // The ticker the state's timers run on; none (a one-off drawing) runs none.
    void attachTicker(paint::Ticker* ticker);
    // Whether what the state belongs to is on screen; it starts shown.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // A timeline made with minimumInterval on first use.
    paint::Timeline& timeline(const QString& element, double minimumInterval);

    // The earliest frame any animator wants (now while one moves, the next
    // flip of an active blink); kNoFrame when all rest.
    double nextFrameTime() const;
    bool needsFrames() const { return nextFrameTime() < paint::kNoFrame; }

    double now() const { return clock_(); }
    const paint::MonotonicClock& clock() const { return clock_; }
    void clear() { slots_.clear(); }
    int size() const { return int(slots_.size()); }

private:
    using Slot = std::variant<paint::Spring, paint::NeedleAnimator, paint::AnimatedValue, paint::NumericRoll,
                              paint::NeonBlink, paint::Presence, paint::TickTimer, paint::Timeline>;
    void runTimers();
    template <class T, class... Args>
    T& slot(const QString& element, Args&&... args);

    paint::MonotonicClock clock_;
    QString look_;
    QString variant_;
    QPointer<paint::Ticker> ticker_;
    bool shown_ = true;
    std::unordered_map<QString, std::unique_ptr<Slot>> slots_;
};

} // namespace kestrune
