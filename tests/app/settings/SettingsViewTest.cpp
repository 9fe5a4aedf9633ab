// The Settings tab drawn from a real peer host and store: its columns,
// colours and controls, the stored switches and the permission badges.
#include "SettingsTestSupport.h"

#include "app/settings/OperationManual.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsSections.h"
#include "core/Settings.h"
#include "platform/InputSynth.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"

using namespace kestrune;
using namespace kestrune::test;
using P = SettingsPalette;

namespace {

// The point is 3 in from the left edge at half height: a switchRect at (0, 0) of 40 by 20 gives
// (3, 10). It is returned in window coordinates, so it fits the rendered image only while the
// rendered view is itself the window.
QPointF faceFill(const SolidToggleButton& t)
{
    // Inside the face, clear of its outline and of its letters.
    const QRectF r = t.switchRect();
    return t.mapTo(t.window(), (r.topLeft() + QPointF(3, r.height() / 2)).toPoint());
}

// A widget's rectangle in the coordinates of view, and so in the image rendered from it. mapTo()
// needs view to be an ancestor of w.
QRectF inView(const QWidget* w, const QWidget* view) { return QRectF(QRect(w->mapTo(view, QPoint(0, 0)), w->size())); }

} // namespace

TEST(SettingsColumns, ShareTheWidthLeftAfterMarginsAndGaps)
{
    // Margins and gaps take 4 * 20 = 80, and the rest is shared 28, 32 and 40 percent. A width of
    // 1580 leaves 1500, giving 420, 480 and 600; 1080 leaves 1000, giving 280, 320 and 400.
    struct Case {
        double width;
        double w1, w2, w3;
    };
    // 980 leaves 900, giving 252, 288 and 360. 700 would leave 620 but expects the same widths, so
    // the columns stop shrinking at that total and run past the view's edge.
    for (const Case& c : {Case {1580, 420, 480, 600}, Case {980, 252, 288, 360}, Case {700, 252, 288, 360},
                          Case {1080, 280, 320, 400}}) {
        const SettingsColumns l = SettingsColumns::compute({c.width, 700});
        EXPECT_DOUBLE_EQ(l.first.width(), c.w1) << c.width;
        EXPECT_DOUBLE_EQ(l.second.width(), c.w2) << c.width;
        EXPECT_DOUBLE_EQ(l.manual.width(), c.w3) << c.width;
        EXPECT_DOUBLE_EQ(l.first.left(), 20);
        EXPECT_DOUBLE_EQ(l.second.left(), l.first.right() + 20);
        EXPECT_DOUBLE_EQ(l.manual.left(), l.second.right() + 20);
        EXPECT_DOUBLE_EQ(l.first.top(), 20);
        // The height of 700 less 20 above and 20 below.
        EXPECT_DOUBLE_EQ(l.first.height(), 660);
    }
}

TEST_F(SettingsFixture, ThreeColumnsOnTheWindowFill)
{
    SystemSettingsView& v = make();
    const QImage img = render(v);
    saveScreenshot(img, "settings-tab.png");
    // The same layout as integers for a view 1580 by 900: each column starts 20 after the last one
    // ends, 20 + 420 + 20 = 460 and 460 + 480 + 20 = 960, and the third ends at 1560.
    const QRect spans[3] = {{20, 20, 420, 860}, {460, 20, 480, 860}, {960, 20, 600, 860}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.column(i)->geometry(), spans[i]) << i;
    // One point in each gap, 440 to 460 and 940 to 960, and one in each outer margin, where
    // nothing may cover the window fill.
    for (QPointF p : {QPointF(450, 100), QPointF(950, 100), QPointF(10, 100), QPointF(1570, 400)})
        EXPECT_TRUE(near(pixel(img, p), P::bgColor(), 1)) << p.x();
    // A section panel: its fill just inside the corner, its grey border at the edge.
    QWidget* first = v.column(0)->widget();
    auto* panel = first->findChild<SectionPanel*>();
    ASSERT_TRUE(panel);
    const QRectF pr = inView(panel, &v);
    EXPECT_TRUE(near(pixel(img, pr.topLeft() + QPointF(20, 6)), P::panelBg(), 2));
    // The border is expected as white at 0.12 over the window fill, not over the panel's. The
    // wider tolerance of 6 allows for the blended edge pixel.
    EXPECT_TRUE(near(pixel(img, {pr.center().x(), pr.top()}), blend(P::bgColor(), Qt::white, 0.12), 6));
    // The manual panel on its own, darker fill.
    const QRectF mr = inView(v.manual(), &v);
    EXPECT_NEAR(mr.left(), 960, 1);
    EXPECT_NEAR(mr.width(), 600, 4) << "the scroll indicator may keep a few points";
    EXPECT_TRUE(near(pixel(img, mr.topLeft() + QPointF(8, 6)), P::logBg(), 2));
}

TEST_F(SettingsFixture, SwitchFacesFollowTheirStoredValues)
{
    SystemSettingsView& v = make();
    SolidToggleButton* mouse = v.toggle("Enable Trackpad Control");
    SolidToggleButton* centre = v.toggle("Center cursor on App/URL launch");
    ASSERT_TRUE(mouse && centre && v.toggle("Enable Browser Control") && v.toggle("Launch at Login"));
    for (const char* t : {"Enable Trackpad Control", "Enable Browser Control", "Center cursor on App/URL launch",
                          "Launch at Login"})
        EXPECT_FALSE(v.toggle(t)->isOn()) << t << ": a first start shows every switch off";
    // The cursor switch depends on trackpad control, which is still off here.
    EXPECT_TRUE(centre->isDisabled());

    QImage img = render(v);
    // Off, a face is a faint white over the panel fill; on, it is the accent red checked further
    // down.
    EXPECT_TRUE(near(pixel(img, faceFill(*mouse)), blend(P::panelBg(), Qt::white, 0.12), 3));
    clickWidget(mouse, mouse->switchRect().center());
    // Read straight after the click with no wait: the tap must store its value before it returns.
    EXPECT_TRUE(SettingsKeys::value(SettingsKeys::mouseEnabled));
    EXPECT_TRUE(mouse->isOn());
    EXPECT_FALSE(centre->isDisabled());
    img = render(v);
    EXPECT_TRUE(near(pixel(img, faceFill(*mouse)), P::accentRed(), 3));

    // The cursor switch stays in force while greyed.
    clickWidget(centre, centre->switchRect().center());
    EXPECT_TRUE(SettingsKeys::value(SettingsKeys::autoFocusEnabled));
    // Turning trackpad control off greys the cursor switch but must not clear it. Its face stays
    // on and its stored value survives, so the choice is back in force when trackpad control
    // returns.
    clickWidget(mouse, mouse->switchRect().center());
    EXPECT_FALSE(SettingsKeys::value(SettingsKeys::mouseEnabled));
    EXPECT_TRUE(centre->isDisabled());
    EXPECT_TRUE(centre->isOn());
    clickWidget(centre, centre->switchRect().center());
    EXPECT_TRUE(SettingsKeys::value(SettingsKeys::autoFocusEnabled)) << "a greyed switch ignores taps";
    img = render(v);
    EXPECT_TRUE(near(pixel(img, faceFill(*centre)), P::accentRed(), 3)) << "greyed, it keeps its colours";

    // Reopened and after a restart the stored values come back.
    clickWidget(mouse, mouse->switchRect().center());
    // make() sets up a new view, so the lookups below go through view; v, mouse and centre belong
    // to the earlier one.
    make();
    EXPECT_TRUE(view->toggle("Enable Trackpad Control")->isOn());
    // Dropping the shared store makes the next read come from the file, as after a restart.
    // Browser control was not touched, so it must still read off.
    Settings::resetShared();
    make();
    EXPECT_TRUE(view->toggle("Enable Trackpad Control")->isOn());
    EXPECT_TRUE(view->toggle("Center cursor on App/URL launch")->isOn());
    EXPECT_FALSE(view->toggle("Enable Browser Control")->isOn());
}

TEST_F(SettingsFixture, BadgesShowEachRefreshAndTheDefaultsFollow)
{
    SystemSettingsView& v = make();
    PermissionBadge* a = v.badge("Accessibility Status:");
    PermissionBadge* s = v.badge("Screen Recording Status:");
    ASSERT_TRUE(a && s && v.badge("Automation Status:") && v.badge("Status:"));
    QImage img = render(v);
    // Orange must be present and green absent, so a badge that drew both colours would fail. The
    // tolerance of 30 takes in softened edges of the drawing.
    EXPECT_TRUE(anyPixelNear(img, inView(a, &v), paint::palette::orange(), 30));
    EXPECT_FALSE(anyPixelNear(img, inView(a, &v), paint::palette::green(), 30));
    EXPECT_EQ(a->text(), "Disabled");

    probes.accessibility = true;
    probes.screenRecording = true;
    // Changing a probe does nothing to the badges by itself. They follow a refresh, whose results
    // need settle() before the view is rendered again.
    v.permissionWatch().refreshPermissions();
    settle();
    img = render(v);
    EXPECT_EQ(a->text(), "Enabled");
    EXPECT_TRUE(anyPixelNear(img, inView(a, &v), paint::palette::green(), 30));
    EXPECT_FALSE(anyPixelNear(img, inView(a, &v), paint::palette::orange(), 30));
    EXPECT_TRUE(s->isValid());
    // The automation probe was left as it was, which shows that each badge follows its own result
    // and not a common one.
    EXPECT_FALSE(v.badge("Automation Status:")->isValid());
    // A refresh also writes its results to the settings, one key for each permission, including
    // the one that is still off.
    EXPECT_TRUE(Settings::shared().value(SettingsKeys::lastAccessibility).toBool());
    EXPECT_FALSE(Settings::shared().value(SettingsKeys::lastAutomation).toBool());
    EXPECT_TRUE(Settings::shared().value(SettingsKeys::lastScreenRecording).toBool());
}

TEST_F(SettingsFixture, TheManualShowsItsHeadingsAndCodeSpans)
{
    SystemSettingsView& v = make();
    const QImage img = render(v);
    TextBlock* heading = v.manual()->blockWithText("■ Getting Started");
    ASSERT_TRUE(heading);
    EXPECT_TRUE(anyPixelNear(img, inView(heading, &v), QColor(255, 149, 0), 20));
    EXPECT_EQ(v.column(2)->scrollOffset(), 0) << "shown at its top";

    // The mode blocks in their order, notes only under CONTROL and TRACKPAD.
    const OperationManual& m = OperationManual::content();
    ASSERT_EQ(m.modes.size(), 4);
    const char* starts[] = {"① TRIGGER", "② CONTROL", "③ MONITOR", "④ TRACKPAD"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m.modes[i].title.startsWith(starts[i]));
        // Both sides are booleans: for i = 1 the right side is false, so the note must have text;
        // for i = 2 it is true, so the note must be empty.
        EXPECT_EQ(m.modes[i].note.isEmpty(), i == 0 || i == 2);
    }
    // Back-quoted names show without their quotes, in the monospaced face.
    TextBlock* visual = v.manual()->blockWithText("• Three colour channels");
    ASSERT_TRUE(visual);
    EXPECT_FALSE(visual->text().plainText().contains('`'));
    // The span has to carry both the code flag and the bare text; finding the words alone would
    // not prove that the quotes were parsed.
    bool sawRecOn = false;
    for (const paint::MarkdownSpan& s : visual->text().spans())
        sawRecOn = sawRecOn || (s.code && s.text == "REC|ON");
    EXPECT_TRUE(sawRecOn);
    EXPECT_EQ(OperationManual::style(OperationManual::Style::sectionBody).codeFont.family(),
              paint::familyFor(paint::FontDesign::Monospaced));
    // The three links, each once.
    QStringList links;
    for (TextBlock* b : v.manual()->blocks())
        for (const paint::MarkdownSpan& s : b->text().spans())
            if (!s.link.isEmpty())
                links << s.link;
    // Comparing whole lists checks the order as well as the count: a link shown twice would make
    // four entries.
    EXPECT_EQ(links, (QStringList {accessibilityPaneAddress, keyboardShortcutsPaneAddress, loginItemsPaneAddress}));
}

TEST_F(SettingsFixture, LaunchAtLoginSwitchTurnsWhenTheStateArrives)
{
    SystemSettingsView& v = make();
    SolidToggleButton* sw = v.toggle("Launch at Login");
    clickWidget(sw, sw->switchRect().center());
    // The entry file is there as soon as the click returns, while the switch and its badge turn
    // only when the new state is reported, hence the wait after it.
    EXPECT_TRUE(QFile::exists(LaunchAtLoginManager::entryPath()));
    ASSERT_TRUE(waitFor([&] { return sw->isOn() && v.badge("Status:")->isValid(); }, 3000));
    clickWidget(sw, sw->switchRect().center());
    EXPECT_FALSE(QFile::exists(LaunchAtLoginManager::entryPath()));
    ASSERT_TRUE(waitFor([&] { return !sw->isOn() && !v.badge("Status:")->isValid(); }, 3000));
}

namespace {
// XTest on a Wayland desktop that offers no remote desktop interface.
class XWaylandOnlyInput final : public InputSynth {
public:
    // Input counts as available, yet limitation() is not empty. That pair is what the badge has to
    // tell apart from full access.
    bool available() const override { return true; }
    bool postKey(uint16_t, bool, uint32_t) override { return true; }
    QPointF pointerPosition() const override { return {}; }
    bool movePointer(QPointF, bool) override { return true; }
    bool postButton(MouseButton, bool, QPointF, int) override { return true; }
    bool postScroll(int32_t, int32_t) override { return true; }
    QString limitation() const override { return "Native Wayland windows are not reached."; }
};
} // namespace

TEST_F(SettingsFixture, TheAccessibilityBadgeSaysWhenOnlyXWaylandWindowsAreReached)
{
    // Installed before make(), so that the view's first permission results already see it.
    InputSynth::setShared(std::make_unique<XWaylandOnlyInput>());
    probes.accessibility = true;
    // The wide size gives the first column 420, the narrow one its least width of 252, where the
    // longer badge text is most likely to be squeezed.
    for (QSize size : {QSize(1580, 900), QSize(700, 700)}) {
        SystemSettingsView& v = make(size);
        PermissionBadge* a = v.badge("Accessibility Status:");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), "XWayland only");
        EXPECT_EQ(a->toolTip(), "Native Wayland windows are not reached.");
        const QImage img = render(v);
        saveScreenshot(img, QString("settings-tab-xwayland-only-%1.png").arg(size.width()));
        // The permission is granted, but the badge stays orange and not green, because only part
        // of the desktop is reached.
        EXPECT_TRUE(anyPixelNear(img, inView(a, &v), paint::palette::orange(), 30));
        // The whole badge shows inside its panel.
        auto* panel = qobject_cast<QWidget*>(a->parent()->parent());
        // The panel is two levels up: the badge's parent is a row inside it.
        ASSERT_TRUE(panel);
        EXPECT_LE(inView(a, &v).right(), inView(panel, &v).right()) << size.width();
        // Ending inside the panel is not enough, as a layout could also shrink the badge; it must
        // keep at least the width its text asks for.
        EXPECT_GE(a->width(), a->sizeHint().width()) << size.width();
    }
    // The input object is shared by the whole process, so later tests must not find this one.
    InputSynth::setShared(nullptr);
}
