/*
 * Gives the macro tests a fixture that presses action URLs on the shared control processor and
 * reads back the recorded X events and the captured log.
 */
#pragma once
#include "actions/control/PadModeControlProcessor.h"
#include "support/LogCapture.h"
#include "support/XInputFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrune::test {

// The control processor against a private X server (see XInputTest).
class ControlOnX : public XInputTest {
protected:
    // The processor and the synthesiser outlive each test. Tasks are cancelled first and given 30
    // ms to end, so that none presses a key after the final release.
    void TearDown() override
    {
        auto& p = PadModeControlProcessor::shared();
        p.cancelAllTasks();
        spin(30);
        InputSynth::shared().releaseEverything();
    }
    void press(const QString& url, std::optional<ButtonConfig> config = std::nullopt)
    {
        PadModeControlProcessor::shared().execute(config, url, nullptr);
    }
    static ButtonConfig turboPad(int64_t count, int64_t intervalMs)
    {
        ButtonConfig c;
        c.page = 1;
        c.turboCount = count;
        c.turboIntervalMs = intervalMs;
        return c;
    }
    // Server-time gaps between successive events whose text is given.
    std::vector<int64_t> gapsOf(const QString& text) const
    {
        // Matches at 100, 150 and 205 give the gaps 50 and 55; fewer than two matches give an
        // empty list.
        std::vector<int64_t> gaps;
        int64_t last = -1;
        for (const auto& e : recorder->events()) {
            if (e.text != text)
                continue;
            if (last >= 0)
                gaps.push_back(int64_t(e.serverTime) - last);
            last = e.serverTime;
        }
        return gaps;
    }
    bool waitForLog(const QString& fragment, int timeoutMs)
    {
        return recorder->waitFor([&](const auto&) { return log.contains(fragment); }, timeoutMs);
    }

    LogCapture log;
};

} // namespace kestrune::test
