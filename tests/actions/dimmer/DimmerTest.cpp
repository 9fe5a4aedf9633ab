/*
 * Runs the dimmer manager and its overlay windows on a private X server split into three monitors.
 * Results are checked from two sides: the manager's maps and Qt's windows, and a second connection
 * that asks the server what it shows. Static initializers start the server and choose the Qt
 * platform, as this must happen before the application exists. Brightness is stored at once, but
 * the overlays follow through the event loop, so tests call applied() or wait before looking at
 * them. The fixture supplies clock and pointer, which lets most tests step through the wake rules
 * by hand.
 */
#include "actions/dimmer/DimmerOverlay.h"
#include "actions/dimmer/DisplayBrightnessManager.h"
#include "actions/dimmer/DisplayOrder.h"
#include "platform/InputSynth.h"
#include "support/Wait.h"
#include "support/XServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <thread>

using namespace kestrune;

namespace {

// One X server whose single X screen (2304 x 800) is split into RandR
// monitors, which Qt shows as screens: "A" (primary, 1280 x 800 at x 1024),
// "B" (1024 x 768 at x 512) and the output's own monitor over the whole
// screen at x 0. The program runs on the xcb platform there; both are set
// up before main() makes the application.
test::XServer& display()
{
    // Built on the first call, so the static initializers below can already use it.
    static test::XServer server(test::XServer::Options{{"2304x800x24"}});
    return server;
}

bool xrandr(const QStringList& args)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // The display is passed to xrandr alone, because the first calls come before this process has
    // exported it.
    env.insert("DISPLAY", display().display());
    p.setProcessEnvironment(env);
    p.start("xrandr", args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The geometry is width/mm x height/mm + x + y, and "none" ties no output to the monitor. It is
// kept as a constant because one test deletes B and sets it up again. It must stay above
// onOwnDisplay, whose initializer uses it.
const QStringList monitorB = {"--setmonitor", "B", "1024/270x768/203+512+0", "none"};

// Initialized for its side effects as much as for its value. When it is false, the Dimmer tests
// skip themselves.
const bool onOwnDisplay = [] {
    if (!display().ok())
        return false;
    // The "*" before the name makes A the primary monitor.
    if (!xrandr({"--setmonitor", "*A", "1280/338x800/211+1024+0", "none"}) || !xrandr(monitorB))
        return false;
    display().exportDisplay();
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// The X server's view of a window and of the root's pixels.
class XView {
public:
    XView()
    {
        conn_ = xcb_connect(display().display().toUtf8().constData(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        // 22 is the length of the name, which xcb wants stated. The 0 before it lets the server
        // create the atom if nobody has used it yet.
        auto* r = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, 22, "_NET_WM_WINDOW_OPACITY"), nullptr);
        opacityAtom_ = r ? r->atom : 0;
        // Replies from xcb are allocated with malloc and belong to the caller, so each method here
        // frees its own. Freeing null is allowed.
        std::free(r);
    }
    ~XView() { xcb_disconnect(conn_); }
    // A white window over the whole X screen, below anything mapped later.
    void whiteBackdrop()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        const xcb_window_t w = xcb_generate_id(conn_);
        // The values must follow the order of the mask bits: the background pixel first, then
        // override-redirect.
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, screen->width_in_pixels,
            screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(conn_, w);
        // Requests are buffered and no reply is read here, so without the flush the window might
        // not appear.
        xcb_flush(conn_);
    }
    bool mapped(WId w)
    {
        auto* r = xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, xcb_window_t(w)), nullptr);
        // Viewable means that the window and all its ancestors are mapped. A failed request counts
        // as not mapped.
        const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return viewable;
    }
    bool overrideRedirect(WId w)
    {
        auto* r = xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, xcb_window_t(w)), nullptr);
        const bool o = r && r->override_redirect;
        std::free(r);
        return o;
    }
    // The window's opacity property as a fraction; nothing without one.
    std::optional<double> opacity(WId w)
    {
        auto* r = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, xcb_window_t(w), opacityAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<double> out;
        // The property is one 32-bit number with 0xffffffff as fully opaque, so 0xbfffffff reads
        // as about 0.75. A missing property has length 0 and leaves the result empty.
        if (r && xcb_get_property_value_length(r) == 4)
            out = *static_cast<uint32_t*>(xcb_get_property_value(r)) / double(0xffffffffu);
        std::free(r);
        return out;
    }
    // Whether every pixel of the square around (x, y) on the root is black.
    bool black(int x, int y)
    {
        // Reads 8 by 8 pixels with (x, y) as the top left corner. An image of the root includes
        // the windows visible on it.
        auto* r = xcb_get_image_reply(conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(x), int16_t(y), 8, 8, ~0u), nullptr);
        if (!r)
            return false;
        const uint8_t* d = xcb_get_image_data(r);
        bool all = true;
        // Each pixel takes four bytes at this depth. Three hold the colour and the fourth is
        // padding, which must not affect the result.
        for (int i = 0; i < xcb_get_image_data_length(r); i += 4)
            all = all && (d[i] | d[i + 1] | d[i + 2]) == 0;
        std::free(r);
        return all;
    }

private:
    xcb_connection_t* conn_;
    xcb_window_t root_;
    xcb_atom_t opacityAtom_;
};

TEST(DisplayOrderTest, PrimaryFirstThenByLeftEdge)
{
    using P = ScreenPlace;
    struct Case {
        std::vector<P> screens;
        // Positions in the given list, not coordinates. In the second case the primary is entry 1,
        // followed by the left edges -1920 (entry 0) and 1440 (entry 2), which gives 1, 0, 2.
        std::vector<int> order;
    } cases[] = {
        {{P{{0, 0, 1920, 1080}, true}, P{{-1920, 0, 1920, 1080}, false}}, {0, 1}},
        {{P{{-1920, 0, 1920, 1080}, false}, P{{0, 0, 1440, 900}, true}, P{{1440, 0, 800, 600}, false}}, {1, 0, 2}},
        // Equal left edges keep the given order.
        {{P{{3000, 0, 10, 10}, false}, P{{500, 0, 10, 10}, false}, P{{0, 0, 10, 10}, true}, P{{500, 500, 10, 10}, false}},
            {2, 1, 3, 0}},
        // No primary: the one at the origin, else the first.
        {{P{{800, 0, 10, 10}, false}, P{{0, 0, 10, 10}, false}}, {1, 0}},
        {{P{{800, 0, 10, 10}, false}, P{{-5, 0, 10, 10}, false}}, {0, 1}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayOrder(c.screens), c.order);
}

class Dimmer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onOwnDisplay)
            GTEST_SKIP() << "Xvfb with RandR monitors could not be started";
        ASSERT_EQ(QGuiApplication::screens().size(), 3);
        DisplayBrightnessManager::Options o;
        // The manager calls back into this fixture for time and pointer, so it must not outlive
        // them.
        o.clock = [this] { return clock.load(); };
        o.pointer = [this] { return pointer; };
        o.pointerPollMs = 5;
        dimmer = std::make_unique<DisplayBrightnessManager>(o);
        dimmer->setOnStateChange([this] { ++stateChanges; });
        // The tests look overlays up by screen, so none starts before all three are there.
        ASSERT_TRUE(test::waitFor([&] { return dimmer->overlayCount() == 3; }, 3000));
    }
    void TearDown() override { dimmer.reset(); }

    // Index n's screen and its overlay.
    QScreen* screenOf(int index) const { return DisplayBrightnessManager::orderedScreens().value(index - 1); }
    // Display numbers start at 1, as 0 stands for all of them. A number beyond the last screen
    // gives a null screen.
    DimmerOverlay* overlayOf(int index) const { return dimmer->overlayFor(screenOf(index)); }
    double brightness(uint8_t index) const { return dimmer->brightnessMap().at(index); }
    // Lets the queued window work run.
    void applied() { test::spin(30); }

    // Seconds, moved on by hand: a blackout at 1000.0 and a clock of 1000.2 are 0.2 s apart.
    std::atomic<double> clock{1000.0};
    PointerSampler::Sample pointer;
    std::unique_ptr<DisplayBrightnessManager> dimmer;
    int stateChanges = 0;
};

TEST_F(Dimmer, OverlaysCoverEveryScreenInIndexOrder)
{
    const auto screens = DisplayBrightnessManager::orderedScreens();
    ASSERT_EQ(screens.size(), 3);
    EXPECT_EQ(screens[0]->geometry(), QRect(1024, 0, 1280, 800)) << "primary first";
    // The monitor over the whole screen is second because its left edge, 0, comes before B's 512.
    EXPECT_EQ(screens[1]->geometry(), QRect(0, 0, 2304, 800));
    EXPECT_EQ(screens[2]->geometry(), QRect(512, 0, 1024, 768));
    XView x;
    for (QScreen* s : screens) {
        DimmerOverlay* o = dimmer->overlayFor(s);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->geometry(), s->geometry());
        // Clicks must pass through to the windows below.
        EXPECT_TRUE(o->flags() & Qt::WindowTransparentForInput);
        EXPECT_FALSE(o->isVisible()) << "a transparent overlay is not shown";
    }
    dimmer->setBrightness(0, 0.25);
    applied();
    for (QScreen* s : screens) {
        DimmerOverlay* o = dimmer->overlayFor(s);
        // An overlay's opacity is one minus the brightness.
        EXPECT_DOUBLE_EQ(o->opacity(), 0.75);
        ASSERT_TRUE(test::waitFor([&] { return x.mapped(o->winId()); }, 3000));
        EXPECT_TRUE(x.overrideRedirect(o->winId()));
        // The tolerance covers the rounding to a 32-bit fraction.
        EXPECT_NEAR(x.opacity(o->winId()).value_or(-1), 0.75, 1e-6);
    }
}

TEST_F(Dimmer, IndexZeroSetsEveryDisplayAndOneToFourName)
{
    dimmer->setBrightness(0, 0.5);
    for (uint8_t i = 0; i <= 4; ++i)
        EXPECT_EQ(brightness(i), 0.5) << int(i);
    applied();
    for (int i = 1; i <= 3; ++i)
        EXPECT_DOUBLE_EQ(overlayOf(i)->alpha(), 0.5);
    // Setting all displays is reported as one change, not as one per display.
    EXPECT_EQ(stateChanges, 1);

    dimmer->setBrightness(1, 0.9);
    dimmer->setBrightness(3, 0.2);
    dimmer->setBrightness(4, 0.1); // no such screen: only the map changes
    applied();
    EXPECT_NEAR(overlayOf(1)->alpha(), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(overlayOf(2)->alpha(), 0.5);
    EXPECT_NEAR(overlayOf(3)->alpha(), 0.8, 1e-9);
    EXPECT_EQ(brightness(4), 0.1);
    // Three more calls, three more reports, including the one for display 4, which has no screen.
    EXPECT_EQ(stateChanges, 4);
}

TEST_F(Dimmer, ValuesAreClampedAndLevelsAreOf255)
{
    // NaN is stored as full brightness, so an unusable number leaves the display lit.
    struct Case {
        double in, stored;
    } cases[] = {{1.5, 1.0}, {-0.2, 0.0}, {0.3, 0.3}, {std::nan(""), 1.0}};
    for (const auto& c : cases) {
        dimmer->setBrightness(2, c.in);
        EXPECT_EQ(brightness(2), c.stored) << c.in;
    }
    applied();
    // The last row stored 1.0 for display 2, so its overlay ends up fully transparent.
    EXPECT_DOUBLE_EQ(overlayOf(2)->alpha(), 0.0);
    for (int level : {255, 0, 128}) {
        dimmer->setBrightnessLevel(1, uint8_t(level));
        EXPECT_EQ(brightness(1), level / 255.0);
    }
}

TEST_F(Dimmer, StateMapsForSysInfo)
{
    const QMap<QString, double> full{{"0", 100.0}, {"1", 100.0}, {"2", 100.0}, {"3", 100.0}, {"4", 100.0}};
    const QMap<QString, bool> lit{{"0", false}, {"1", false}, {"2", false}, {"3", false}, {"4", false}};
    EXPECT_EQ(dimmer->brightnessPercentByDisplay(), full);
    EXPECT_EQ(dimmer->blackoutByDisplay(), lit);

    dimmer->setBrightness(2, 0.25);
    // 5 % still counts as a blackout, while the 25 % of display 2 does not.
    dimmer->setBrightness(3, 0.05);
    auto percent = full;
    percent["2"] = 25.0;
    percent["3"] = 5.0;
    auto dark = lit;
    dark["3"] = true;
    EXPECT_EQ(dimmer->brightnessPercentByDisplay(), percent);
    EXPECT_EQ(dimmer->blackoutByDisplay(), dark);
}

TEST_F(Dimmer, ToggleBlacksOutAndRestores)
{
    dimmer->toggleBlackout(2);
    EXPECT_EQ(brightness(2), 0.0);
    // The toggle notes the level it replaces, and the second toggle brings that level back.
    EXPECT_EQ(dimmer->previousBrightnessMap().at(2), 1.0);
    // The time comes from the fixture's clock, which has not moved yet.
    EXPECT_EQ(dimmer->blackoutEngagedTime(), 1000.0);
    dimmer->toggleBlackout(2);
    EXPECT_EQ(brightness(2), 1.0);

    // 0.04 already counts as dark: the toggle restores (1.0 when nothing was noted).
    dimmer->setBrightness(1, 0.04);
    dimmer->toggleBlackout(1);
    EXPECT_EQ(brightness(1), 1.0);

    dimmer->setBrightness(3, 0.6);
    // Toggling all notes a level for each index, so display 3 keeps its own 0.6 while the others
    // note 1.0.
    dimmer->toggleBlackout(0);
    const auto prev = dimmer->previousBrightnessMap();
    EXPECT_EQ(prev.at(0), 1.0);
    EXPECT_EQ(prev.at(1), 1.0);
    EXPECT_EQ(prev.at(3), 0.6);
    EXPECT_EQ(prev.at(4), 1.0);
    applied();
    for (int i = 1; i <= 3; ++i)
        EXPECT_DOUBLE_EQ(overlayOf(i)->alpha(), 1.0);
}

TEST_F(Dimmer, BlackoutIsVisibleOnTheScreenAndGoesAway)
{
    XView x;
    // The backdrop has to be mapped before the overlay to lie below it. On a root that is black
    // already, a blackout would prove nothing.
    x.whiteBackdrop();
    ASSERT_TRUE(test::waitFor([&] { return !x.black(2000, 400); }, 3000));
    // The point (2000, 400) lies on A, which spans x 1024 to 2303. The point (200, 400) is only on
    // the whole-screen monitor, so it must stay white.
    dimmer->toggleBlackout(1);
    EXPECT_TRUE(test::waitFor([&] { return x.black(2000, 400); }, 3000));
    EXPECT_FALSE(x.black(200, 400)) << "only screen 1 is dark";
    dimmer->toggleBlackout(1);
    EXPECT_TRUE(test::waitFor([&] { return !x.black(2000, 400); }, 3000));
}

TEST_F(Dimmer, MouseWakeRestoresAtLeastThirtyPercent)
{
    dimmer->setBrightness(1, 0.2);
    dimmer->toggleBlackout(1);
    applied();
    EXPECT_TRUE(dimmer->isWatchingPointer());

    // Within the first 0.3 s a click does not wake.
    clock = 1000.2;
    dimmer->handleGlobalMouseEvent(DisplayBrightnessManager::MouseEvent::Down, {0, 0});
    applied();
    EXPECT_EQ(brightness(1), 0.0);

    // Half a second is past the waiting time. The noted 0.2 is below the floor, so the click
    // brings back 0.3.
    clock = 1000.5;
    dimmer->handleGlobalMouseEvent(DisplayBrightnessManager::MouseEvent::Down, {0, 0});
    applied();
    EXPECT_EQ(brightness(1), 0.3);
    EXPECT_NEAR(overlayOf(1)->alpha(), 0.7, 1e-9);
    // With no display dark any more, the watching stops.
    EXPECT_FALSE(dimmer->isWatchingPointer());

    // A second toggle instead restores the noted level exactly.
    dimmer->setBrightness(1, 0.2);
    dimmer->toggleBlackout(1);
    dimmer->toggleBlackout(1);
    EXPECT_EQ(brightness(1), 0.2);
}

TEST_F(Dimmer, SmallMovesAddUpUntilTenPointsAway)
{
    // Set before the toggle, because the manager takes the start point for its distances when the
    // blackout begins.
    pointer.position = {100, 100};
    dimmer->toggleBlackout(3);
    applied();
    EXPECT_EQ(dimmer->lastMouseLocation(), QPointF(100, 100));
    clock = 1001.0;
    dimmer->handleGlobalMouseEvent(DisplayBrightnessManager::MouseEvent::Moved, {108, 100});
    applied();
    EXPECT_EQ(brightness(3), 0.0);
    // Only 8 points from the last event but 16 from the start at (100, 100). The distance is taken
    // from the start, so this one wakes.
    dimmer->handleGlobalMouseEvent(DisplayBrightnessManager::MouseEvent::Moved, {116, 100});
    applied();
    EXPECT_EQ(brightness(3), 1.0);
}

TEST_F(Dimmer, PolledPointerWakesOnAButtonPress)
{
    pointer.position = {50, 50};
    pointer.leftDown = true; // held since before the blackout: not a press
    dimmer->toggleBlackout(2);
    applied();
    clock = 1001.0;
    // Time for several polls at 5 ms. A button that simply stays down must not wake, even after
    // the first 0.3 s.
    test::spin(50);
    EXPECT_EQ(brightness(2), 0.0);
    pointer.leftDown = false;
    // At least one poll should see the buttons up. The pointer stays at (50, 50), so the wake that
    // follows can only come from the press.
    test::spin(20);
    pointer.rightDown = true;
    EXPECT_TRUE(test::waitFor([&] { return brightness(2) == 1.0; }, 3000));
}

TEST_F(Dimmer, RealPointerMoveWakesTheBlackout)
{
    // The real X pointer this time.
    DisplayBrightnessManager::Options o;
    // No pointer function is given here, which leaves the manager to read the pointer of the X
    // server.
    o.clock = [this] { return clock.load(); };
    o.pointerPollMs = 10;
    dimmer = std::make_unique<DisplayBrightnessManager>(o);
    ASSERT_TRUE(test::waitFor([&] { return dimmer->overlayCount() == 3; }, 3000));
    InputSynth::setShared(makeLinuxInputSynth());
    InputSynth& input = InputSynth::shared();
    input.movePointer({300, 300}, false);
    // The first move must have arrived before the blackout notes the start point, or it could
    // itself count as a wake.
    test::spin(50);

    dimmer->toggleBlackout(0);
    applied();
    clock = 1001.0;
    test::spin(50);
    // The passing of time alone wakes nothing while the pointer rests.
    EXPECT_EQ(brightness(0), 0.0);
    // 40 points from the start, well over the ten that are needed.
    input.movePointer({340, 300}, false);
    EXPECT_TRUE(test::waitFor([&] { return brightness(0) == 1.0; }, 3000));
    for (uint8_t i = 1; i <= 4; ++i)
        EXPECT_EQ(brightness(i), 1.0);
    InputSynth::setShared(nullptr);
}

TEST_F(Dimmer, ScreensThatComeAndGoAreFollowed)
{
    dimmer->setBrightness(3, 0.4);
    applied();
    // Used only while the monitor exists: Qt deletes the QScreen when its monitor goes.
    QScreen* b = screenOf(3);
    ASSERT_EQ(b->geometry(), QRect(512, 0, 1024, 768));
    ASSERT_NEAR(dimmer->overlayFor(b)->alpha(), 0.6, 1e-9);

    ASSERT_TRUE(xrandr({"--delmonitor", "B"}));
    ASSERT_TRUE(test::waitFor([&] { return QGuiApplication::screens().size() == 2 && dimmer->overlayCount() == 2; }, 3000));
    // Two screens are left, so the number 3 names none.
    EXPECT_EQ(screenOf(3), nullptr);
    // The overlay goes at once, the levels are laid again a turn later: let
    // that land, or it would pass for the returning screen's.
    applied();

    // Taken after the removal has settled, so that the wait below can only be met by a change that
    // belongs to the return.
    const int before = stateChanges;
    ASSERT_TRUE(xrandr(monitorB));
    ASSERT_TRUE(test::waitFor([&] { return dimmer->overlayCount() == 3 && stateChanges > before; }, 3000));
    // A screen can come with a passing geometry and get its own a moment later.
    EXPECT_TRUE(test::waitFor(
        [&] {
            // Looked up anew on each try, since the order, and with it the screen behind number 3,
            // depends on geometry that may still change.
            DimmerOverlay* again = overlayOf(3);
            return again && again->geometry() == QRect(512, 0, 1024, 768) && std::abs(again->alpha() - 0.6) < 1e-9;
        },
        3000))
        << "the stored level of its index, on its own geometry";
}

TEST_F(Dimmer, CallsFromSeveralThreadsKeepTheMapsWhole)
{
    // The levels run from 0.0 to 0.9 and every seventh step toggles as well, so setting, noting
    // and restoring overlap with the reader and with the calls for all displays.
    auto writer = [&](uint8_t index) {
        for (int i = 0; i < 300; ++i) {
            dimmer->setBrightness(index, (i % 10) / 10.0);
            if (i % 7 == 0)
                dimmer->toggleBlackout(index);
            (void)dimmer->blackoutByDisplay();
        }
    };
    std::thread a(writer, 1), b(writer, 2), c([&] {
        for (int i = 0; i < 300; ++i)
            (void)dimmer->brightnessPercentByDisplay();
    });
    // The main thread does not serve its event loop here, so queued overlay work waits until
    // applied().
    for (int i = 0; i < 100; ++i)
        dimmer->setBrightness(0, 0.5);
    a.join();
    b.join();
    c.join();
    // Only after the joins is the last write certain to be this one. It gives an overlay alpha of
    // 0.3.
    dimmer->setBrightness(0, 0.7);
    applied();
    EXPECT_TRUE(test::waitFor([&] { return overlayOf(2)->alpha() > 0.29 && overlayOf(2)->alpha() < 0.31; }, 3000));
    EXPECT_EQ(brightness(2), 0.7);
}

} // namespace
