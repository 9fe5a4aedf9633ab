// A grid cell drawn into an image (device pixel ratio 2), probed where the
// cell's geometry puts its frame, outline, hint and preview.
#include "editor/DraggableButtonGridCell.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "support/TempHome.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using test::near;

namespace {

// The images are 320 pixels at ratio 2, so 160 points each way. That leaves 30 points round the
// cell for what is drawn outside its frame: the enlarged drop target and the selection outline.
const QRectF kCell(30, 30, 100, 100);  // centre (80, 80)

class GridCellRenderTest : public ::testing::Test {
protected:
    // The order matters: the home folder is set up before anything that may look into it, and the
    // cell comes last because it takes the members above and its repaint callback writes to
    // repaints.
    test::TempHome home;
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    FaceRegistry registry;  // no faces: previews draw their stand-ins
    paint::LayerCache cache;
    ImageCache images;
    PadIconLookup icons {images};
    int repaints = 0;
    DraggableButtonGridCell cell {[this] { ++repaints; }, ticker, registry, cache, icons};

    // Fill and border colours are left unset, so the cell shows its default grey face and red
    // edge. Index 3 matches the icon file btn_3.png used below.
    static ButtonConfig pad(QString url = "https://example.com", int64_t index = 3)
    {
        ButtonConfig p;
        p.page = 1;
        p.index = index;
        p.actionURL = std::move(url);
        p.style = "filled";
        return p;
    }
    // Paints the fixture's one cell on black. What the cell remembers between paints, such as its
    // current scale and the blink phase, carries over from one call to the next, so the order of
    // draws within a test counts.
    QImage draw(const ButtonConfig& config, const GridCellState& state = {})
    {
        QImage img(320, 320, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        cell.paint(p, kCell, config, state);
        return img;
    }
    // Takes points and reads the device pixel that starts there, cutting off fractions. For
    // example x = 29.25 gives pixel 58, which covers 29 to 29.5, just outside a 1-point edge
    // centred on 30 (29.5 to 30.5); x = 31 gives pixel 62, already on the face.
    static QColor at(const QImage& img, double x, double y) { return img.pixelColor(int(x * 2), int(y * 2)); }
    static bool reddish(QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
};

} // namespace

TEST_F(GridCellRenderTest, APadWithoutColoursIsGreyWithAThinRedEdge)
{
    const QImage img = draw(pad());
    EXPECT_EQ(at(img, 80, 60), QColor(0x22, 0x22, 0x22));
    EXPECT_TRUE(near(at(img, 30, 80), QColor(0xFF, 0x3B, 0x30), 6)) << "the 1-point edge";
    EXPECT_TRUE(near(at(img, 29.25, 80), Qt::black, 6)) << "half a point outside, nothing";
    EXPECT_TRUE(near(at(img, 31, 80), QColor(0x22, 0x22, 0x22), 6)) << "a point inside, the face";
    EXPECT_EQ(at(img, 31, 31), QColor(Qt::black)) << "the corner is rounded off";
    EXPECT_FALSE(ticker.isScheduled()) << "a cell at rest asks for no frames";
}

TEST_F(GridCellRenderTest, DropTargetAndDragSourceLooks)
{
    GridCellState target;
    target.isDropTarget = true;
    // The cell's first paint takes the target scale at once, with no animation, so the final
    // geometry can be probed without moving the clock.
    const QImage hovered = draw(pad(), target);
    // 1.05 about the centre: the edge moves from 30 to 27.5, 2 points wide.
    EXPECT_TRUE(near(at(hovered, 27.5, 80), paint::palette::blue(), 8));
    // The 2-point edge reaches about 1 point out from 27.5, and this pixel covers 26.5 to 27,
    // close to its outer side. Smoothing there is why the tolerance is so wide.
    EXPECT_TRUE(near(at(hovered, 26.75, 80), paint::palette::blue(), 60));
    EXPECT_TRUE(near(at(hovered, 80, 60), test::blend(Qt::black, paint::palette::blue(), 0.3), 3));

    // A new cell, because the fixture's one has been painted at 1.05 and would ease from there to
    // 0.9 instead of starting at it.
    DraggableButtonGridCell other {[] {}, ticker, registry, cache, icons};
    GridCellState source;
    source.isDragSource = true;
    QImage dragged(320, 320, QImage::Format_ARGB32_Premultiplied);
    dragged.setDevicePixelRatio(2);
    // The scope ends the painter before the pixels are read.
    dragged.fill(Qt::black);
    {
        QPainter p(&dragged);
        p.setRenderHint(QPainter::Antialiasing);
        other.paint(p, kCell, pad(), source);
    }
    // 0.9 about the centre: the edge moves to 35.
    EXPECT_TRUE(near(at(dragged, 35, 80), paint::palette::orange(), 8));
    // The half width shrinks from 50 to 45, and the edge with its width scaled reaches out to
    // about 34.1, so at 33 only the black background is left.
    EXPECT_TRUE(near(at(dragged, 33, 80), Qt::black, 4));
    EXPECT_TRUE(near(at(dragged, 80, 60), test::blend(Qt::black, paint::palette::orange(), 0.2), 3));
}

TEST_F(GridCellRenderTest, TheScaleChangeIsAnimatedOverAFewFrames)
{
    // Gives the cell a scale of 1.0 to start from. As its very first paint, the next one would
    // show 1.05 straight away.
    draw(pad());
    GridCellState target;
    target.isDropTarget = true;
    const QImage start = draw(pad(), target);
    EXPECT_TRUE(near(at(start, 30, 80), paint::palette::blue(), 8)) << "it starts from 1.0";
    EXPECT_TRUE(ticker.isScheduled()) << "and asks for frames while it grows";
    // The edge travels from 30 to 27.5, so 28.75 is half the way. Reaching it after 0.075 s puts
    // the whole change at 0.15 s.
    clock.advance(0.075);
    const QImage mid = draw(pad(), target);
    EXPECT_TRUE(near(at(mid, 28.75, 80), paint::palette::blue(), 40)) << "half way at half time";
    // 0.175 s in all, past the end of the change. The frame that is now due must call the repaint
    // callback, which is what would make a real grid paint the final size.
    clock.advance(0.1);
    ticker.fireDue();
    EXPECT_GT(repaints, 0);
    const QImage end = draw(pad(), target);
    EXPECT_TRUE(near(at(end, 27.5, 80), paint::palette::blue(), 8));
    // Long after the change, one more paint must not ask for a further frame; otherwise a hovered
    // cell would keep the ticker running for nothing.
    clock.advance(1);
    ticker.fireDue();
    draw(pad(), target);
    EXPECT_FALSE(ticker.isScheduled());
}

TEST_F(GridCellRenderTest, TheSelectionOutlineLiesOutsideAndBlinks)
{
    // The kit's outline 3 points outside the frame at a strength, on black.
    auto outlineAt = [&](double strength) {
        QImage img(320, 320, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paint::drawNeonOutline(p, kCell, paint::NeonOutlineStyle {10, -3, 3.9, 6}, strength, cache);
        return at(img, 27, 80);
    };
    GridCellState selected;
    selected.isSelected = true;
    const QColor litEdge = at(draw(pad(), selected), 27, 80);
    EXPECT_TRUE(near(litEdge, outlineAt(1.0), 2));
    EXPECT_TRUE(near(litEdge, QColor(255, 92, 43), 40)) << "pink into orange at full strength";
    // The cell schedules one frame for the moment the blink flips rather than a run of frames in
    // between.
    EXPECT_NEAR(ticker.scheduledTime() - clock.now(), 0.7, 1e-6) << "the next blink";

    clock.advance(0.7);
    EXPECT_TRUE(near(at(draw(pad(), selected), 27, 80), outlineAt(0.35), 2)) << "dimmed after 0.7 s";
    clock.advance(0.7);
    EXPECT_EQ(at(draw(pad(), selected), 27, 80), litEdge);

    // Selected anew, it starts lit.
    clock.advance(0.7);
    EXPECT_TRUE(near(at(draw(pad(), {}), 27, 80), Qt::black, 4)) << "no outline unselected";
    EXPECT_EQ(at(draw(pad(), selected), 27, 80), litEdge);
}

TEST_F(GridCellRenderTest, TheModeHintBlinksOnTheSelectedCellOnly)
{
    // Counts red samples in the middle of the cell, 60 by 16 points in half-point steps, so one
    // sample per device pixel. The red default edge at x = 30 and 130 and the selection outline
    // lie outside this area and can't be mistaken for the hint.
    auto hintRed = [&](const QImage& img) {
        int n = 0;
        for (double y = 72; y < 88; y += 0.5)
            for (double x = 50; x < 110; x += 0.5)
                n += reddish(at(img, x, y));
        return n;
    };
    GridCellState control;
    control.isSelected = true;
    control.activePanelMode = "CTRL";
    // A count well above zero is enough, since the exact number depends on the font.
    EXPECT_GT(hintRed(draw(pad("sys://control"), control)), 40) << "\"CONTROL\" in red";
    EXPECT_EQ(hintRed(draw(pad("sys://shortcut?key=c&mods=cmd"), control)), 0) << "the action fits";
    GridCellState unselected = control;
    unselected.isSelected = false;
    EXPECT_EQ(hintRed(draw(pad("sys://control"), unselected)), 0);
}

TEST_F(GridCellRenderTest, BlankPadsAndPreviews)
{
    // An empty action with no label, emoji, icon or fill makes the PAD blank, which gets a face of
    // its own instead of a preview.
    const QImage blank = draw(pad(""));
    // The well's dark top and lit cap sit in the middle of the grey face.
    EXPECT_LT(at(blank, 80, 60).red(), 0x22) << "the well darkens the face";
    EXPECT_GT(at(blank, 80, 70).red(), 0x22) << "the cap is lighter";
    ButtonConfig labelled = pad("");
    labelled.label = "Lights";
    EXPECT_EQ(at(draw(labelled), 80, 60), QColor(0x22, 0x22, 0x22)) << "a custom label is no blank PAD";

    draw(pad("sys://monitor/cpu?format=ring"));
    EXPECT_TRUE(cell.preview().lastPaintWasStandIn());
    draw(pad("sys://knob/dimmer?target=2"));
    EXPECT_EQ(cell.preview().spec()->view, views::DisplayDimmerWidget);
    // The same cell goes back to a PAD without a preview; the spec of the previous paint must not
    // linger.
    draw(pad("https://example.com"));
    EXPECT_FALSE(cell.preview().spec());
}

TEST_F(GridCellRenderTest, AnIconArrivesAfterThePaintThatAskedForItAtTheCellsPixels)
{
    QDir().mkpath(home.dataFolder() + "/uploads/icons");
    // Much larger than the cell, so the size checked at the end shows that the picture was scaled
    // down in decoding.
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 90));
    ASSERT_TRUE(picture.save(home.dataFolder() + "/uploads/icons/btn_3.png"));
    ButtonConfig withIcon = pad();
    withIcon.iconPath = "uploads/icons/btn_3.png";

    const QImage first = draw(withIcon);
    EXPECT_EQ(at(first, 80, 60), QColor(0x22, 0x22, 0x22)) << "the paint does not wait for the decode";
    // Read after the first paint, so that only a repaint asked for later can end the wait.
    const int before = repaints;
    ASSERT_TRUE(test::waitFor([&] { return repaints > before && !icons.isLoading(); }, 10000))
        << "the cell asks to be drawn again when the icon lands";
    const QImage second = draw(withIcon);
    EXPECT_TRUE(near(at(second, 80, 80), QColor(0, 200, 90), 8));
    // 100 points at ratio 2: decoded at 200 pixels, in steps of 64.
    EXPECT_EQ(images.lookup("uploads/icons/btn_3.png")->size(), QSize(256, 256));
}

// A BANK shown for the first time: the cells' pictures painted ahead side
// by side leave the grid's paint nothing to draw anew (no layer it asks for
// is missing), the page looks as painted cell after cell, and a
// cell already drawn asks for no work. Off the pixel grid and at a
// fractional ratio too, with real faces of both brands.
TEST(GridCellPrepare, CellsPaintedAheadLeaveTheGridOnlyCopies)
{
    test::TempHome home;
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    ImageCache images;
    PadIconLookup icons {images};
    const char* urls[] = {"https://example.com", "", "sys://monitor/cpu?format=ring",
                          "sys://volume?type=rotary_bh_silver", "sys://monitor/clock?format=analog3",
                          "sys://knob/dimmer?target=2&style=dj", "sys://trackpad?expand=3x3"};
    constexpr int kCells = int(std::size(urls));
    // Four cells to a row, so the seven fill one row and three places of the next. The half points
    // put edges between pixels: cell 1 starts at 159.5, which is pixel 239.25 at ratio 1.5.
    auto rectOf = [](int i) { return QRectF(8 + (i % 4) * 151.5, 8 + (i / 4) * 151.5, 143.5, 143.5); };
    for (const double ratio : {1.0, 1.5, 2.0}) {
        // Builds a page of new cells on the given cache, prepares them first if asked, paints them
        // and returns the picture. The count goes to missesInPaint, which may be null.
        auto page = [&](paint::LayerCache& cache, bool ahead, int* missesInPaint) {
            std::vector<std::unique_ptr<DraggableButtonGridCell>> cells;
            std::vector<std::pair<DraggableButtonGridCell*, QRectF>> shown;
            for (int i = 0; i < kCells; ++i) {
                cells.push_back(std::make_unique<DraggableButtonGridCell>([] {}, ticker, FaceRegistry::shared(), cache,
                                                                          icons));
                ButtonConfig c;
                c.page = 1;
                c.index = i;
                c.actionURL = urls[i];
                c.emoji = i == 0 ? "🔥 GO" : "";
                c.fillColor = QString("ocean-blue");
                cells.back()->setConfig(c);
                shown.emplace_back(cells.back().get(), rectOf(i));
            }
            QImage img(int(std::ceil(620 * ratio)), int(std::ceil(320 * ratio)), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(ratio);
            img.fill(Qt::black);
            QPainter p(&img);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            if (ahead)
                prepareCells(p, shown);
            // Read after the preparation, so that the misses it causes itself are not counted
            // against the paint.
            const qint64 before = cache.stats().misses;
            for (const auto& [cell, rect] : shown)
                cell->paint(p, rect);
            if (missesInPaint)
                *missesInPaint = int(cache.stats().misses - before);
            // An empty job means that nothing is left to do. This holds for both pages, whether
            // the layers came from preparing or from painting.
            for (const auto& [cell, rect] : shown)
                EXPECT_FALSE(cell->prepare(p, rect)) << "drawn already, at " << ratio;
            return img;
        };
        // Two caches, new for each ratio. With a shared one the second page would find the first
        // page's layers, and its zero misses would prove nothing.
        paint::LayerCache serial, parallel;
        // Starts at a value that fails the check, so a count that was never written can't pass as
        // zero.
        int misses = -1;
        const QImage plain = page(serial, false, nullptr);
        const QImage ahead = page(parallel, true, &misses);
        EXPECT_EQ(misses, 0) << "at " << ratio;
        // Within a level of rounding: a layer painted on a pool thread
        // may round a blended channel of a pixel or two apart.
        for (int i = 0; i < kCells; ++i) {
            const QRectF r = rectOf(i);
            // Cutting off fractions may lose part of a border pixel, but both pictures are cut by
            // the same rect and so stay comparable.
            const QRect px(int(r.left() * ratio), int(r.top() * ratio), int(r.width() * ratio), int(r.height() * ratio));
            const QImage a = plain.copy(px), b = ahead.copy(px);
            // The largest difference in one channel, and the number of pixels that differ at all.
            // Both are limited: at most one level, in at most four pixels of a cell.
            int most = 0, off = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                    most = std::max(most, d);
                    off += d > 0;
                }
            EXPECT_LE(most, 1) << urls[i] << " at " << ratio;
            EXPECT_LE(off, 4) << urls[i] << " at " << ratio;
        }
    }
}

// What one cell painted ahead (the idle editor's for a neighbouring BANK)
// leaves nothing for the next cell with that placement to paint, until the
// cache lets it go.
TEST(GridCellPrepare, APlacementPaintedAheadByAnotherCellIsNotPaintedAgain)
{
    test::TempHome home;
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    ImageCache images;
    PadIconLookup icons {images};
    paint::LayerCache cache;
    for (const char* url : {"https://example.com", "sys://volume?type=rotary_bh_silver"}) {
        ButtonConfig c;
        c.page = 2;
        c.index = 3;
        c.actionURL = url;
        c.emoji = "GO";
        // The place of the second cell in the grid of the test above, again off whole pixels.
        const QRectF rect(159.5, 8, 143.5, 143.5);
        QImage img(620, 320, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2);
        QPainter p(&img);
        // A cell that has never painted or prepared anything, so if it finds no work left, that
        // can only come from the shared cache.
        auto fresh = [&] {
            auto cell = std::make_unique<DraggableButtonGridCell>([] {}, ticker, FaceRegistry::shared(), cache, icons);
            cell->setConfig(c);
            return cell;
        };
        auto ahead = fresh();
        // prepare() only hands back the work. The layers are not in the cache until job() has run,
        // here on the test's own thread.
        auto job = ahead->prepare(p, rect);
        ASSERT_TRUE(job) << url;
        job();
        EXPECT_FALSE(fresh()->prepare(p, rect)) << url;
        cache.clear();
        // The answer must follow the cache and not some record that this placement was once done;
        // otherwise a dropped layer would be left to the grid's paint.
        EXPECT_TRUE(fresh()->prepare(p, rect)) << "the layers went: " << url;
    }
}
