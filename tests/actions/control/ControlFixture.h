#pragma once
#include "XEventRecorder.h"
#include "actions/control/PadModeControlProcessor.h"
#include "platform/InputSynth.h"
#include "support/LogCapture.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrune::test {

// A private X server with the real XTest backend as the shared input
// service, and a recorder of what the server receives.
class ControlOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new XServer;
        if (server_->ok())
            server_->exportDisplay();
        InputSynth::setShared(makeLinuxInputSynth());
    }
    static void TearDownTestSuite()
    {
        InputSynth::setShared(nullptr);
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        KESTRUNE_REQUIRE_X(*server_);
        recorder = std::make_unique<XEventRecorder>(server_->display());
        ASSERT_TRUE(recorder->ok());
        ASSERT_TRUE(InputSynth::shared().available());
    }
    void TearDown() override
    {
        auto& p = PadModeControlProcessor::shared();
        p.cancelAllTasks();
        XEventRecorder::pump(30);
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
    std::unique_ptr<XEventRecorder> recorder;
    static inline XServer* server_ = nullptr;
};

} // namespace kestrune::test
