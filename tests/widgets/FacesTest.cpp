/*
 * Exercises the widget faces from registry lookup to finished picture on a hand-stepped clock, so
 * animation frames are reached without waiting. A face object carries the inputs of one moment,
 * while springs, needles, blinks and timers live in the FaceState and drawn layers in the
 * LayerCache. That is why a test can draw a new face object with the same state and see the old
 * movement carry on. The cell tests close the loop of paint, schedule, fire and paint again, and
 * the gallery tests read their pictures back from disk.
 */
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceGallery.h"
#include "widgets/FaceRegistry.h"
#include "widgets/kit/KitDemoFaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace kestrune;
using paint::kNoFrame;
using paint::SteppedClock;

namespace {

// The default colour passes the thresholds in ringLitAt (blue above 200, green above 150). A test
// that passes another colour cannot rely on that probe.
FaceInputs withValue(double v, QColor colour = QColor(0, 200, 255))
{
    FaceInputs in;
    in.value = v;
    in.themeColor = colour;
    return in;
}

// Draws a face as a 120 x 120 cell with the given state.
QImage draw(const WidgetFace& face, FaceState& state, paint::LayerCache& cache)
{
    // State and cache belong to the caller, so successive calls continue one animation and share
    // layers. The black ground keeps the unlit parts dark for the pixel probes.
    QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    FaceContext ctx(state, cache);
    face.paint(p, QRectF(0, 0, 120, 120), ctx);
    return img;
}

// Whether the ring is lit at a fraction of its turn, clockwise from 12 o'clock.
bool ringLitAt(const QImage& img, double fraction)
{
    // These numbers have to follow the ring's own layout. In a cell of 120 the stroke is 10.8 wide
    // and its centre line lies 60 - 5.4 - 7.2 = 47.4 from the middle, so a fraction of 0.25 gives
    // angle 0 and probes pixel (107, 60).
    const double s = 120, line = 0.09 * s, radius = 0.5 * s - line / 2 - 0.06 * s;
    const double a = (-90 + 360 * fraction) * std::numbers::pi / 180;
    const QColor c = img.pixelColor(int(60 + radius * std::cos(a)), int(60 + radius * std::sin(a)));
    return c.blue() > 200 && c.green() > 150;
}

} // namespace

TEST(FaceRegistry, KnowsTheKitFacesAndRefusesClashes)
{
    FaceRegistry& shared = FaceRegistry::shared();
    for (const char* name : {"kit.ringGauge", "kit.needleDial", "kit.neonTile", "kit.blinkClock"}) {
        const FaceEntry* e = shared.find(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->family, "kit");
        EXPECT_NE(shared.make(name, FaceInputs {}), nullptr);
    }
    EXPECT_EQ(shared.make("no.such.face", FaceInputs {}), nullptr);

    // A registry of its own keeps the made-up entries out of the shared one, which the gallery
    // test walks in full.
    FaceRegistry r;
    // Leaving out the factory gives an entry whose make is empty, the third kind of refusal after
    // a taken name and an empty one.
    auto entry = [](QString name, QString family, bool withFactory) {
        FaceEntry e;
        e.name = std::move(name);
        e.family = std::move(family);
        if (withFactory)
            e.make = [](const FaceInputs& in) { return std::make_unique<RingGaugeFace>(in); };
        return e;
    };
    EXPECT_TRUE(r.add(entry("a", "x", true)));
    EXPECT_FALSE(r.add(entry("a", "y", true))) << "names are unique";
    EXPECT_FALSE(r.add(entry("", "x", true)));
    EXPECT_FALSE(r.add(entry("b", "x", false)));
    EXPECT_TRUE(r.add(entry("c", "z", true)));
    EXPECT_EQ(r.names(), QStringList({"a", "c"}));
    // Family y came only with the refused duplicate, so a refused entry must leave no trace here
    // either.
    EXPECT_EQ(r.families(), QStringList({"x", "z"}));
}

TEST(FaceState, KeepsAnimatorsPerElementUntilTheLookChanges)
{
    SteppedClock clock;
    FaceState state(clock);
    state.setLook("kit.ringGauge");
    paint::Spring& arc = state.spring("arc", {0.5, 1.0});
    // The first follow puts a new spring at its target at once; only the later change to 0.9 sets
    // it moving and makes the state ask for frames.
    arc.follow(0.2);
    EXPECT_EQ(&state.spring("arc", {0.5, 1.0}), &arc) << "the same element finds the same spring";
    state.spring("arc", {0.5, 1.0}).follow(0.9);
    EXPECT_TRUE(state.needsFrames());
    EXPECT_EQ(state.nextFrameTime(), clock.now());
    state.blink("outline");
    // After 5 the spring sits exactly on 0.9 and wants nothing more, so the finite frame time that
    // follows can only come from the blink.
    clock.advance(5);
    EXPECT_EQ(state.spring("arc", {0.5, 1.0}).value(), 0.9);
    EXPECT_LT(state.nextFrameTime(), kNoFrame) << "an active blink still wants its flips";
    EXPECT_GT(state.nextFrameTime(), clock.now());

    // Going from no variant to a named one clears the state too: the old arc and the outline blink
    // are dropped, and with the arc made again the size is 1, not 2.
    state.setVariant("single");
    state.spring("arc", {0.5, 1.0}).follow(0.5);
    state.setVariant("single");
    EXPECT_EQ(state.size(), 1) << "the same variant keeps its animators";
    state.setVariant("per-core");
    EXPECT_EQ(state.size(), 0) << "another variant starts in place";

    state.needle("arc");  // another kind under the same element replaces it
    EXPECT_FALSE(state.needle("arc").hasValue());
    state.setLook("kit.needleDial");
    EXPECT_EQ(state.size(), 0) << "another look starts in place";
    EXPECT_EQ(state.nextFrameTime(), kNoFrame);
}

TEST(FaceState, TimersRunOnlyWhileShownOnATicker)
{
    SteppedClock clock;
    paint::Ticker ticker(clock);
    FaceState state(clock);
    state.setLook("meters.brennhaltClock");
    // Asking for a timer before a ticker is attached is allowed: it is kept idle and starts when
    // attachTicker is called.
    paint::TickTimer& timer = state.timer("timer", 0.1);
    EXPECT_FALSE(timer.isRunning()) << "no ticker: a one-off drawing runs nothing";
    state.attachTicker(&ticker);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(&state.timer("timer", 0.1), &timer);
    EXPECT_EQ(state.nextFrameTime(), kNoFrame) << "a timer asks for no frame";
    state.setShown(false);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(ticker.isScheduled());
    state.setShown(true);
    EXPECT_TRUE(timer.isRunning());
    // From here the test asks the ticker and leaves the timer reference alone, because a change of
    // look drops the elements such references point to.
    state.setLook("kit.ringGauge");
    EXPECT_FALSE(ticker.isScheduled()) << "another look ends it";

    FaceState hidden(clock);
    hidden.attachTicker(&ticker);
    hidden.setShown(false);
    EXPECT_FALSE(hidden.timer("timer", 0.1).isRunning()) << "made while hidden, it waits";
    {
        // The inner scope ends this state while the ticker lives on, which shows that the state
        // takes its timer off the ticker when destroyed.
        FaceState gone(clock);
        gone.attachTicker(&ticker);
        gone.timer("timer", 0.1);
        EXPECT_TRUE(ticker.isScheduled());
    }
    EXPECT_FALSE(ticker.isScheduled()) << "and stops with its state";
}

TEST(KitFaces, RingShowsItsValueInPlaceThenSpringsToANewOne)
{
    SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    // The face is a temporary, yet the next one with 38.5 finds its spring at rest, since the
    // position is kept in the state.
    const QImage first = draw(RingGaugeFace(withValue(38.5)), state, cache);
    EXPECT_TRUE(ringLitAt(first, 0.30));
    EXPECT_FALSE(ringLitAt(first, 0.45)) << "drawn in place at 38.5 %, no sweep from 0";
    EXPECT_EQ(RingGaugeFace(withValue(38.5)).nextFrameTime(FaceContext(state, cache)), kNoFrame);

    const RingGaugeFace full(withValue(100));
    // This draw hands the spring its new target; until a face is painted the state knows nothing
    // of the 100, so the frame time is asked for afterwards.
    draw(full, state, cache);
    EXPECT_EQ(full.nextFrameTime(FaceContext(state, cache)), clock.now());
    // A step of 0.1 catches the arc between 45 % and 95 % of the turn. Changing the spring's
    // settings may move it out of that window.
    clock.advance(0.1);
    const QImage moving = draw(full, state, cache);
    EXPECT_TRUE(ringLitAt(moving, 0.45));
    EXPECT_FALSE(ringLitAt(moving, 0.95)) << "on its way";
    clock.advance(3);
    const QImage settled = draw(full, state, cache);
    EXPECT_TRUE(ringLitAt(settled, 0.97));
    EXPECT_EQ(full.nextFrameTime(FaceContext(state, cache)), kNoFrame);

    // Not-a-number counts as empty and 150 is held at a full turn, so neither reaches the arc's
    // geometry.
    EXPECT_EQ(RingGaugeFace::fraction(std::nan("")), 0);
    EXPECT_EQ(RingGaugeFace::fraction(150), 1);
}

TEST(KitFaces, StaticLayersAreDrawnOnce)
{
    SteppedClock clock;
    paint::LayerCache cache;
    for (const char* name : {"kit.ringGauge", "kit.needleDial", "kit.neonTile"}) {
        FaceState state(clock);
        const auto face = FaceRegistry::shared().make(name, withValue(40));
        draw(*face, state, cache);
        // The count is taken after this face's first draw, because the cache is shared by the
        // three faces and earlier ones have added their own misses.
        const auto misses = cache.stats().misses;
        draw(*FaceRegistry::shared().make(name, withValue(60)), state, cache);
        EXPECT_EQ(cache.stats().misses, misses) << name << ": a new value reuses the layers";
        EXPECT_GT(cache.stats().hits, 0) << name;
    }
}

TEST(KitFaces, NeedleStandsUpAtHalfScale)
{
    SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    const QImage img = draw(NeedleDialFace(withValue(50)), state, cache);
    // A value of 50 lies midway between the end angles -50 and 50, so the needle points straight
    // up and crosses the pixel 30 above the centre.
    const QColor tip = img.pixelColor(60, 60 - 30);
    EXPECT_GT(tip.red(), 200);
    EXPECT_LT(tip.green(), 100);
    EXPECT_DOUBLE_EQ(NeedleDialFace::angleFor(0), -50);
    EXPECT_DOUBLE_EQ(NeedleDialFace::angleFor(100), 50);
}

TEST(FaceCell, AsksTheTickerOnlyWhileItsFaceMoves)
{
    SteppedClock clock;
    paint::Ticker ticker(clock);
    int repaints = 0;
    // The cell holds on to the ticker, so the ticker is declared first and outlives it. The
    // callback only counts; the test paints by itself.
    FaceCell cell([&] { ++repaints; }, ticker);
    QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
    auto paintCell = [&] {
        img.fill(Qt::black);
        QPainter p(&img);
        cell.paint(p, QRectF(0, 0, 120, 120));
    };

    cell.setFace("kit.ringGauge", withValue(20));
    paintCell();
    EXPECT_FALSE(ticker.isScheduled()) << "a still face costs no timer";
    EXPECT_FALSE(cell.lastPaintWasCopy());
    const QImage atRest = img.copy();
    paintCell();
    EXPECT_TRUE(cell.lastPaintWasCopy()) << "at rest it is drawn once";
    EXPECT_EQ(img, atRest);
    {
        QImage big(300, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&big);
        cell.paint(p, QRectF(0, 0, 150, 150));
        EXPECT_FALSE(cell.lastPaintWasCopy()) << "another size draws again";
    }

    cell.setInputs(withValue(80));
    paintCell();
    EXPECT_FALSE(cell.lastPaintWasCopy());
    EXPECT_TRUE(ticker.isScheduled());
    int frames = 0;
    // Time jumps straight to the next due frame. Firing uses up the request and the paint makes a
    // new one while the spring still moves, so the loop ends by itself; the limit of 1000 stops a
    // spring that never settles.
    while (ticker.isScheduled() && frames < 1000) {
        clock.set(ticker.scheduledTime());
        ticker.fireDue();
        paintCell();  // what the widget's update() leads to
        ++frames;
    }
    EXPECT_FALSE(ticker.isScheduled()) << "the ticker stops once the spring has settled";
    EXPECT_GT(frames, 20);
    EXPECT_LT(frames, 200);
    // One callback for each fired frame. The count began before setFace and setInputs, so it also
    // shows that neither of them calls back.
    EXPECT_EQ(repaints, frames);

    cell.setFace("kit.neonTile", FaceInputs {});
    paintCell();
    EXPECT_NEAR(ticker.scheduledTime() - clock.now(), paint::kNeonBlinkInterval, 1e-6) << "the next blink";
    cell.setVisible(false);
    EXPECT_FALSE(ticker.isScheduled()) << "a hidden cell asks for nothing";
}

TEST(FaceGallery, WritesEveryFaceAndOneSheetPerFamily)
{
    const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR) + "/gallery";
    // Only this folder's own pictures: other programs' galleries live in subfolders.
    for (const QString& stale : QDir(dir).entryList({"*.png"}, QDir::Files))
        QFile::remove(dir + "/" + stale);
    // The old pictures have to be gone by now, or one left from an earlier run could be loaded
    // below in place of a picture that was not written.
    const QStringList files = renderFaceGallery(FaceRegistry::shared(), dir);
    for (const FaceEntry* e : FaceRegistry::shared().entries())
        EXPECT_TRUE(files.contains(dir + "/" + e->name + ".png")) << e->name.toStdString();
    for (const QString& family : FaceRegistry::shared().families())
        EXPECT_TRUE(files.contains(dir + "/sheet_" + family + ".png")) << family.toStdString();
    for (const QString& f : files) {
        const QImage img(f);
        EXPECT_FALSE(img.isNull()) << f.toStdString();
        EXPECT_GT(img.width(), 200) << f.toStdString();
    }
    // A face cell of the sheet is not just background.
    const QImage ring = renderFace(FaceRegistry::shared(), "kit.ringGauge", withValue(50), {143.5, 143.5}, 2.0);
    // 143.5 points at ratio 2 make exactly 287 pixels. The loops below would mean little on an
    // empty image, hence the assertion.
    ASSERT_EQ(ring.size(), QSize(287, 287));
    // Every fourth pixel both ways gives 72 x 72 = 5184 samples, of which more than 100 must have
    // some alpha.
    int lit = 0;
    for (int y = 0; y < ring.height(); y += 4)
        for (int x = 0; x < ring.width(); x += 4)
            lit += qAlpha(ring.pixel(x, y)) > 0;
    EXPECT_GT(lit, 100);
}
