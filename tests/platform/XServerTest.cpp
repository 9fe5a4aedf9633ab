#include "support/XServer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace kestrune;

// The private X server that the X tests stand on, with two X screens.
TEST(XServerFixture, StartsPrivateServerWithRequestedScreens)
{
    test::XServer x(test::XServer::Options {{"800x600x24", "640x480x24"}, false});
    KESTRUNE_REQUIRE_X(x);
    int screen = 0;
    xcb_connection_t* c = xcb_connect(x.display().toUtf8().constData(), &screen);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_setup_t* setup = xcb_get_setup(c);
    EXPECT_EQ(xcb_setup_roots_length(setup), 2);
    auto it = xcb_setup_roots_iterator(setup);
    EXPECT_EQ(it.data->width_in_pixels, 800);
    xcb_screen_next(&it);
    EXPECT_EQ(it.data->width_in_pixels, 640);
    xcb_disconnect(c);
}
