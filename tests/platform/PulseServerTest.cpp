/*
 * Starts a PulseAudio server fixture and asks it through pactl whether its default sink and
 * monitor source are the expected ones.
 */
#include "support/PulseServer.h"

#include <gtest/gtest.h>

using namespace kestrune;

TEST(PulseServerFixture, PrivateDaemonHasTheNullSinkAsDefault)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    EXPECT_TRUE(pulse.pactl({"get-default-sink"}).trimmed() == "test");
    EXPECT_TRUE(pulse.pactl({"list", "short", "sources"}).contains("test.monitor"));
}
