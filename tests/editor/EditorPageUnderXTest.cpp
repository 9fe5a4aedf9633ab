// One editor page of mixed faces (clocks, gauges, meters, knobs, both
// brands) in real grid cells, shown by a real X server with Qt scaling by
// 2 and by 1.5, as users' high-density screens show it: a screenshot of the window
// is as sharp, cell by cell, as the same page painted without the layer
// caches, and nothing a cell draws lies outside it. The body runs in a
// child on a private Xvfb.
#include "EditorFixture.h"

#include "editor/ButtonAssignEditorView.h"
#include "paint/LayerCache.h"
#include "support/FaceProbes.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"
#include "support/XChild.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const char* const kPage[] = {
    "sys://monitor/clock?format=analog3",     "sys://monitor/clock?format=avionics",
    "sys://monitor/clock?format=bh_silver",   "sys://monitor/clock?format=digital_vl_black",
    "sys://monitor/cpu?format=ring",          "sys://monitor/cpu?format=tachometer",
    "sys://monitor/cpu_core?format=bars",     "sys://monitor/mem?format=vl_black",
    "sys://monitor/vumeter?channel=l&theme=vl_blue", "sys://monitor/vumeter",
    "sys://volume?type=rotary_bh_silver",     "sys://volume?type=rotary_dj",
    "sys://knob/dimmer?target=2&type=vl_blue", "sys://knob/scroll?axis=y&dir=ccw_plus&type=bh_black",
    "sys://monitor/vexortimer?format=nixie",  "https://example.com",
};

class EditorPageUnderX : public EditorTest {};

} // namespace

TEST_F(EditorPageUnderX, MixedFacesAtScaleTwoAndOneAndAHalfAsSharpAsUncachedAndInsideTheirCells)
{
    if (!inXChild()) {
        for (const char* scale : {"2", "1.5"}) {
            qputenv("QT_SCALE_FACTOR", scale);
            runCurrentTestInXChild({{"2800x1800x24"}, false});
        }
        qunsetenv("QT_SCALE_FACTOR");
        return;
    }
    const double ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    const QString tag = QStringLiteral("_scale%1").arg(ratio);
    QList<ButtonConfig> pads;
    for (int i = 0; i < int(std::size(kPage)); ++i) {
        ButtonConfig pad = padAt(i, kPage[i], i == 15 ? "Mail" : "");
        pads.push_back(pad);
    }
    writeConfig(ConfigManager::normalizedButtons(pads));
    ConfigManager store;
    EditorModelOptions o;
    o.undoStack = [this] { return &undo; };
    std::unique_ptr<ButtonAssignEditorView> editor;
    // A fresh editor window, its faces settled (springs, first frames).
    auto shown = [&] {
        editor = std::make_unique<ButtonAssignEditorView>(store, nullptr, o);
        editor->model().bindSelectedPage(1, [](int) {});
        editor->setWindowFlag(Qt::FramelessWindowHint);
        editor->resize(1300, 800);
        editor->move(0, 0);
        editor->show();
        EXPECT_TRUE(waitFor([&] { return editor->windowHandle() && editor->windowHandle()->isExposed(); }, 10000));
        EXPECT_EQ(editor->devicePixelRatioF(), ratio);
        QImage last;
        auto screenshot = [&] {
            editor->repaint();
            QCoreApplication::processEvents();
            return editor->screen()->grabWindow(editor->winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        EXPECT_TRUE(waitFor([&] {
            const QImage next = screenshot();
            const bool still = next == last;
            last = next;
            return still;
        }, 10000));
        return last;
    };
    const QImage cached = shown();
    saveScreenshot(cached, "editor_page" + tag + ".png");
    paint::LayerCache::shared().setPaintsDirectly(true);
    const QImage plain = shown();
    paint::LayerCache::shared().setPaintsDirectly(false);
    saveScreenshot(plain, "editor_page" + tag + "_uncached.png");
    ASSERT_EQ(cached.size(), QSize(int(std::ceil(1300 * ratio)), int(std::ceil(800 * ratio))));
    ASSERT_NE(cached, plain) << "the uncached page is painted anew";

    int previews = 0;
    for (int i = 0; i < int(std::size(kPage)); ++i) {
        previews += bool(editor->cell(i).preview().spec()) && !editor->cell(i).preview().lastPaintWasStandIn();
        const QRectF r = editor->gridLayout().cellRect(i);
        const QRect px(QPoint(int(std::ceil(r.left() * ratio)), int(std::ceil(r.top() * ratio))),
                       QPoint(int(std::floor(r.right() * ratio)) - 1, int(std::floor(r.bottom() * ratio)) - 1));
        const SharpnessReport sharp = compareSharpness(cached, plain, px);
        EXPECT_GT(sharp.edgeTiles, 0) << kPage[i];
        EXPECT_EQ(sharp.softTiles, 0) << kPage[i] << ": soft at " << sharp.firstSoft.x() << "," << sharp.firstSoft.y();
        // Just outside the cell the grid's background shows, all round.
        const QRect ring = px.adjusted(-3, -3, 3, 3);
        int touched = 0;
        for (int x = ring.left(); x <= ring.right(); ++x)
            for (const int y : {ring.top(), ring.bottom()})
                touched += !near(cached.pixelColor(x, y), ButtonAssignEditorView::bgColor(), 3);
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (const int x : {ring.left(), ring.right()})
                touched += !near(cached.pixelColor(x, y), ButtonAssignEditorView::bgColor(), 3);
        EXPECT_EQ(touched, 0) << kPage[i] << " reaches past its cell";
    }
    EXPECT_GE(previews, 14) << "the page shows real faces";
}
