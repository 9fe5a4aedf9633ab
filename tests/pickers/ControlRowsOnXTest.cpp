/*
 * Looks up rows of the control catalogue by the name they display, hands each row's URL to the
 * shared processor and checks the key events that come out. One test reads them as presses
 * arriving in a focused X window, the other as the exact order of events noted by the recorder.
 * Processor and input synthesiser are shared objects that outlive a test, so the fixture quiets
 * both after each one.
 */
#include "actions/control/PadModeControlProcessor.h"
#include "pickers/ControlCatalog.h"
#include "support/XInputFixture.h"
#include "support/XKeyWindow.h"

#include <X11/keysym.h>
#include <xcb/xproto.h>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The catalogue's rows as the CONTROL processor types them on a private X server.
class ControlRowsOnX : public XInputTest {
protected:
    // Tasks are cancelled before the keys are released, since a task still running could press a
    // key again afterwards.
    void TearDown() override
    {
        PadModeControlProcessor::shared().cancelAllTasks();
        InputSynth::shared().releaseEverything();
    }
    // The name must match in full, line break and shortcut included. A missing row records a
    // failure without stopping the test, and the caller goes on with an empty URL.
    static QString urlOf(const QString& name)
    {
        for (const ControlDrawerCategory& c : controlCategories({}))
            for (const ControlDrawerOption& o : c.options)
                if (o.name == name)
                    return o.url;
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    static void run(const QString& url) { PadModeControlProcessor::shared().execute(std::nullopt, url, nullptr); }
};

} // namespace

TEST_F(ControlRowsOnX, CopyReachesTheFocusedApplicationAsCtrlC)
{
    XKeyWindow app(server_->display());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.focus());
    run(urlOf("Copy\nCtrl + C"));
    ASSERT_TRUE(app.waitForPress(XK_c, 3000));
    for (const XKeyWindow::Press& p : app.presses()) {
        if (p.keysym == XK_c) {
            // Only these four modifier bits are compared, so Caps Lock or Num Lock in the state
            // does not matter.
            EXPECT_EQ(p.state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4),
                      XCB_MOD_MASK_CONTROL);
        }
    }
}

TEST_F(ControlRowsOnX, RowsSendTheKeysTheirNamesShow)
{
    struct Case {
        QString row;
        QStringList events;
    };
    const Case cases[] = {
        {"Tab Left\nCtrl + Shift + Tab",
         {"down Control_L", "down Shift_L", "down Tab", "up Tab", "up Shift_L", "up Control_L"}},
        {"Lock Screen\nSuper + L", {"down Super_L", "down l", "up l", "up Super_L"}},
        {"Workspace Right\nCtrl + Alt + \u2192",
         {"down Control_L", "down Alt_L", "down Right", "up Right", "up Alt_L", "up Control_L"}},
        {"Full Screen\nF11", {"down F11", "up F11"}},
    };
    for (const Case& c : cases) {
        // Clearing keeps the previous row's events out of this row's count and comparison.
        recorder->clear();
        run(urlOf(c.row));
        ASSERT_TRUE(recorder->waitForCount(size_t(c.events.size()), 3000)) << c.row.toStdString();
        EXPECT_EQ(recorder->texts(), c.events) << c.row.toStdString();
    }
}
