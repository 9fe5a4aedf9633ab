// The brand views paint independent parts of a cold picture on other
// cores: what they lay on must be the picture painting it all in turn.
#include "paint/Effects.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "support/FaceProbes.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/brand/PaintInParts.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace kestrune;
using namespace kestrune::paint;

namespace {

QImage canvasOf(QSize size, double dpr)
{
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

// Painted with painting ahead on or off, which is put back after.
QImage withAhead(bool ahead, const std::function<QImage()>& draw)
{
    LayersAhead::setEnabled(ahead);
    QImage img = draw();
    LayersAhead::setEnabled(true);
    return img;
}

} // namespace

// Parts that are one layer laid on (a shadow with its content) or that
// touch no pixel of those before them come out as painted straight, at a
// fraction of a pixel and a scale too.
TEST(BrandParts, PartsLaidOnAreThePicturePaintedStraight)
{
    const QSizeF size(60, 40);
    const std::vector<std::function<void(QPainter&)>> parts {
        [](QPainter& q) { q.fillPath(continuousRoundedRect(QRectF(4, 4, 30, 20), 3), withOpacity(Qt::red, 0.6)); },
        [](QPainter& q) { q.fillRect(QRectF(40.3, 6.7, 14, 12), withOpacity(Qt::green, 0.5)); },
        [](QPainter& q) {
            withShadow(q, {withOpacity(Qt::black, 0.8), 1.5, {1, 1}}, [](QPainter& g) {
                g.fillPath(circle(QPointF(30, 22), 10), withOpacity(Qt::blue, 0.7));
            }, QRectF(18, 10, 24, 24));
        },
    };
    for (const double dpr : {1.0, 1.5, 2.0})
        for (const QTransform& world : {QTransform(), QTransform::fromTranslate(3.3, 1.7).scale(0.95, 0.95)}) {
            const std::string what = "at " + std::to_string(dpr) + (world.isIdentity() ? "" : " moved and scaled");
            auto draw = [&](bool inParts) {
                QImage img = canvasOf(QSize(64, 44), dpr);
                QPainter p(&img);
                p.setRenderHints(QPainter::Antialiasing);
                p.setWorldTransform(world);
                if (inParts)
                    paintInParts(p, size, false, parts);
                else
                    for (const auto& part : parts) {
                        p.save();
                        part(p);
                        p.restore();
                    }
                return img;
            };
            const QImage straight = draw(false);
            const test::PictureDifference inTurn = test::pictureDifference(straight, withAhead(false, [&] { return draw(true); }));
            EXPECT_EQ(inTurn.worst, 0) << what;
            // A worker's rasteriser may round a stray pixel by one level the other way.
            const test::PictureDifference ahead = test::pictureDifference(straight, withAhead(true, [&] { return draw(true); }));
            EXPECT_LE(ahead.worst, 1) << what;
            EXPECT_LE(ahead.differing, 8) << what;
        }
}

// hasAlignedLayer keys a layer the way drawAlignedCachedLayer keeps it: a
// miss would paint every warm line ahead again, a false hit would leave a
// cold one to this core.
TEST(BrandParts, AlignedLayerIsFoundUnderTheTransformItWasDrawnWith)
{
    const LayerKey key(QStringLiteral("test.aligned"));
    const QRectF rect(2.25, 3.6, 20, 10);
    for (const double dpr : {1.0, 1.5, 2.0}) {
        LayerCache cache;
        QImage img = canvasOf(QSize(40, 30), dpr);
        QPainter p(&img);
        p.translate(0.3, 0.45);
        p.scale(0.95, 0.95);
        EXPECT_FALSE(hasAlignedLayer(p, key, rect, cache)) << dpr;
        drawAlignedCachedLayer(p, key, rect, [](QPainter& q) { q.fillRect(QRectF(0, 0, 5, 5), Qt::white); }, cache);
        EXPECT_TRUE(hasAlignedLayer(p, key, rect, cache)) << dpr;
        EXPECT_FALSE(hasAlignedLayer(p, key, rect.translated(0.37, 0), cache)) << "another fraction of a pixel";
        p.rotate(30);
        EXPECT_TRUE(hasAlignedLayer(p, key, rect, cache)) << "turned, it paints straight: nothing to paint ahead";
    }
}

// The brand clocks, timers and per-core panels drawn cold: with their
// parts painted ahead, the pictures painted part after part.
TEST(BrandParts, BrandFacesDrawnColdAreTheOnesDrawnInTurn)
{
    struct Face {
        QString name;
        size_t sample;
    };
    const Face faces[] = {
        {QStringLiteral("UnifiedDigitalTimerView"), 0}, {QStringLiteral("UnifiedDigitalTimerView"), 4},
        {QStringLiteral("UnifiedDigitalClockView"), 1}, {QStringLiteral("UnifiedDigitalClockView"), 2},
        {QStringLiteral("UnifiedDigitalClockView"), 6}, {QStringLiteral("UnifiedDigitalTimerView"), 7},
        {QStringLiteral("gauges.brand.cores"), 1},      {QStringLiteral("gauges.brand.cores"), 3},
        {QStringLiteral("gauges.brand.cores"), 7},
    };
    for (const Face& f : faces) {
        const FaceEntry* e = FaceRegistry::shared().find(f.name);
        ASSERT_NE(e, nullptr) << f.name.toStdString();
        ASSERT_LT(f.sample, e->samples.size());
        const QSizeF size = e->previewSizes.front();
        for (const double dpr : {1.0, 2.0}) {
            auto draw = [&] {
                QImage img = canvasOf(size.toSize() + QSize(1, 1), dpr);
                img.fill(Qt::black);
                LayerCache cache;
                SteppedClock clock;
                FaceState state(clock);
                state.setLook(e->name);
                FaceContext ctx(state, cache);
                QPainter p(&img);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                if (const std::unique_ptr<WidgetFace> face = e->make(e->samples[f.sample]))
                    face->paint(p, QRectF(QPointF(0, 0), size), ctx);
                return img;
            };
            const std::string what = f.name.toStdString() + "/" + std::to_string(f.sample) + " at " + std::to_string(dpr);
            const test::PictureDifference d = test::pictureDifference(withAhead(true, draw), withAhead(false, draw));
            EXPECT_LE(d.worst, 1) << what;
            EXPECT_LE(d.differing, 8) << what;
        }
    }
}
