#pragma once
// Header-only, so only test programs that link the platform library use it.
#include "platform/KeyCapture.h"

namespace kestrune::test {

// A key capture the test drives: it refuses when told to, records what it
// was asked, and delivers the presses and ends the test makes.
class FakeKeyCapture final : public KeyCapture {
public:
    bool refuse = false;
    int starts = 0;
    int stops = 0;
    uint64_t ownerWindow = 0;

    bool available() const override { return !refuse; }
    bool start(uint64_t owner, Handlers h, QString* error) override
    {
        ++starts;
        if (refuse) {
            if (error)
                *error = QStringLiteral("refused by the test");
            return false;
        }
        ownerWindow = owner;
        handlers_ = std::move(h);
        capturing_ = true;
        return true;
    }
    void stop() override
    {
        if (!capturing_)
            return;
        ++stops;
        capturing_ = false;
        handlers_ = {};
    }
    bool isCapturing() const override { return capturing_; }

    void press(uint32_t keysym, uint32_t modifiers = 0)
    {
        if (capturing_ && handlers_.keyPressed)
            handlers_.keyPressed(KeyStroke {keysym, modifiers});
    }
    void end(KeyCaptureEnd reason)
    {
        if (!capturing_)
            return;
        auto ended = std::move(handlers_.ended);
        capturing_ = false;
        handlers_ = {};
        if (ended)
            ended(reason);
    }

private:
    bool capturing_ = false;
    Handlers handlers_;
};

} // namespace kestrune::test
