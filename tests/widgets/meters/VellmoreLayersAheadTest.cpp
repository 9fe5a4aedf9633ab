#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/LayersAhead.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

struct Drawn {
    QImage image;
    paint::LayerCache::Stats stats;
    int kept = 0;
};

// One face drawn from an empty cache at its first preview size, with its
// layers painted ahead on other cores or in turn.
Drawn cold(const QString& name, size_t sample, double dpr, QPointF at, bool ahead)
{
    const FaceEntry* e = FaceRegistry::shared().find(name);
    if (!e)
        return {};
    const QSizeF size = e->previewSizes.front();
    LayersAhead::setEnabled(ahead);
    paint::LayerCache cache;
    paint::SteppedClock clock;
    FaceState state(clock);
    state.setLook(name);
    FaceContext ctx(state, cache);
    QImage img(QSize(160, 160) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        e->make(e->samples[sample])->paint(p, QRectF(at, size), ctx);
    }
    LayersAhead::setEnabled(true);
    return {img, cache.stats(), cache.count()};
}

} // namespace

TEST(VellmoreLayersAhead, PaintedAheadAsInTurnWithEveryLayerPaintedOnce)
{
    paint::ensureFontsLoaded();
    const std::pair<const char*, size_t> faces[] = {
        {"meters.vellmoreVU", 0},        {"meters.vellmoreVU", 1},        {"meters.vellmoreDial", 1},
        {"meters.vellmoreDial", 2},      {"meters.vellmoreContainer", 0}, {"meters.vellmoreClock", 0},
        {"meters.vellmoreMonitor.percentage", 5},
    };
    for (const auto& [name, sample] : faces)
        for (const double dpr : {1.0, 2.0})
            // On the pixel grid and off it, as a cell may stand: the layers
            // drawn on other cores must be the very ones the paint looks up.
            for (const QPointF at : {QPointF(0, 0), QPointF(3.25, 4.5)}) {
                const std::string what = std::string(name) + "/" + std::to_string(sample) + " at "
                    + std::to_string(dpr) + " from " + std::to_string(at.x());
                const Drawn ahead = cold(QString::fromLatin1(name), sample, dpr, at, true);
                const Drawn inTurn = cold(QString::fromLatin1(name), sample, dpr, at, false);
                ASSERT_FALSE(ahead.image.isNull()) << what;
                // Qt smooths a scaled image in slices from the main thread
                // only: a pixel may round the other way.
                EXPECT_LE(paint::test::maxDifference(ahead.image, inTurn.image), 1) << what;
                int differing = 0;
                for (int y = 0; y < ahead.image.height(); ++y)
                    for (int x = 0; x < ahead.image.width(); ++x)
                        differing += ahead.image.pixel(x, y) != inTurn.image.pixel(x, y);
                EXPECT_LE(differing, 8) << what;
                EXPECT_EQ(ahead.stats.misses, inTurn.stats.misses) << what << ": a layer painted twice";
                EXPECT_EQ(ahead.kept, inTurn.kept) << what << ": the front's parts are not kept";
            }
}
