// The knob host fed Qt's own mouse events on the offscreen platform: what
// starts, steps and ends a drag, and what it shows meanwhile.
#include "support/Wait.h"
#include "widgets/PreviewViews.h"
#include "LiveKnob.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace kestrune;
using kestrune::test::LiveKnob;
using kestrune::test::send;

namespace {

// The point at degrees clockwise from 3 o'clock, 40 points from (150, 50).
QPointF around(double degrees)
{
    // Unlike pointAt() in the drag test, the quarter turns are not exact here, so computed values
    // are compared with a tolerance.
    const double a = degrees * std::numbers::pi / 180;
    return QPointF(150 + 40 * std::cos(a), 50 + 40 * std::sin(a));
}

QImage shot(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; the fill makes two shots comparable and keeps
    // unpainted spots from reading as lit.
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

// Whether the rotary knob's level arc is lit at degrees from 12 o'clock.
bool arcLitAt(const QImage& img, double degrees)
{
    // Measured from 12 o'clock, not from 3 o'clock as in around(): x takes the sine and y the
    // negative cosine, so 90 samples (190, 50).
    const double a = degrees * std::numbers::pi / 180;
    const QColor c = img.pixelColor(int(150 + 40 * std::sin(a)), int(50 - 40 * std::cos(a)));
    // Lit means plenty of red and little blue, so the black fill and greys both read as unlit.
    return c.red() > 140 && c.blue() < 60;
}


} // namespace

TEST(KnobHost, APressAnywhereStartsTheDragAndTheReleaseEndsIt)
{
    LiveKnob knob(views::RotaryEncoderWidget, 40);
    // The corner is at about 198 degrees, so the move to 200 is a step of some 2 degrees, worth
    // about 0.085, and counts as the first of the two changes.
    send(*knob.host, QEvent::MouseButtonPress, {2, 2});  // a corner, far off the knob
    EXPECT_TRUE(knob.host->drag().isDragging()) << "the press is the first change";
    send(*knob.host, QEvent::MouseMove, around(200));
    send(*knob.host, QEvent::MouseMove, around(290));
    ASSERT_EQ(knob.changes.size(), 2u);
    EXPECT_EQ(knob.value, 40) << "the tracking knob writes at the end only";
    // If this pair counted, the press would restart the drag at 10 degrees and the release would
    // end it and write the value early.
    send(*knob.host, QEvent::MouseButtonPress, around(10), Qt::RightButton);
    send(*knob.host, QEvent::MouseButtonRelease, around(10), Qt::RightButton);
    EXPECT_TRUE(knob.host->drag().isDragging()) << "other buttons do nothing";
    send(*knob.host, QEvent::MouseButtonRelease, around(290));
    EXPECT_FALSE(knob.host->drag().isDragging());
    EXPECT_DOUBLE_EQ(knob.value, knob.changes.back());

    // The second press of a double click drags like any press.
    const double before = knob.value;
    // Qt sends this event in place of the second press, so a host that handled MouseButtonPress
    // alone would miss the drag.
    send(*knob.host, QEvent::MouseButtonDblClick, around(0));
    send(*knob.host, QEvent::MouseMove, around(90));
    send(*knob.host, QEvent::MouseButtonRelease, around(90));
    EXPECT_NEAR(knob.value, before + 3.75, 1e-9);
}

TEST(KnobHost, ALostReleaseEndsTheDragWhereItWas)
{
    struct Loss {
        const char* what;
        std::function<void(KnobHost&)> happen;
    };
    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack.
    const std::vector<Loss> losses = {
        {"grab lost", [](KnobHost& h) {
             QEvent e(QEvent::UngrabMouse);
             QCoreApplication::sendEvent(&h, &e);
         }},
        {"window deactivated", [](KnobHost& h) {
             QEvent e(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&h, &e);
         }},
        {"hidden", [](KnobHost& h) { h.hide(); }},
        {"disabled", [](KnobHost& h) { h.setEnabled(false); }},
        {"made a preview", [](KnobHost& h) { h.setPreview(true); }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        LiveKnob knob(views::RotaryEncoderWidget, 40);
        // Hiding a widget that is not visible sends no hide event, so the "hidden" case needs it
        // shown first.
        knob.host->show();
        send(*knob.host, QEvent::MouseButtonPress, around(0));
        send(*knob.host, QEvent::MouseMove, around(90));
        loss.happen(*knob.host);
        EXPECT_FALSE(knob.host->drag().isDragging());
        EXPECT_NEAR(knob.value, 43.75, 1e-9) << "the end handler wrote the value onChange had reported";
        // The end writes the value but must not report it again: the one change is the step from 0
        // to 90 degrees.
        EXPECT_EQ(knob.changes.size(), 1u);

        // The next drag starts afresh, with no step from the stale angle.
        knob.host->setPreview(false);
        // Undoes whichever loss happened, since a disabled or preview knob would not take the next
        // press; for the other losses these calls change nothing.
        knob.host->setEnabled(true);
        knob.host->show();
        // The lost drag stopped at 90, so a step from that stale angle would be a half turn: it
        // would add a second change and move the value by 7.5.
        send(*knob.host, QEvent::MouseButtonPress, around(270));
        send(*knob.host, QEvent::MouseButtonRelease, around(270));
        EXPECT_EQ(knob.changes.size(), 1u);
        EXPECT_NEAR(knob.value, 43.75, 1e-9);
    }
}

TEST(KnobHost, ShowsTheDragsValueAndTheBindingAfterIt)
{
    // The editor's binding: reads 70, drops writes.
    KnobHost host(views::RotaryEncoderWidget, {},
                  std::make_unique<KnobTrackingDrag>(KnobBinding::constant(70)));
    // around() and arcLitAt() assume the centre (150, 50), which holds at this size only.
    host.resize(300, 100);
    // At 70 the arc ends somewhere between these two angles, so the pair tells 70 from the 85
    // reached below.
    EXPECT_TRUE(arcLitAt(shot(host), 250));
    EXPECT_FALSE(arcLitAt(shot(host), 280));
    send(host, QEvent::MouseButtonPress, around(0));
    // 24 moves of 15 degrees add 0.625 each, one turn in all; fmod brings the last one, 360, back
    // to 0.
    for (double a = 15; a <= 360; a += 15)
        send(host, QEvent::MouseMove, around(std::fmod(a, 360)));
    ASSERT_NEAR(host.drag().shownValue(), 85, 1e-9);
    EXPECT_TRUE(arcLitAt(shot(host), 300)) << "while dragging it shows its own 85";
    send(host, QEvent::MouseButtonRelease, around(0));
    EXPECT_FALSE(arcLitAt(shot(host), 280)) << "then the binding's 70 again, at once";

    // The write-through knob over the same binding never moves.
    KnobHost through(views::ClassicAudioEncoderWidget, {},
                     std::make_unique<KnobWriteThroughDrag>(KnobBinding::constant(70)));
    through.resize(300, 100);
    // Taken before the press, so the comparison also shows that being pressed leaves the picture
    // alone.
    const QImage still = shot(through);
    send(through, QEvent::MouseButtonPress, around(0));
    // This tries to write 73.75, which the constant binding drops; the knob shows the binding, so
    // it stays at 70.
    send(through, QEvent::MouseMove, around(90));
    EXPECT_EQ(shot(through), still);
    send(through, QEvent::MouseButtonRelease, around(90));
}

TEST(KnobHost, AMinimumDistanceAndADoubleTapForTheKnobsThatWantThem)
{
    LiveKnob knob(views::RotaryEncoderWidget, 40);
    knob.host->setMinimumDragDistance(3);
    int taps = 0;
    knob.host->setDoubleTapHandler([&] { ++taps; });

    send(*knob.host, QEvent::MouseButtonPress, around(0));
    EXPECT_FALSE(knob.host->drag().isDragging()) << "a press alone is no drag yet";
    send(*knob.host, QEvent::MouseMove, around(0) + QPointF(0, 2));
    EXPECT_FALSE(knob.host->drag().isDragging());
    // The distance is taken from the press, not from the last move: 3.5 points is enough, though
    // this move itself is just 1.5.
    send(*knob.host, QEvent::MouseMove, around(0) + QPointF(0, 3.5));
    EXPECT_TRUE(knob.host->drag().isDragging()) << "3 points away it begins, there";
    send(*knob.host, QEvent::MouseButtonRelease, around(0));
    EXPECT_EQ(taps, 0);

    // A click, a double click released where it went down: one tap and no drag.
    const std::vector<double> changesBefore = knob.changes;
    const double valueBefore = knob.value;
    // With a minimum distance set, a plain click starts no drag, so its release has no end to
    // report and no value to write.
    send(*knob.host, QEvent::MouseButtonPress, around(45));
    send(*knob.host, QEvent::MouseButtonRelease, around(45));
    send(*knob.host, QEvent::MouseButtonDblClick, around(45));
    // One point off is still under the minimum distance of 3, so it counts as released in place.
    send(*knob.host, QEvent::MouseButtonRelease, around(45) + QPointF(1, 0));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(knob.changes, changesBefore);
    EXPECT_EQ(knob.value, valueBefore) << "no drag began, so nothing was written";

    // A double click that turns the knob is a drag, not a tap.
    send(*knob.host, QEvent::MouseButtonDblClick, around(45));
    // This is some 57 points from the press, so the drag starts here and the quarter turn from 45
    // to 135 is not counted; counting it would give 7.5 instead of 3.75.
    send(*knob.host, QEvent::MouseMove, around(135));
    send(*knob.host, QEvent::MouseMove, around(225));
    send(*knob.host, QEvent::MouseButtonRelease, around(225));
    EXPECT_EQ(taps, 1);
    EXPECT_NEAR(knob.value, valueBefore + 3.75, 1e-9) << "the drag began at 135 degrees";

    // Also when it ends back near where it went down.
    send(*knob.host, QEvent::MouseButtonDblClick, around(45));
    // Four points out starts the drag, yet the release is one point from the press. Judging by the
    // release position alone would call this a tap, so the host has to remember that a drag began.
    send(*knob.host, QEvent::MouseMove, around(45) + QPointF(4, 0));
    send(*knob.host, QEvent::MouseButtonRelease, around(45) + QPointF(1, 0));
    EXPECT_EQ(taps, 1) << "a drag began 3 points out";
}

TEST(KnobHost, APreviewTakesNoPointerAndNoFocus)
{
    LiveKnob knob(views::DJMixerEncoderWidget, 70);
    EXPECT_EQ(knob.host->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(knob.host->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The attribute makes Qt hand mouse events to whatever lies beneath; it must be cleared again
    // when the preview ends, or the knob would stay dead to the pointer.
    knob.host->setPreview(true);
    EXPECT_TRUE(knob.host->isPreview());
    EXPECT_TRUE(knob.host->testAttribute(Qt::WA_TransparentForMouseEvents));
    knob.host->setPreview(false);
    EXPECT_FALSE(knob.host->testAttribute(Qt::WA_TransparentForMouseEvents));
}
