// The icon drawer: one repaint with five suggestions and a previewed icon
// with its crop settings, as the panel's layer shows it (target: under 2 ms).
#include "BenchSupport.h"
#include "pickers/IconDrawerOverlay.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

// Fills every pixel with an opaque colour that varies by position, wrapping at 256: at x = 40 red
// is 280 % 256 = 24. The image is therefore never one flat colour.
QImage picture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, 90));
    return image;
}

void BM_IconDrawerRepaint(benchmark::State& state)
{
    QWidget layer;
    layer.resize(400, 900);
    layer.setAttribute(Qt::WA_DontShowOnScreen);
    ButtonConfig record;
    IconDrawerServices services;
    // Runs each job inside the call that hands it over, so none is left on another thread when
    // timing starts.
    services.runInBackground = [](std::function<void()> job) { job(); };
    services.clipboardImage = [] { return picture(300); };
    // The draft reads and writes the local record by reference, so edits stay within this run.
    DrawerDraft draft {[&] { return record; }, [&](const ButtonConfig& r) { record = r; }, [] {}};
    auto* drawer = new IconDrawerOverlay(draft, [] { return QRectF(16, 200, 200, 30); }, [] {}, &layer, services);
    QList<IconCandidate> candidates;
    for (int side : {512, 300, 256, 180, 96}) {
        IconCandidate c;
        c.image = picture(side);
        c.width = c.height = side;
        candidates.append(c);
    }
    drawer->controller().setRecommendedIcons(candidates, ImageSourceType::webURL);
    drawer->controller().pasteClipboardImage();
    layer.show();
    // Handles the pending show and layout events before the drawer's size is read for the image,
    // and keeps them out of the timed loop.
    QApplication::processEvents();
    QImage img(drawer->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clears the last pass, as translucent parts would otherwise build up over it.
        img.fill(Qt::black);
        // DrawChildren alone leaves out the window background, so the black fill stands behind the
        // drawer.
        drawer->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_IconDrawerRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return kestrune::bench::runWithWidgets(argc, argv);
}
