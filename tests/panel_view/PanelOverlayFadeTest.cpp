// The overlay's views fading in and out with the animation of their flag's
// change, drawn offscreen on a stepped clock: the opacity at the start,
// middle and end of each fade, a leaving view that answers nothing, a flag
// raised again while its old view leaves.
#include "PanelViewSupport.h"

#include "paint/Animation.h"
#include "paint/Ticker.h"
#include "widgets/controls/HitRegion.h"

#include <QKeyEvent>

namespace kestrune::test {
namespace {

// Measures the overlay's fades by the colour of a single pixel. A red drawer is registered for the
// Monitor flag, and the pixel under it is read once with nothing open; from that the expected
// colour at a given opacity can be computed. Raising or lowering the flag starts a fade, and
// step() moves the clock and fires the ticker, so a test stops at exact moments. The drawer also
// counts what reaches it, which shows whether a view that is arriving or leaving still takes
// input.
const QRect drawerRect(0, 300, 400, 200);
// The centre of drawerRect, which spans x 0 to 400 and y 300 to 500.
const QPointF probe(200, 400);

// A solid picker that counts what reaches it.
class CountingDrawer : public QWidget {
public:
    explicit CountingDrawer(QWidget* layer)
        : QWidget(layer)
    {
        setGeometry(drawerRect);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The first two count events delivered to the widget, the last counts the model's
    // drawersChanged signals.
    int presses = 0, keys = 0, heard = 0;

protected:
    // A solid fill lets the probed pixel give the opacity directly.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

void sendKey(QWidget* w, int key)
{
    if (!w)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}
// A key where the window sends it: to the widget with the keyboard.
void typeKey(int key) { sendKey(QApplication::focusWidget(), key); }

class PanelFade : public PanelViewTest {
protected:
    void activate()
    {
        panel->activateWindow();
        ASSERT_TRUE(waitFor([&] { return panel->isActiveWindow(); }, 3000));
    }
    void SetUp() override
    {
        // Called anew for each opening. The list keeps QPointers, so a test can tell the old
        // drawer from the new and see when one has been deleted.
        parts.addDrawer(PanelDrawer::Monitor, [this](PanelPartContext& context, QWidget* layer) {
            auto* d = new CountingDrawer(layer);
            // The drawer is the connection's context object, so the connection ends with it at the
            // latest.
            QObject::connect(&context.model, &ButtonAssignPanelModel::drawersChanged, d, [d] { ++d->heard; });
            made.push_back(d);
            return made.back().data();
        });
        select(store.buttons()[0]);
        makePanel();
        overlay()->useTicker(ticker);
        panel->show();
        // Read while nothing is open, as the background that shown() blends over.
        base = pixel(draw(), probe);
    }
    PanelOverlayLayer* overlay() const { return panel->overlay(); }
    void step(double seconds)
    {
        clock.advance(seconds);
        ticker.fireDue();
    }
    // What the probe shows with drawer and mask at opacity o.
    QColor shown(double o) const { return blend(blend(base, Qt::black, 0.7 * o), Qt::red, o); }
    // The mask's black at 0.7 * o is laid over the base first, then the drawer's red at o. On a
    // white base with o = 0.5 that is 255 * 0.65 = 166, then half red: about (210, 83, 83).
    void expectShown(double o, const char* when)
    {
        const QColor seen = pixel(draw(), probe);
        EXPECT_TRUE(near(seen, shown(o), 4)) << when << ": " << seen.name().toStdString() << " for "
                                             << shown(o).name().toStdString();
    }

    // The clock precedes the ticker because the ticker is constructed from it.
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    QList<QPointer<CountingDrawer>> made;
    QColor base;
};

// The fade in takes 0.1 s and the fade out 0.15 s, so steps of 0.05 and 0.075 land half way, where
// the curve's value differs from a straight line's.
TEST_F(PanelFade, AnEaseInOpeningAndAnEaseOutClosingFadeDrawerAndMask)
{
    model.setDrawerOpen(PanelDrawer::Monitor, true, FlagAnimation::EaseIn);
    expectShown(0, "opening");
    step(0.05);
    expectShown(paint::curveProgress(paint::Curve::EaseIn, 0.5), "half way in");
    step(0.05);
    expectShown(1, "in");
    EXPECT_FALSE(ticker.isScheduled()) << "nothing runs at rest";

    emit overlay()->dimmingMask()->clicked();
    // The flag falls and the drawer is no longer looked up at once; only the picture stays behind
    // for the length of the fade.
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Monitor));
    EXPECT_EQ(overlay()->drawerView(PanelDrawer::Monitor), nullptr);
    ASSERT_EQ(overlay()->leavingViews().size(), 2);
    EXPECT_EQ(overlay()->leavingViews()[1], made[0]) << "the drawer above its mask";
    expectShown(1, "closing");
    step(0.075);
    expectShown(1 - paint::curveProgress(paint::Curve::EaseOut, 0.5), "half way out");
    step(0.075);
    expectShown(0, "out");
    // Deferred deletions wait for their event, so it is delivered by hand before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made[0].isNull()) << "dropped once faded";
    EXPECT_TRUE(overlay()->leavingViews().isEmpty());
}

// Without an animation argument the end state has to show with no step of the clock in between.
TEST_F(PanelFade, ChangesWithoutAnimationShowAndDropAtOnce)
{
    model.setDrawerOpen(PanelDrawer::Monitor, true);
    expectShown(1, "opened");
    model.setDrawerOpen(PanelDrawer::Monitor, false);
    expectShown(0, "closed");
    EXPECT_TRUE(overlay()->leavingViews().isEmpty());
}

TEST_F(PanelFade, ALeavingDrawerTakesNoClickKeyOrFocusAndHearsNoMore)
{
    activate();
    model.setDrawerOpen(PanelDrawer::Monitor, true, FlagAnimation::EaseIn);
    CountingDrawer* drawer = made[0];
    drawer->setFocus();
    // No step was taken, so the drawer is still fully transparent and must answer all the same.
    click(*panel, probe);
    typeKey(Qt::Key_A);
    ASSERT_EQ(drawer->presses, 1) << "an arriving drawer answers";
    ASSERT_EQ(drawer->keys, 1);

    model.setDrawerOpen(PanelDrawer::Monitor, false, FlagAnimation::EaseOut);
    EXPECT_FALSE(drawer->hasFocus());
    click(*panel, probe);
    typeKey(Qt::Key_A);
    // Sent straight to the drawer, past the focus and the hit test, as is the mouse press below:
    // the leaving view itself has to refuse them.
    sendKey(drawer, Qt::Key_B);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(drawer, &press);
    drawer->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(drawer->hasFocus()) << "focus given in code goes back";
    EXPECT_EQ(drawer->presses, 1);
    EXPECT_EQ(drawer->keys, 1);
    // Taken after closing, since that change may itself have been heard.
    const int heard = drawer->heard;
    model.setShowClearConfirm(true);
    EXPECT_EQ(drawer->heard, heard) << "it no longer follows the panel";
    // childAt() names the widget a click would go to, which may be neither the drawer nor one of
    // its children.
    QWidget* under = panel->childAt(probe.toPoint());
    EXPECT_TRUE(under != drawer && !drawer->isAncestorOf(under)) << "clicks pass through to the panel";
}

TEST_F(PanelFade, AFlagRaisedAgainWhileItsViewLeavesGetsANewView)
{
    model.setDrawerOpen(PanelDrawer::Monitor, true);
    emit overlay()->dimmingMask()->clicked();
    // Half way through the 0.15 s fade out, so the old view is still there when the flag rises
    // again.
    step(0.075);
    model.setDrawerOpen(PanelDrawer::Monitor, true, FlagAnimation::EaseIn);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(overlay()->drawerView(PanelDrawer::Monitor), made[1]);
    EXPECT_TRUE(overlay()->leavingViews().contains(made[0].data()));
    EXPECT_NE(overlay()->dimmingMask(), nullptr);
    click(*panel, probe);
    EXPECT_EQ(made[0]->presses, 0);
    EXPECT_EQ(made[1]->presses, 1) << "the new view takes the click";

    // Completes the new view's 0.1 s fade in, and takes the old view to 0.175 s, past its 0.15 s.
    step(0.1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made[0].isNull());
    expectShown(1, "the new view in");

}

} // namespace
} // namespace kestrune::test
