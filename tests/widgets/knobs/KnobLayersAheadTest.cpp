// Knob faces drawn cold with their static layers painted on other cores are
// the pictures painted layer after layer, and each layer is painted once.
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "support/FaceProbes.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/LayersAhead.h"
#include "widgets/knobs/KnobDrawing.h"
#include "paint/Effects.h"
#include "paint/Shapes.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace kestrune;

namespace {

struct Drawn {
    QImage image;
    // Taken from the cache's misses; as each drawing starts with an empty cache, a layer painted
    // twice shows up as a higher count.
    qint64 painted = 0;  // layers the cache had to paint
};

Drawn drawCold(const FaceEntry& e, const FaceInputs& in, double dpr, QPointF at, bool ahead)
{
    // The switch is static and so shared by the whole process; it is set back to true below, so
    // that later tests don't inherit it.
    LayersAhead::setEnabled(ahead);
    // Cache, clock and state are new for each drawing, so the second picture of a pair can't
    // borrow layers from the first.
    paint::LayerCache cache;
    // The size is in pixels, 130 points times the ratio; the 120-point face then fits at either
    // offset with some points to spare.
    QImage img(QSize(130, 130) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    paint::SteppedClock clock;
    FaceState state(clock);
    FaceContext ctx(state, cache);
    {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        e.make(in)->paint(p, QRectF(at, QSizeF(120, 120)), ctx);
    }
    LayersAhead::setEnabled(true);
    return {img, cache.stats().misses};
}

} // namespace

TEST(KnobLayersAhead, ColdFacesAreTheOnesPaintedInTurn)
{
    // Loaded before the first drawing, so both pictures of a pair have the same fonts to draw
    // with.
    paint::ensureFontsLoaded();
    const char* const faces[] = {"RotaryEncoderWidgetView", "IlluminatedEncoderWidgetView",
                                 "ClassicAudioEncoderWidgetView", "DJMixerEncoderWidgetView",
                                 "MachinedMasterKnobView", "DisplayDimmerWidgetView",
                                 "DisplayDimmerWidgetView.illuminated", "DisplayDimmerWidgetView.classic",
                                 "DisplayDimmerWidgetView.vl_blue", "ScrollEncoderWidgetView",
                                 "ScrollEncoderWidgetView.illuminated", "ScrollEncoderWidgetView.vl_black"};
    for (const char* name : faces) {
        const FaceEntry* e = FaceRegistry::shared().find(QString::fromLatin1(name));
        // The pointer is dereferenced just below, so an unknown name has to stop the test here.
        ASSERT_TRUE(e) << name;
        // The Vellmore samples only: the Brennhalt ones are the housing's.
        const size_t samples = std::min<size_t>(e->samples.size(), 6);
        // At most 12 faces, 6 samples, 2 ratios and 2 offsets: 288 pairs of drawings.
        for (size_t k = 0; k < samples; ++k)
            for (const double dpr : {1.0, 2.0})
                // On whole pixels and off them.
                for (const QPointF at : {QPointF(2, 3), QPointF(2.3, 3)}) {
                    const std::string what = std::string(name) + " sample " + std::to_string(k) + " at ratio "
                        + std::to_string(dpr) + (at.x() == 2 ? "" : " off the grid");
                    const Drawn ahead = drawCold(*e, e->samples[k], dpr, at, true);
                    const Drawn inTurn = drawCold(*e, e->samples[k], dpr, at, false);
                    // A layer painted ahead under a key the face doesn't ask for is painted again
                    // in turn. The pictures would still match, so the count is what gives it away.
                    EXPECT_EQ(ahead.painted, inTurn.painted) << what << ": a layer painted ahead under another key";
                    const test::PictureDifference d = test::pictureDifference(ahead.image, inTurn.image);
                    // A worker's rasteriser may round a stray pixel by one level the other way.
                    EXPECT_LE(d.worst, 1) << what;
                    // Bounds how many pixels may be off, so that a whole edge shifted by one level
                    // would not pass as stray rounding.
                    EXPECT_LE(d.differing, 8) << what;
                }
    }
}

TEST(KnobLayersAhead, PaintsTheLayerTheFaceFindsOnAndOffTheGrid)
{
    // Qt applies the last call first: the point (60, 60) moves to the origin, the turn happens
    // there, and it moves back.
    const QTransform halfTurn = QTransform().translate(60, 60).rotate(180).translate(-60, -60);
    const struct {
        const char* what;
        QTransform world;
        bool ahead;  // else the face paints it in turn
    } cases[] = {
        {"on whole pixels", QTransform::fromTranslate(2, 3), true},
        {"off the grid", QTransform::fromTranslate(2.3, 3.6), true},
        {"scaled, as a preview", QTransform::fromTranslate(2.3, 3).scale(0.95, 0.95), true},
        {"turned", QTransform().translate(60, 60).rotate(33).translate(-60, -60), true},
        {"under a half turn (drawn straight on)", halfTurn, false},
        {"under an uneven scale (drawn straight on)", QTransform::fromScale(0.9, 0.8), false},
    };
    // The quarter-point offset keeps the centre off whole pixels at ratios 1 and 2 even under a
    // whole-pixel translation.
    const KnobFrame f {{60.25, 60}, 100};
    // add() and drawKnobLayer() must be given the same key and frame, or the layer painted ahead
    // would not be found.
    const paint::LayerKey key(QStringLiteral("test.ring"));
    // It captures nothing and places the ring by the frame it is handed, not by f, so it can run
    // on another core and onto a painter with its own origin.
    const auto ring = [](QPainter& lp, const KnobFrame& l) {
        lp.fillPath(paint::circle(l.centre, 0.4 * l.s), QColor(200, 90, 40));
    };
    for (const auto& c : cases)
        for (const double dpr : {1.0, 1.5, 2.0}) {
            // A new cache for each transform and ratio, so a hit can come only from the layer just
            // added.
            paint::LayerCache cache;
            QImage img(QSize(130, 130) * dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            img.fill(Qt::black);
            QPainter p(&img);
            p.setRenderHints(QPainter::Antialiasing);
            p.setWorldTransform(c.world);
            // Declared after the painter and the cache it refers to, so it is destroyed before
            // them.
            KnobLayersAhead ahead(p, cache);
            EXPECT_EQ(ahead.add(f, key, ring), c.ahead) << c.what << " at ratio " << dpr;
            // The layer must be finished before the misses are read, or the count could still
            // change while the face draws.
            ahead.wait();
            const qint64 before = cache.stats().misses;
            drawKnobLayer(p, cache, f, key, ring);
            // Found, so the face paints nothing in turn; a layer drawn straight on is never cached.
            if (c.ahead) {
                EXPECT_EQ(cache.stats().misses, before) << c.what << " at ratio " << dpr;
            }
            EXPECT_EQ(cache.stats().hits > 0, c.ahead) << c.what << " at ratio " << dpr;
        }
}

namespace {

// A shadowed disc over a ring drawn first, as a knob body draws them: the
// disc through KnobGroupAhead or straight onto the painter.
QImage drawGroup(double dpr, const QTransform& turn, std::optional<QRectF> clip, double opacity, bool ahead)
{
    LayersAhead::setEnabled(ahead);
    QImage img(QSize(130, 130) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing);
        // Set before the turn, so the clip stays an upright rectangle in image points while the
        // group turns beneath it.
        if (clip)
            p.setClipRect(*clip);
        p.setTransform(turn, true);
        p.setOpacity(opacity);
        // The last rectangle is the disc's bounds: centre (65.3, 64.7) less the radius 30 gives
        // (35.3, 34.7), and the sides are 60.
        const auto disc = [](QPainter& q) {
            paint::withShadow(q, {QColor(0, 0, 0, 200), 5, {0, 5}},
                              [](QPainter& g) { g.fillPath(paint::circle({65.3, 64.7}, 30), QColor(200, 90, 40)); },
                              QRectF(35.3, 34.7, 60, 60));
        };
        // Built once clip, transform and opacity are on the painter, since work done ahead has to
        // match the state the group is finally drawn with.
        KnobGroupAhead group(p, disc);
        // Drawn between starting the group and placing it, so the disc and its shadow must blend
        // over the blue although their painting may have begun first.
        p.fillPath(paint::circle({65.3, 64.7}, 40), QColor(40, 160, 220));
        group.draw(p);
    }
    LayersAhead::setEnabled(true);
    return img;
}

} // namespace

TEST(KnobGroupAhead, LeavesThePixelsOfTheGroupPaintedInTurn)
{
    // Both turns are about the disc's centre, so the disc covers the same spot and stays inside
    // the image.
    const QTransform halfTurn = QTransform().translate(65.3, 64.7).rotate(180).translate(-65.3, -64.7);
    const QTransform turned = QTransform().translate(65.3, 64.7).rotate(33).translate(-65.3, -64.7);
    // The first clip ends at y = 83.25 while the disc reaches down to 94.7, so it cuts through the
    // disc as well as the shadow, and on a fractional edge.
    const struct {
        const char* what;
        QTransform turn;
        std::optional<QRectF> clip;
        double opacity;
    } cases[] = {
        {"plain", {}, std::nullopt, 1},
        {"clipped through the shadow", {}, QRectF(10.25, 12.5, 90.5, 70.75), 1},
        {"under a half turn, clipped", halfTurn, QRectF(0, 0, 120.5, 110), 1},
        {"turned", turned, std::nullopt, 1},
        {"through an opacity (painted in turn)", {}, std::nullopt, 0.6},
    };
    for (const auto& c : cases)
        for (const double dpr : {1.0, 1.5, 2.0}) {
            const QImage ahead = drawGroup(dpr, c.turn, c.clip, c.opacity, true);
            const QImage inTurn = drawGroup(dpr, c.turn, c.clip, c.opacity, false);
            // Equality is exact here, with none of the allowance for stray pixels that the whole
            // faces get.
            EXPECT_EQ(ahead, inTurn) << c.what << " at ratio " << dpr;
        }
}
