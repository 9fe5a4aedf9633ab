#pragma once
// Pointer steps run from a timer, each once its condition holds, so they go
// on inside a drag's own event loop (QDrag::exec), where a test's waiting
// loop is not turning.
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace kestrune::test {

class PointerScript {
public:
    struct Step {
        std::function<bool()> when; // none: at once
        std::function<void()> act;
    };
    explicit PointerScript(std::vector<Step> steps)
        : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            while (next_ < steps_.size() && (!steps_[next_].when || steps_[next_].when())) {
                steps_[next_].act();
                ++next_;
            }
            if (next_ == steps_.size())
                timer_.stop();
        });
        timer_.start(10);
    }
    bool done() const { return next_ == steps_.size(); }
    size_t position() const { return next_; }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

} // namespace kestrune::test
