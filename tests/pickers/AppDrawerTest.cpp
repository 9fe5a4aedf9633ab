// The application drawer on real desktop entries: what a pick writes, the
// list the search leaves, its height under the trigger, and its rows drawn.
#include "ListDrawerFixture.h"
#include "paint/Fonts.h"
#include "paint/TextLayout.h"
#include "pickers/AppDrawerOverlay.h"
#include "pickers/DrawerItemList.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/TextField.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Desktop entries written to disk are listed through the fixture, shown in a drawer over a test
// layer, then filtered, scrolled or clicked, with results read from the editor's draft and the
// panel model. SetUp writes three entries and places the trigger; a test then calls edit, adds
// entries or moves the trigger, and opens the drawer last. The last test skips the drawer and
// paints single rows into images.
class AppDrawer : public ::testing::Test, protected ListDrawerFixture {
protected:
    void SetUp() override
    {
        gedit = desktop.writeRecorderEntry("org.gnome.gedit.desktop", "Text Editor", "gedit");
        sakura = desktop.writeRecorderEntry("sakura.desktop", "さくらエディタ", "sakura");
        katakana = desktop.writeRecorderEntry("kana.desktop", "カナ端末", "kana");
        setTrigger(PanelAnchor::AppDrawer, {16, 200, 160, 28});
    }
    AppDrawerOverlay& open()
    {
        // The number has to match the entries on disk: three from SetUp here, 33 in the letter
        // jump test, which adds thirty more.
        EXPECT_TRUE(listApplications(3));
        drawer = new AppDrawerOverlay(model, &layer, paint::Ticker::shared(), promptRecorder());
        drawer->show();
        QApplication::processEvents();
        return *drawer;
    }
    // Gives the row's centre in the layer's coordinates, because clicks are sent to the layer and
    // not to the list.
    QPointF rowCentre(int row)
    {
        const QRectF r = drawer->list()->rowRect(row);
        return QPointF(drawer->list()->mapTo(&layer, r.center().toPoint()));
    }
    QString gedit, sakura, katakana;
    AppDrawerOverlay* drawer = nullptr;
};

} // namespace

TEST_F(AppDrawer, APickWritesTheRecordOnceClosesAndAsksForTheEntrysIcon)
{
    const ButtonConfig before = edit(2, 5);
    ButtonConfig withIcon = before;
    withIcon.iconPath = "uploads/icons/btn_35_base_1.png";
    withIcon.emoji = "\u2B50";
    editor.setDraftConfig(withIcon);
    // Setting up the draft may count as a write too, so the counter starts again just before the
    // pick.
    draftWrites = 0;

    AppDrawerOverlay& d = open();
    const int row = d.rowOf(sakura);
    ASSERT_GE(row, 0);
    click(layer, rowCentre(row));

    EXPECT_EQ(draftWrites, 1) << "observers see the pick whole, in one write";
    const ButtonConfig after = editor.draftBinding();
    EXPECT_EQ(after.actionURL, sakura);
    EXPECT_EQ(after.label, "さくらエディタ");
    EXPECT_EQ(after.emoji, "");
    EXPECT_EQ(after.targetApp, "さくらエディタ.app");
    EXPECT_EQ(after.iconPath, withIcon.iconPath) << "only the four fields change";
    EXPECT_EQ(after.page, 2);
    EXPECT_EQ(after.index, 5);
    EXPECT_FALSE(editor.showAppDrawer());
    EXPECT_EQ(prompts, QStringList {sakura});

    // The target application still finds its entry.
    const auto entry = catalog->resolve(*after.targetApp);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path, sakura);
}

TEST_F(AppDrawer, TheSearchNarrowsTheListAndTheHeightFollows)
{
    edit(1, 0);
    AppDrawerOverlay& d = open();
    const int all = int(d.filteredAppItems().size());
    // Each row adds 32 to a fixed 110, so three entries make 206. The drawer starts 5 below the
    // trigger's bottom edge: 200 + 28 + 5 = 233.
    EXPECT_EQ(d.contentHeight(), 32.0 * all + 110);
    EXPECT_EQ(d.geometry(), QRect(0, 233, 365, int(32 * all + 110)));
    saveScreenshot(render(layer), "app_drawer.png");

    // Typing in the field writes the editor's search text, which outlives the drawer.
    d.searchField()->lineEdit()->insert("かな");
    EXPECT_EQ(editor.appDrawerFilter(), "かな");
    ASSERT_EQ(d.filteredAppItems().size(), 1);
    EXPECT_EQ(d.filteredAppItems()[0].path, katakana);
    EXPECT_EQ(d.list()->count(), 1);

    // Here the text is set on the editor and must reach the field, the opposite direction to the
    // typing above.
    editor.setAppDrawerFilter("gnome.gedit"); // the entry's file
    ASSERT_EQ(d.filteredAppItems().size(), 1);
    EXPECT_EQ(d.filteredAppItems()[0].path, gedit);
    EXPECT_EQ(d.searchField()->text(), "gnome.gedit");

    editor.setAppDrawerFilter("no such application");
    // With no rows left only the fixed part remains: 32 x 0 + 110.
    EXPECT_EQ(d.contentHeight(), 110);
    EXPECT_EQ(d.height(), 110);
}

TEST_F(AppDrawer, ALetterJumpScrollsItsTargetToTheTopAndIsRemembered)
{
    // "Text Editor" comes in the middle, with room to scroll to it.
    for (int i = 0; i < 15; ++i) {
        // The number is padded to two digits so that names sort in counting order. Fifteen Alphas
        // before "Text Editor" put it at row 15, and the Zulus after it give the list room to
        // scroll.
        desktop.writeRecorderEntry(QString("a%1.desktop").arg(i), QString("Alpha %1").arg(i, 2, 10, QChar('0')), "a");
        desktop.writeRecorderEntry(QString("z%1.desktop").arg(i), QString("Zulu %1").arg(i, 2, 10, QChar('0')), "z");
    }
    edit(1, 0);
    paint::SteppedClock clock;
    // The drawer gets a ticker on a hand-driven clock, so the scroll moves only when the test
    // advances time and does not depend on the machine's speed.
    paint::Ticker ticker(clock);
    ASSERT_TRUE(listApplications(33));
    auto* d = new AppDrawerOverlay(model, &layer, ticker, promptRecorder());
    d->show();
    QApplication::processEvents();
    ASSERT_LT(d->height(), d->contentHeight()) << "the list must scroll";

    editor.setAppDrawerFilter("t"); // "Text Editor"
    EXPECT_EQ(model.lastJumpedLetter(), "t");
    // A single letter jumps and leaves the list unfiltered. Only one name begins with "t", so its
    // place among the matches is 0, while its row in the list is 15.
    EXPECT_EQ(model.lastJumpedIndex(), 0);
    EXPECT_TRUE(d->isScrolling());
    // The bound of 30 steps of 0.05 allows 1.5 seconds of clock time, so an animation that never
    // ends fails the next check instead of hanging the test.
    for (int i = 0; i < 30 && d->isScrolling(); ++i) {
        clock.advance(0.05);
        ticker.fireDue();
    }
    EXPECT_FALSE(d->isScrolling());
    const int row = d->rowOf(gedit);
    ASSERT_EQ(row, 15);
    // A row beyond the greatest offset could not reach the top, and the equality below would then
    // fail for lack of room.
    ASSERT_LT(d->list()->rowRect(row).top(), d->listArea()->maximumScrollOffset());
    EXPECT_EQ(d->listArea()->scrollOffset(), int(d->list()->rowRect(row).top()));
    EXPECT_EQ(d->list()->mapTo(d->listArea()->viewport(), d->list()->rowRect(row).topLeft().toPoint()).y(), 0);

    // A letter nobody's name begins with keeps the values.
    editor.setAppDrawerFilter("q");
    EXPECT_EQ(model.lastJumpedLetter(), "t");
    // They belong to the panel: a new drawer goes on from them.
    editor.setAppDrawerFilter("");
    delete d;
    auto* again = new AppDrawerOverlay(model, &layer, ticker, promptRecorder());
    again->show();
    // The remembered letter is "t", so "z" starts at the first Zulu, index 0. "zz" repeats the
    // same letter and moves on to index 1.
    editor.setAppDrawerFilter("z");
    editor.setAppDrawerFilter("zz");
    EXPECT_EQ(model.lastJumpedLetter(), "z");
    EXPECT_EQ(model.lastJumpedIndex(), 1);
    delete again;
}

TEST_F(AppDrawer, NoRoomBelowTheTriggerDrawsNoDrawer)
{
    edit(1, 0);
    setTrigger(PanelAnchor::AppDrawer, {16, 760, 160, 24}); // 789 is past 0.98 x 800
    AppDrawerOverlay& d = open();
    EXPECT_EQ(d.height(), 0);
    EXPECT_FALSE(d.searchField()->isVisible());
    const QImage img = render(layer);
    // A grid of every seventh pixel is compared with tolerance 0, so even a faint edge or shadow
    // on a sampled point counts as drawing.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_TRUE(near(img.pixelColor(x, y), Qt::white, 0)) << x << "," << y;

    // Room again once the trigger moves up.
    setTrigger(PanelAnchor::AppDrawer, {16, 100, 160, 24});
    // The top is now at 100 + 24 + 5 = 129, far above the limit of 784, and the same drawer comes
    // back without being reopened.
    EXPECT_GT(d.height(), 0);
    EXPECT_TRUE(d.searchField()->isVisible());
}

TEST_F(AppDrawer, RowsShowTheIconOrTheGraySymbolAndKanaInRealGlyphs)
{
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(0, 200, 0));
    const QRectF row(0, 0, 300, AppDrawerOverlay::rowHeight);
    // Paints one row on black without any widget, so the pixels depend only on the item passed in.
    auto draw = [&](const AppDrawerItem& item) {
        QImage img(300, 26, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        AppDrawerOverlay::paintRow(p, row, item);
        return img;
    };
    const QImage withIcon = draw({"Files", "/x.desktop", icon});
    // The icon spans x 6 to 26 and y 3 to 23, so (16, 13) is its centre. The next check, at x 4,
    // lies just left of it and would catch an icon drawn too wide.
    EXPECT_TRUE(near(withIcon.pixelColor(16, 13), QColor(0, 200, 0), 4)) << "the icon at 20 x 20 from x 6";
    EXPECT_FALSE(near(withIcon.pixelColor(4, 13), QColor(0, 200, 0), 60));
    const QImage without = draw({"Files", "/x.desktop", std::nullopt});
    EXPECT_TRUE(anyPixelNear(without, QRectF(6, 3, 20, 20), paint::palette::gray(), 30)) << "the app symbol";
    EXPECT_FALSE(anyPixelNear(without, QRectF(6, 3, 20, 20), QColor(0, 200, 0), 60));

    // Kana draw as glyphs: unlike the missing-glyph box of an unassigned
    // character, and unlike each other.
    const QImage kana = draw({"さくら", "/x.desktop", std::nullopt});
    const QImage other = draw({"カナ端", "/x.desktop", std::nullopt});
    // All three names have three characters, so a difference between the images comes from the
    // glyphs and not from the length of the text.
    const QImage missing = draw({QString::fromUcs4(U"\U000E0FF0\U000E0FF0\U000E0FF0"), "/x.desktop", std::nullopt});
    // Starts at x 34, to the right of the icon, which ends at 26, so only the name is compared.
    const QRect text(34, 0, 80, 26);
    EXPECT_TRUE(anyPixelNear(kana, text, Qt::white, 40)) << "the name is drawn";
    EXPECT_NE(kana.copy(text), missing.copy(text));
    EXPECT_NE(kana.copy(text), other.copy(text));
    const QFont font = paint::font(paint::FontDesign::Monospaced, 11);
    for (char32_t c : {U'さ', U'カ', U'端'})
        EXPECT_TRUE(QFontMetricsF(font).inFontUcs4(c)) << "no font of the kit has " << uint(c);
}
