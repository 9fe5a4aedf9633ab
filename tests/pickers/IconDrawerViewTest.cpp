// The icon drawer drawn on the panel's layer: its placement and scroll
// limit, the checkerboard, the crop and Confirm buttons' colours, the
// suggestions with their outlines, and clicks on its buttons.
#include "DrawerViewFixture.h"
#include "paint/NeonOutline.h"
#include "paint/Palette.h"
#include "pickers/IconDrawerOverlay.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/controls/ScrollArea.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, 90));
    return image;
}

struct IconOnLayer {
    TempHome home;
    LayerStandIn layer;
    ButtonConfig record;
    QRectF trigger;
    QImage clipboard;
    bool closed = false;
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    IconDrawerOverlay* drawer = nullptr;

    // Only the trigger's bottom edge is varied. With the default of 100 it covers y from 70 to
    // 100.
    explicit IconOnLayer(double triggerBottom = 100, QSize size = {365, 700})
        : layer(size)
        , trigger(16, triggerBottom - 30, 200, 30)
    {
        record.page = 1;
        record.index = 3;
        IconDrawerServices s;
        s.clipboardImage = [this] { return clipboard; };
        s.nowMs = [] { return qint64(1700000000123); };
        s.runInBackground = [](std::function<void()> job) { job(); };
        DrawerDraft draft {[this] { return record; }, [this](const ButtonConfig& r) { record = r; }, [] {}};
        drawer = new IconDrawerOverlay(draft, [this] { return trigger; }, [this] { closed = true; }, &layer, s, ticker);
        drawer->show();
        layer.show();
    }
    QImage image() { return render(layer); }
    // A point of the scroll content, in the layer.
    QPointF inLayer(QPointF contentPoint)
    {
        return QPointF(drawer->content()->mapTo(&layer, contentPoint.toPoint()));
    }
    void clickContent(QPointF contentPoint) { click(layer, inLayer(contentPoint)); }
    // The layout uses two coordinate systems. Source, crop and suggestion buttons lie in the
    // scroll content and go through clickContent, while Cancel and Confirm lie in the drawer
    // itself and are offset by its position only.
    void clickDrawer(QPointF drawerPoint) { click(layer, drawerPoint + drawer->pos()); }
    void settle() { waitFor([this] { return !drawer->controller().previewState().isLoading(); }, 5000); }
};

// The footer darkens the drawer's fill once more: a grey of about 38 becomes about 27.
QColor footerFill() { return blend(drawerFill(), Qt::black, 0.3); }

} // namespace

TEST(IconDrawerView, PlacesItselfAndLimitsItsScrollArea)
{
    struct Case {
        int layerHeight;
        double triggerBottom;
        double top;
        double limit;
    };
    // Below the trigger when 280 points fit above the margin, else higher.
    const Case cases[] = {{700, 400, 331, 220}, {700, 100, 105, 451}, {350, 100, 35, 170}};
    // With the trigger's bottom at 400 the drawer would start at 405 and have 295 left, too little
    // for 280 and the margin, so it moves up to 331. With 100 it stays at 105. In the layer of 350
    // it moves up as well, but stops at 35.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triggerBottom);
        IconOnLayer m(c.triggerBottom, QSize(365, c.layerHeight));
        const IconDrawerLayout& l = m.drawer->layout();
        EXPECT_EQ(l.top, c.top);
        EXPECT_EQ(l.scrollLimit, c.limit);
        EXPECT_EQ(m.drawer->geometry().top(), int(c.top));
        EXPECT_EQ(m.drawer->geometry().width(), 365);
        EXPECT_EQ(m.drawer->height(), int(std::lround(l.height)));
        // The scroll area is as tall as its content until it reaches the limit.
        EXPECT_EQ(l.scrollArea.height(), std::min(l.contentHeight, c.limit));
    }

    // With the crop settings the content outgrows a 220 limit and scrolls.
    IconOnLayer m(400);
    m.clipboard = picture(80, 80);
    // The paste goes straight to the controller, and the drawer must follow with a new layout
    // without being clicked.
    m.drawer->controller().pasteClipboardImage();
    const IconDrawerLayout& l = m.drawer->layout();
    EXPECT_GT(l.contentHeight, 220);
    EXPECT_EQ(m.drawer->scrollArea()->height(), 220);
    EXPECT_GT(m.drawer->scrollArea()->maximumScrollOffset(), 0);
}

TEST(IconDrawerView, CheckerboardCropButtonsAndConfirm)
{
    IconOnLayer m;
    QImage img = m.image();
    saveScreenshot(img, "icon_drawer_empty.png");
    // This is a copy, still used after the crop settings appear, so the test also relies on the
    // preview box keeping its place in the content.
    const QRectF box = m.drawer->layout().previewBox;
    const QColor base = blend(drawerFill(), paint::palette::gray(), 0.05);
    const QColor square = blend(base, paint::palette::gray(), 0.15);
    // Square (row, column) at (10 c, 10 r) from the box's corner; filled where r + c is even.
    const struct {
        int r, c;
        bool filled;
    } squares[] = {{0, 2, true}, {0, 3, false}, {1, 1, true}, {15, 2, false}, {15, 3, true}, {8, 15, false}};
    for (const auto& s : squares) {
        // The extra 5 aims at the middle of a 10 point square, away from its edges. Row 15 and
        // column 3 add up to 18 and are filled, row 8 and column 15 add up to 23 and are not.
        const QPointF at = m.inLayer(box.topLeft() + QPointF(10 * s.c + 5, 10 * s.r + 5));
        EXPECT_TRUE(near(pixel(img, at), s.filled ? square : base, 3)) << s.r << "," << s.c;
    }
    // No image: no crop settings, Confirm grey and disabled.
    EXPECT_TRUE(m.drawer->layout().cropButtons.isEmpty());
    const QRectF confirm = m.drawer->layout().confirmButton;
    // A point 4 in from the left edge at half height shows the button's fill and misses its
    // caption.
    const QPointF confirmPoint = confirm.topLeft() + QPointF(4, confirm.height() / 2) + m.drawer->pos();
    EXPECT_TRUE(near(pixel(img, confirmPoint), blend(footerFill(), paint::palette::gray(), 0.3), 4));
    // A disabled Confirm has to swallow the click, or the drawer would close without an icon.
    m.clickDrawer(confirm.center());
    EXPECT_FALSE(m.closed);

    // An empty clipboard: the message in red over the dimmed box.
    m.clickContent(m.drawer->layout().sourceButtons[1].center()); // "Clipboard"
    ASSERT_EQ(m.drawer->controller().previewState().message, "No image in clipboard");
    img = m.image();
    saveScreenshot(img, "icon_drawer_error.png");
    const QRectF boxInLayer(m.inLayer(box.topLeft()), box.size());
    EXPECT_TRUE(anyPixelNear(img, boxInLayer, paint::palette::red(), 30));
    // The offset (25, 5) is the middle of row 0, column 2, a filled square, so the expected colour
    // is that square under 60 % black.
    EXPECT_TRUE(near(pixel(img, m.inLayer(box.topLeft() + QPointF(25, 5))), blend(square, Qt::black, 0.6), 3));

    m.clipboard = picture(120, 90);
    m.clickContent(m.drawer->layout().sourceButtons[1].center());
    ASSERT_TRUE(m.drawer->controller().previewState().isSuccess());
    ASSERT_EQ(m.drawer->layout().cropButtons.size(), 8);
    // The layout is fetched again for each click, because these buttons exist only once an image
    // is held.
    m.clickContent(m.drawer->layout().cropButtons[1].center()); // "Aspect Fit"
    m.settle();
    EXPECT_EQ(m.drawer->controller().selectedCropModeId(), 2);

    img = m.image();
    saveScreenshot(img, "icon_drawer_crop.png");
    const QRectF selected = m.drawer->layout().cropButtons[1];
    const QRectF other = m.drawer->layout().cropButtons[5];
    // Two points in from the left edge is inside the button and clear of its text.
    const QPointF edge(2, 0);
    EXPECT_TRUE(near(pixel(img, m.inLayer(QPointF(selected.left(), selected.center().y()) + edge)),
                     blend(drawerFill(), paint::palette::red(), 0.8), 4));
    EXPECT_TRUE(near(pixel(img, m.inLayer(QPointF(other.left(), other.center().y()) + edge)),
                     blend(drawerFill(), Qt::white, 0.1), 4));
    // The crop settings made the drawer taller: the footer moved down.
    const QRectF confirmNow = m.drawer->layout().confirmButton;
    // The earlier rectangle is out of date from here on, so the colour check and the click below
    // use the new one.
    EXPECT_GT(confirmNow.top(), confirm.top());
    EXPECT_TRUE(near(pixel(img, confirmNow.topLeft() + QPointF(4, confirmNow.height() / 2) + m.drawer->pos()),
                     blend(footerFill(), paint::palette::red(), 0.8), 4));
    // The preview is the icon, filling the box.
    EXPECT_FALSE(near(pixel(img, m.inLayer(box.center())), base, 3));

    m.clickDrawer(confirmNow.center());
    EXPECT_TRUE(m.closed);
    // Page 1 and index 3 give the number 3, and the time comes from the fixed nowMs.
    EXPECT_EQ(m.record.iconPath, "uploads/icons/btn_3_base_1700000000123.png");
}

TEST(IconDrawerView, SuggestionsBlinkAndShowTheirSize)
{
    IconOnLayer m;
    EXPECT_TRUE(m.drawer->layout().suggestionButtons.isEmpty());
    EXPECT_TRUE(m.drawer->layout().suggestionDivider.isEmpty());

    QList<IconCandidate> candidates;
    // The sides differ so that each button stands for another size. The second one, 300, is picked
    // at the end.
    for (int side : {512, 300, 180, 96, 64}) {
        IconCandidate c;
        c.image = picture(side, side);
        c.width = c.height = side;
        candidates.append(c);
    }
    m.drawer->controller().setRecommendedIcons(candidates, ImageSourceType::webURL);
    const IconDrawerLayout& l = m.drawer->layout();
    ASSERT_EQ(l.suggestionButtons.size(), 5);
    EXPECT_FALSE(l.suggestionDivider.isEmpty());
    // Natural width, centred in the source column.
    EXPECT_NEAR(l.suggestionButtons[0].center().x(), l.sourceColumn.center().x(), 1);
    EXPECT_LT(l.suggestionButtons[0].width(), l.sourceButtons[0].width());

    // The outline just outside a button, lit and then dimmed.
    const QRectF b = l.suggestionButtons[2];
    // The strip is 5 wide and starts 6 left of the button, so it ends 1 short of it and sees the
    // outline alone. It is clipped to the content, as nothing is drawn beyond that.
    const QRectF ring = m.drawer->content()->rect().intersected(
        QRectF(b.left() - 6, b.top() - 6, 5, b.height() + 12).toAlignedRect());
    QImage img = m.image();
    saveScreenshot(img, "icon_drawer_suggestions.png");
    const QRectF ringInLayer(m.inLayer(ring.topLeft()), ring.size());
    EXPECT_TRUE(anyPixelNear(img, ringInLayer, paint::neonPink(), 70));
    // The blink follows the test's own clock, so moving it by 0.75 reaches the dimmed phase
    // without waiting in real time.
    m.clock.advance(0.75);
    img = m.image();
    EXPECT_FALSE(anyPixelNear(img, ringInLayer, paint::neonPink(), 70));

    // A suggestion picked by a click outlines its automatic mode.
    m.clickContent(l.suggestionButtons[1].center());
    m.settle();
    // A web image of 300 x 300 gets mode 3, as in the controller's test.
    EXPECT_EQ(m.drawer->controller().autoDeterminedCropModeId(), 3);
    EXPECT_TRUE(m.drawer->controller().isCropModeOutlined(3));

    m.clickDrawer(m.drawer->layout().cancelButton.center());
    EXPECT_TRUE(m.closed);
    // The picked suggestion was only a preview, so cancelling leaves the record without an icon.
    EXPECT_FALSE(m.record.iconPath);
}
