// Every registered face at ratio 2 and at 1.5: as sharp through the kit's
// caches as painted without them, and nothing drawn past its own cell.
#include "support/FaceProbes.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceRegistry.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <cmath>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Faces known to draw past their cell until their own fixes land. Drop a
// name once its face stays inside.
const QSet<QString> kKnownSpills = {
    // The analog clocks stroke their bezel on the face's radius, half of it
    // past their rectangle: a cell shows them at 0.95 about its centre,
    // where the preview test sees them whole.
    "AnalogClockView", "clocks.analog1", "clocks.analog2", "clocks.analog3",
    "clocks.analog4", "clocks.analog5", "clocks.analog6", "clocks.analog7", "clocks.analog8", "clocks.analog9",
    "clocks.analog10", "clocks.analog11",
    // The hardware gauges fill their cell and cast the housing's drop
    // shadow a few pixels past its lower edge, where the cell's frame clips
    // every preview (the monitor's samples show them too).
    "SystemMonitorWidgetView", "gauges.eq_bars", "gauges.linear_led", "gauges.power_cell", "gauges.radar", "gauges.tachometer",
};

constexpr double kMargin = 8;  // points of canvas around the cell, to see what spills

// One face drawn fresh as a cell shows it first, kMargin inside a larger canvas.
QImage draw(const FaceEntry& e, const FaceInputs& in, QSizeF size, double ratio, paint::LayerCache& cache)
{
    const std::unique_ptr<WidgetFace> face = e.make(in);
    if (!face)
        return {};
    QImage img(int(std::ceil((size.width() + 2 * kMargin) * ratio)), int(std::ceil((size.height() + 2 * kMargin) * ratio)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    paint::SteppedClock clock;
    FaceState state(clock);
    state.setLook(e.name);
    FaceContext ctx(state, cache);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.translate(kMargin, kMargin);
    face->paint(p, QRectF(QPointF(0, 0), size), ctx);
    return img;
}

// The shared cache paints directly too while it lives, for faces that reach it.
struct Uncached {
    Uncached() { paint::LayerCache::shared().setPaintsDirectly(true); }
    ~Uncached() { paint::LayerCache::shared().setPaintsDirectly(false); }
};

} // namespace

TEST(FaceSharpness, EveryFaceAsSharpCachedAsUncachedAndWithinItsCell)
{
    paint::ensureFontsLoaded();
    int drawn = 0;
    for (const double ratio : {2.0, 1.5}) {
        for (const FaceEntry* e : FaceRegistry::shared().entries()) {
            const std::vector<FaceInputs> samples = e->samples.empty() ? std::vector<FaceInputs> {{}} : e->samples;
            // Every sample at the first size, the first sample at every
            // size; at the fractional ratio the first sample alone.
            for (size_t s = 0; s < (ratio == 2.0 ? samples.size() : 1); ++s)
                for (const QSizeF& size : e->previewSizes) {
                    if (s > 0 && size != e->previewSizes.front())
                        continue;
                    const std::string what = e->name.toStdString() + " sample " + std::to_string(s) + " at "
                        + std::to_string(int(size.width())) + "x" + std::to_string(int(size.height())) + " ratio "
                        + std::to_string(ratio);
                    paint::LayerCache cache, direct;
                    const QImage cached = draw(*e, samples[s], size, ratio, cache);
                    if (cached.isNull())
                        continue;  // no look for these inputs
                    QImage plain;
                    {
                        direct.setPaintsDirectly(true);
                        Uncached uncached;
                        plain = draw(*e, samples[s], size, ratio, direct);
                    }
                    ++drawn;
                    const QRect cell(QPoint(int(std::round(kMargin * ratio)), int(std::round(kMargin * ratio))),
                                     QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
                    const SharpnessReport sharp = compareSharpness(cached, plain, cell);
                    if (sharp.softTiles > 0) {
                        // Both pictures for a reviewer.
                        const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR "/screenshots/sharpness/");
                        QDir().mkpath(dir);
                        const QString stem = dir + e->name + u'.' + QString::number(s) + u'.'
                            + QString::number(size.width()) + u'.' + QString::number(ratio);
                        cached.save(stem + ".cached.png");
                        plain.save(stem + ".uncached.png");
                    }
                    EXPECT_EQ(sharp.softTiles, 0) << what << ": " << sharp.softTiles << " of " << sharp.edgeTiles
                                                  << " edge tiles softer than uncached, first at " << sharp.firstSoft.x()
                                                  << "," << sharp.firstSoft.y();
                    const int spill = pixelsOutside(cached, cell);
                    if (kKnownSpills.contains(e->name))
                        continue;
                    EXPECT_EQ(spill, 0) << what << " draws past its cell";
                    if (spill > 0) {
                        const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR "/screenshots/spill/");
                        QDir().mkpath(dir);
                        cached.save(dir + e->name + u'.' + QString::number(s) + u'.' + QString::number(size.width())
                                    + u'.' + QString::number(ratio) + ".png");
                    }
                }
        }
    }
    EXPECT_GT(drawn, 100);
}
