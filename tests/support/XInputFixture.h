#pragma once
// Header-only, so only test programs that link the platform library use it.
#include "platform/InputSynth.h"
#include "support/Wait.h"
#include "support/XEventRecorder.h"
#include "support/XServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace kestrune::test {

// A private X server (with a window manager when asked) with the real XTest
// backend as the shared input service, and a recorder of what the server
// receives. A suite that adds to SetUp calls this one first and stops when
// it skipped or failed.
template <bool WithWindowManager>
class XInputTestOn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new XServer(XServer::Options {{"1280x800x24"}, WithWindowManager});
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

    std::unique_ptr<XEventRecorder> recorder;
    static inline XServer* server_ = nullptr;
};

using XInputTest = XInputTestOn<false>;

} // namespace kestrune::test
