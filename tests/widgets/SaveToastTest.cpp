// The save toast: what a notice shows, its beat on an injected clock, a
// notice restarting it, and its drawn card.
#include "core/SaveToastCenter.h"
#include "paint/Ticker.h"
#include "support/ViewProbe.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceRegistry.h"
#include "widgets/SaveToastOverlay.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <ostream>

// googletest finds this printer through the argument's own namespace. QString lives in the global
// one, so the function must stand there too and not in the unnamed namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kestrune;
using namespace kestrune::test;
using paint::SteppedClock;

namespace {

// The order of the members matters. The overlay is built last, from the column, center and ticker
// before it, and so is destroyed first. That way it leaves its parent column before the column's
// destructor would delete it as a child, which a member must not be.
struct Toast {
    SteppedClock clock;
    paint::Ticker ticker {clock};
    SaveToastCenter center;
    QWidget column;
    SaveToastOverlay overlay {&column, center, ticker};
    // No layout places the overlay, so it gets its size by hand, the same 374 by 600 that drawn()
    // uses.
    Toast() { overlay.setGeometry(0, 0, 374, 600); }
    // Moves the clock on and serves the frames that came due.
    void at(double seconds, double start)
    {
        // Sets an absolute time counted from start, so successive calls do not add up: at(0.2, t0)
        // and then at(0.4, t0) ends 0.4 s after t0.
        clock.set(start + seconds);
        // Moving the clock alone does nothing to the toast; due frames run when the ticker is told
        // to fire them.
        ticker.fireDue();
    }
};

// Paints a look directly, without overlay or clock. The dark fill stands for the column
// underneath, and the backdrop check blends from this same colour.
QImage drawn(const SaveToastLook& look)
{
    QImage img(374, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(18, 18, 24));
    QPainter p(&img);
    SaveToastLook::paint(p, img.rect(), look);
    return img;
}

} // namespace

TEST(SaveToast, NoticesSetAllThreeTextsAfresh)
{
    Toast t;
    // A notice without details gets the default title and icon. The texts are read straight after
    // post(), with no tick between, so they must be set during the call.
    t.center.post();
    EXPECT_EQ(t.overlay.toastTitle(), "ASSIGN SAVED");
    EXPECT_EQ(t.overlay.toastIcon(), "arrow.down.circle.fill");
    EXPECT_EQ(t.overlay.toastSubtitle(), "");

    t.center.post(QVariantMap {{"title", "WORKSPACE CAPTURED"}, {"icon", "camera.viewfinder"},
                               {"subtitle", "6 Windows Stored"}});
    EXPECT_EQ(t.overlay.toastTitle(), "WORKSPACE CAPTURED");
    EXPECT_EQ(t.overlay.toastSubtitle(), "6 Windows Stored");

    // A title that is no text counts as absent; the rest is still read.
    t.center.post(QVariantMap {{"title", 42}, {"icon", "trash"}});
    EXPECT_EQ(t.overlay.toastTitle(), "ASSIGN SAVED");
    EXPECT_EQ(t.overlay.toastIcon(), "trash");
    EXPECT_EQ(t.overlay.toastSubtitle(), "") << "the last notice's subtitle goes";
}

TEST(SaveToast, PulsesThreeTimesThenLeavesAndANoticeRestartsIt)
{
    Toast t;
    // Times are measured from the clock's present value, so the test does not depend on where a
    // stepped clock starts.
    const double t0 = t.clock.now();
    t.center.post();
    // The first entry is the state right after the notice, before a tick; the loop adds the states
    // at 0.2, 0.4 and 0.6 s.
    QList<bool> pulse {t.overlay.saveToastPulse()};
    for (double s : {0.2, 0.4, 0.6}) {
        t.at(s, t0);
        pulse << t.overlay.saveToastPulse();
        // The third tick, at 0.6 s, switches the pulse on and ends the showing in the same step.
        EXPECT_EQ(t.overlay.showSaveToast(), s < 0.6) << s;
    }
    EXPECT_EQ(pulse, (QList<bool> {false, true, false, true}));
    // The toast is still painted after showSaveToast() has gone false: it is there at 0.8 s and
    // gone by 0.9 s.
    t.at(0.8, t0);
    EXPECT_TRUE(t.overlay.isDrawn()) << "on its way out";
    t.at(0.9, t0);
    EXPECT_FALSE(t.overlay.isDrawn());
    EXPECT_TRUE(t.overlay.saveToastPulse()) << "kept until the next notice";

    // A second notice 0.4 s into a showing.
    const double t1 = t.clock.now();
    t.center.post();
    // Stops two ticks into the showing, with the pulse off and a tick still to come.
    t.at(0.4, t1);
    t.center.post(QVariantMap {{"title", "WORKSPACE CLEARED"}});
    // This is t1 + 0.4, so the first notice would have ended at t2 + 0.2. Still showing at t2 +
    // 0.55 proves that its count was dropped.
    const double t2 = t.clock.now();
    EXPECT_FALSE(t.overlay.saveToastPulse());
    EXPECT_EQ(t.overlay.tickCounter(), 0);
    EXPECT_EQ(t.overlay.toastTitle(), "WORKSPACE CLEARED");
    t.at(0.55, t2);
    EXPECT_TRUE(t.overlay.showSaveToast()) << "0.6 s after the second notice, not the first";
    t.at(0.6, t2);
    EXPECT_FALSE(t.overlay.showSaveToast());
    t.at(0.9, t2);
    EXPECT_FALSE(t.overlay.isDrawn());
    EXPECT_EQ(t.ticker.scheduledTime(), paint::kNoFrame) << "no timer left running";
}

TEST(SaveToast, CardOutlineFollowsThePulse)
{
    const QRectF area(0, 0, 374, 600);
    // A pulse of 1 is the lit state; the look left at its defaults is the dim one.
    SaveToastLook on;
    on.pulse = 1;
    SaveToastLook off;
    const QRectF card = SaveToastLook::cardRect(area, on);
    EXPECT_EQ(card.center(), area.center());
    // The outline's middle, 4 points wide, on the card's edge scaled about its centre.
    auto edge = [&](double scale) { return QPointF(card.center().x(), card.center().y() - card.height() / 2 * scale); };
    // At the lit scale of 1.02 a card 200 points high has its top edge 102 points above the
    // centre, at the dim 0.98 only 98. cardRect gives the unscaled card, so the scale is applied
    // in the lambda.
    const QColor green = SaveToastOverlay::neonGreen();
    const QColor lit = pixel(drawn(on), edge(1.02));
    EXPECT_TRUE(near(lit, green, 12)) << lit.name().toStdString();
    const QColor dim = pixel(drawn(off), edge(0.98));
    // Bounds on both sides: the dim outline must be clearly weaker than the lit one and still be
    // visible.
    EXPECT_LT(dim.green(), 130);
    EXPECT_GT(dim.green(), 60);
    EXPECT_LT(dim.red(), 30);
    // The backdrop darkens the column; the card is darker still.
    EXPECT_TRUE(near(pixel(drawn(on), {10, 10}), blend(QColor(18, 18, 24), Qt::black, 0.4), 2));
    EXPECT_TRUE(near(pixel(drawn(off), {card.left() + 10, card.center().y()}), QColor(1, 1, 2), 3));

    // A subtitle adds a row; an empty one none.
    SaveToastLook withSub = on;
    withSub.subtitle = "Layout Data Removed";
    EXPECT_GT(SaveToastLook::cardRect(area, withSub).height(), card.height() + 16);
    withSub.subtitle = "";
    EXPECT_EQ(SaveToastLook::cardRect(area, withSub), card);
    saveScreenshot(drawn(on), "save-toast.png");
}

TEST(SaveToast, TakesNoClicks)
{
    Toast t;
    // Owned by the column as its child. It is created after the overlay and would therefore be
    // stacked above it.
    QWidget* beneath = new QWidget(&t.column);
    beneath->setGeometry(0, 0, 374, 600);
    // Without this the sibling would be on top anyway, and the test would pass even if the overlay
    // took clicks.
    t.overlay.raise();
    t.center.post();
    // The point is the middle of the column, where the card is drawn.
    EXPECT_EQ(t.column.childAt(187, 300), beneath);
}

TEST(SaveToast, TheGalleryFaceIsTheLookBlendedOverItsColour)
{
    // The face fills its backdrop already dimmed instead of blending it;
    // that must be the very picture of the look drawn over the face's
    // colour, at either ratio.
    paint::ensureFontsLoaded();
    const FaceEntry* entry = FaceRegistry::shared().find(QStringLiteral("editor.saveToast"));
    ASSERT_NE(entry, nullptr);
    const QSizeF size = entry->previewSizes.front();
    const FaceInputs in = entry->samples.at(2);
    // Two ratios, since rounding of blended colours and edges may differ between them.
    for (const double ratio : {1.0, 2.0}) {
        // The image is sized in pixels but painted in points: 100 points take 200 pixels at ratio
        // 2. The black ground would show wherever a painter left something uncovered.
        auto canvas = [&] {
            QImage img(int(size.width() * ratio), int(size.height() * ratio), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(ratio);
            img.fill(Qt::black);
            return img;
        };
        QImage face = canvas(), look = canvas();
        {
            // The face gets a clock that stands still, so nothing in it can move on while it is
            // painted.
            SteppedClock clock;
            FaceState state(clock);
            state.setLook(entry->name);
            paint::LayerCache cache;
            FaceContext ctx(state, cache);
            QPainter p(&face);
            // Both painters need the same hints, or the edges would differ and the exact
            // comparison fail.
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            entry->make(in)->paint(p, QRectF(QPointF(0, 0), size), ctx);
        }
        {
            // Each painter lives in a block of its own, so it has finished with its image before
            // the two are compared.
            QPainter p(&look);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            p.fillRect(QRectF(QPointF(0, 0), size), QColor(18, 18, 24));
            SaveToastLook l;
            // Shows how the face reads the general inputs: label is the title, format the icon,
            // text the subtitle and value the pulse.
            l.title = in.label;
            l.icon = in.format;
            l.subtitle = in.text;
            l.pulse = in.value;
            SaveToastLook::paint(p, QRectF(QPointF(0, 0), size), l);
        }
        EXPECT_EQ(face, look) << ratio;
        // A pixel in the corner, well away from the card. It guards against both pictures being
        // equally undimmed.
        EXPECT_NE(face.pixel(2, 2), qRgb(18, 18, 24)) << "dimmed";
    }
}
