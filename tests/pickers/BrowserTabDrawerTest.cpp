// The browser-tab drawer: its filter and states as plain values, then the
// drawer over the panel's real tab scan.
#include "ListDrawerFixture.h"
#include "pickers/BrowserTabDrawerOverlay.h"
#include "pickers/DrawerItemList.h"
#include "paint/TextLayout.h"
#include "widgets/ModalPopups.h"

#include <QPainter>
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/Spinner.h"
#include "widgets/controls/TextField.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;
using namespace Qt::StringLiterals;

namespace {

// The first tests call the drawer's plain functions for state, height, filter, pick and shown
// title, with no widget involved. The later ones feed records to the fixture's tab source, run the
// panel model's scan and check the drawer that shows the result. A click on a row travels back the
// other way: it writes address and title to the draft, asks for an icon and closes the drawer.
// Those tests call edit first, so that a button is being edited, and an open drawer follows later
// scans.
BrowserTabItem tab(const QString& title, const QString& url, const QString& browser = "Chrome")
{
    return {url, browser, title, url};
}

BrowserTabRecord record(const QString& title, const QString& url) { return {title, url, "Firefox"}; }

// Titles and addresses carry the index, so a search such as "page 7" can match exactly one record
// out of ten.
QList<BrowserTabRecord> records(int n)
{
    QList<BrowserTabRecord> out;
    for (int i = 0; i < n; ++i)
        out << record(QString("Page %1").arg(i), QString("https://example.com/%1").arg(i));
    return out;
}

} // namespace

TEST(BrowserTabDrawerModel, StateTheFirstThatHolds)
{
    const QList<BrowserTabItem> some {tab("A", "https://a.example")};
    const std::optional<QString> message = QStringLiteral("No active tabs found");
    struct Case {
        bool scanning;
        std::optional<QString> message;
        QList<BrowserTabItem> tabs;
        TabDrawerState state;
        double height; // with every tab listed
    };
    // Scanning wins over a message, a message over tabs, and tabs over the empty look. The rows
    // where several conditions hold at once fix that order.
    const Case cases[] = {
        {true, message, some, TabDrawerState::Scanning, 150},
        {true, std::nullopt, {}, TabDrawerState::Scanning, 150},
        {false, message, some, TabDrawerState::Message, 150},
        {false, std::nullopt, some, TabDrawerState::List, 150},
        {false, std::nullopt, {}, TabDrawerState::Empty, 150},
    };
    for (const Case& c : cases) {
        const TabDrawerState s = tabDrawerState(c.scanning, c.message, c.tabs);
        EXPECT_EQ(s, c.state);
        EXPECT_EQ(tabDrawerContentHeight(s, int(c.tabs.size())), c.height);
    }
    // A list takes 110 plus 40 for each row, so three rows make 230 and the single tab in the
    // table above makes 150.
    EXPECT_EQ(tabDrawerContentHeight(TabDrawerState::List, 3), 230);
    // A list without rows is what a search that matches nothing leaves. It keeps the List state
    // and shrinks to 110, whereas Empty stands at 150.
    EXPECT_EQ(tabDrawerContentHeight(TabDrawerState::List, 0), 110);
}

TEST(BrowserTabDrawerModel, FilterTrimsIgnoresCaseAndPrefersNothingButOrder)
{
    const QList<BrowserTabItem> tabs {
        tab("Kernel news", "https://lwn.net/kernel"),
        tab("Weather", "https://example.com/forecast/rain", "Safari"),
        tab("Café menu", "file:///home/u/menu.html"),
        tab("Chrome release notes", "https://chromereleases.googleblog.com"),
        tab("Run a host action", "sys://shortcut?keys=cmd+q"), // never offered
        tab("Blank", "about:blank"),
    };
    struct Case {
        QString filter;
        QList<int> rows;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}},
        {" \n\t ", {0, 1, 2, 3}},
        {" RAIN ", {1}},          // trimmed, case aside, in the address
        {"kernel", {0}},          // title and address both hold it: listed once
        {"chrome", {3}},          // the browser's name is not searched
        {"cafe", {}},             // accents count
        {"Café", {2}},
        {"menu html", {}},        // not split into words
        {"host action", {}},      // a sys:// tab is never listed
        {"shortcut", {}},
        {"blank", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filteredTabRows(tabs, c.filter), c.rows) << c.filter.toStdString();
}

TEST(BrowserTabDrawerModel, APickWritesTheAddressAndTheWholeTitleOnly)
{
    ButtonConfig draft;
    draft.page = 4;
    draft.index = 2;
    draft.label = "Old";
    draft.emoji = "\u2B50";
    draft.targetApp = "Firefox.app";
    // One space, 298 letters and one space make 300 characters, so both trimming and shortening
    // would show up in the size.
    const QString title = QString(" %1 ").arg(QString(298, QChar('x')));
    const ButtonConfig picked = pickedTabRecord(draft, tab(title, "https://example.com/a b"));
    EXPECT_EQ(picked.label.size(), 300);
    EXPECT_EQ(picked.label, title);
    EXPECT_EQ(picked.actionURL, "https://example.com/a b");
    // Comparing whole records proves that the emoji and the target application stay, unlike a pick
    // in the application drawer, which replaces both.
    ButtonConfig expected = draft;
    expected.label = title;
    expected.actionURL = "https://example.com/a b";
    EXPECT_EQ(picked, expected);
}

TEST(BrowserTabDrawerModel, AShownTitleCannotTurnAroundOrStackMarks)
{
    const QString acute(QChar(0x0301));
    auto marks = [](const QString& mark, int n) {
        QString out;
        for (int i = 0; i < n; ++i)
            out += mark;
        return out;
    };
    // This mark takes two UTF-16 units, so a limit that counted units instead of characters would
    // keep too few of the seven.
    const QString musical = QString::fromUcs4(U"\U0001D167"); // a mark beyond the first plane
    // Direction overrides, embeddings and isolates are dropped, and each run of combining marks is
    // cut to four. A dropped character does not end a run: three marks, an override and three more
    // count as six, and four stay. A lone surrogate passes through unchanged.
    struct Case {
        const char* name;
        QString title, shown;
    } cases[] = {
        {"override", u"Tab 0 \u202eevil"_s, "Tab 0 evil"},
        {"every embedding, override and isolate",
            u"a\u202ab\u202bc\u202cd\u202de\u202ef\u2066g\u2067h\u2068i\u2069j"_s, "abcdefghij"},
        {"marks that set direction stay", u"a\u200eb\u200fc"_s, u"a\u200eb\u200fc"_s},
        {"stacked marks", "Ze" + marks(acute, 50) + "al", "Ze" + marks(acute, 4) + "al"},
        {"each letter its own run", "a" + marks(acute, 6) + "b" + marks(acute, 6),
            "a" + marks(acute, 4) + "b" + marks(acute, 4)},
        {"marks with nothing under them", marks(acute, 9) + "x", marks(acute, 4) + "x"},
        {"marks beyond the first plane", "n" + marks(musical, 7), "n" + marks(musical, 4)},
        {"marks across an override", "e" + marks(acute, 3) + u"\u202e"_s + marks(acute, 3), "e" + marks(acute, 4)},
        {"real text", u"Tiếng Việt · עִבְרִית · हिन्दी · 1️⃣ · 👩‍👩‍👧"_s,
            u"Tiếng Việt · עִבְרִית · हिन्दी · 1️⃣ · 👩‍👩‍👧"_s},
        {"a lone surrogate", QString(QChar(0xd83d)) + "x", QString(QChar(0xd83d)) + "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownTabTitle(c.title), c.shown) << c.name;
}

namespace {

// Nothing is prepared here: each test chooses the button, the trigger and the scan's outcome
// itself, because the drawer's state depends on them.
class TabDrawer : public ::testing::Test, protected ListDrawerFixture {
protected:
    BrowserTabDrawerOverlay& open()
    {
        // The drawer reads its state from the model, so it can be opened before, during or after a
        // scan.
        drawer = new BrowserTabDrawerOverlay(model, &layer, promptRecorder());
        drawer->show();
        QApplication::processEvents();
        return *drawer;
    }
    BrowserTabDrawerOverlay* drawer = nullptr;
};

} // namespace

TEST_F(TabDrawer, FollowsTheScanFromProgressToTabs)
{
    edit(1, 0);
    setTrigger(PanelAnchor::UrlDrawer, {16, 270, 160, 30});
    tabs.tabs = records(3);
    // Holds the scan open so that the progress state can be examined. Without it the result could
    // arrive before the first check.
    tabs.hold = true;
    model.getBrowserTabPressed();
    ASSERT_TRUE(editor.showTabList());
    BrowserTabDrawerOverlay& d = open();
    EXPECT_EQ(d.state(), TabDrawerState::Scanning);
    // The top is 5 below the trigger: 270 + 30 + 5 = 305.
    EXPECT_EQ(d.geometry(), QRect(0, 305, 365, 150));
    EXPECT_TRUE(d.spinner()->isVisible());
    EXPECT_TRUE(d.spinner()->isRunning());

    tabs.release();
    // The result comes in after the release and not within the call, so the state has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] { return d.state() == TabDrawerState::List; }, 5000));
    EXPECT_FALSE(d.spinner()->isVisible());
    EXPECT_EQ(d.list()->count(), 3);
    EXPECT_EQ(d.contentHeight(), 230);
    EXPECT_EQ(d.height(), 230);
    EXPECT_FALSE(d.listArea()->isIndicatorVisible());
    EXPECT_FALSE(d.searchField()->isFocused()) << "the field takes focus only when clicked";
}

TEST_F(TabDrawer, ListHeightAndIndicatorsUnderTheTrigger)
{
    edit(1, 0);
    setTrigger(PanelAnchor::UrlDrawer, {16, 270, 160, 30}); // bottom edge 300, H 800
    scanTabs(records(9));
    BrowserTabDrawerOverlay& d = open();
    // Nine rows need 110 + 9 x 40 = 470 and end at 775, within the limit of 0.98 x 800 = 784, so
    // nothing has to scroll.
    EXPECT_EQ(d.geometry(), QRect(0, 305, 365, 470));
    EXPECT_FALSE(d.listArea()->isIndicatorVisible());

    scanTabs(records(10));
    ASSERT_EQ(d.list()->count(), 10);
    // Ten rows would need 510, but only 784 - 305 = 479 is left. The height is capped there and
    // the indicator appears.
    EXPECT_EQ(d.geometry(), QRect(0, 305, 365, 479));
    EXPECT_TRUE(d.listArea()->isIndicatorVisible());

    // The search refilters at once and keeps its text while the list changes.
    d.searchField()->lineEdit()->insert(" PAGE 7 ");
    EXPECT_EQ(d.list()->count(), 1);
    // The search ignores the outer spaces and the case, which leaves only "Page 7": 110 + 40 =
    // 150.
    EXPECT_EQ(d.height(), 150);
    d.searchField()->setText("nothing like it");
    EXPECT_EQ(d.height(), 110);

    // No trigger measured: 28 % of the height.
    setTrigger(PanelAnchor::UrlDrawer, {});
    // An empty rectangle counts as no measurement, and 0.28 x 800 = 224 is used without the gap of
    // 5.
    EXPECT_EQ(d.y(), 224);
}

TEST_F(TabDrawer, APickWritesOnceAsksForTheIconAndCloses)
{
    const ButtonConfig before = edit(3, 1);
    // A title of 300 characters has to reach the label uncut, however much of it the row can show.
    const QString title(300, QChar('T'));
    scanTabs({record("Other", "https://other.example"), record(title, "https://example.com/page")});
    BrowserTabDrawerOverlay& d = open();
    ASSERT_EQ(d.list()->count(), 2);
    const QRectF row = d.list()->rowRect(1);
    click(layer, QPointF(d.list()->mapTo(&layer, row.center().toPoint())));

    EXPECT_EQ(draftWrites, 1);
    // Starting from the record before the pick means that a change to any field other than the
    // address and label fails the comparison.
    ButtonConfig expected = before;
    expected.actionURL = "https://example.com/page";
    expected.label = title;
    EXPECT_EQ(editor.draftBinding(), expected);
    EXPECT_EQ(prompts, QStringList {"https://example.com/page"});
    EXPECT_FALSE(editor.showTabList());
}

TEST_F(TabDrawer, ARowShowsATitleFromOutsideAsPlainText)
{
    // The rows of hostile titles draw as those of their plain forms, at
    // ratio 1 and 2; the address line is drawn as it stands.
    edit(1, 0);
    const QString acute(QChar(0x0301));
    QString stacked = "Ze", few = "Ze";
    for (int i = 0; i < 50; ++i)
        stacked += acute;
    // Uses the limit's own constant, so the plain form follows if the number of marks shown is
    // changed.
    for (int i = 0; i < maxShownCombiningMarks; ++i)
        few += acute;
    // The address has an override character in both lists, so it cannot cause a difference between
    // the images; only the titles differ.
    const QString address = u"https://a.example/?q=\u202eevil"_s;
    // Ordinary rows stand above and below the stacked title, so marks spilling over into a
    // neighbour would change the image as well.
    const QList<BrowserTabRecord> hostile {record(u"Tab 0 \u202eevil"_s, address), record("Top", "https://t.example/"),
        record(stacked + "al", "https://b.example/"), record("Bottom", "https://c.example/")};
    const QList<BrowserTabRecord> plain {record("Tab 0 evil", address), record("Top", "https://t.example/"),
        record(few + "al", "https://b.example/"), record("Bottom", "https://c.example/")};
    scanTabs(hostile);
    BrowserTabDrawerOverlay& d = open();
    ASSERT_EQ(d.list()->count(), 4);
    auto draw = [&](double ratio) {
        // The image has ratio times as many pixels, and the device pixel ratio set on it keeps the
        // drawing in the drawer's own units. At ratio 2 each unit covers two pixels.
        QImage img((QSizeF(d.size()) * ratio).toSize(), QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so it is filled first; otherwise two equal drawings
        // could still compare unequal.
        img.fill(Qt::black);
        d.render(&img);
        return img;
    };
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The same drawer is scanned again for each image, so size and place stay equal and only
        // the titles change between the two drawings.
        scanTabs(hostile);
        const QImage shown = draw(ratio);
        saveScreenshot(shown, QString("tab_drawer_hostile_titles@%1x.png").arg(ratio));
        scanTabs(plain);
        EXPECT_EQ(shown, draw(ratio));
    }
}

TEST_F(TabDrawer, TwoTabsOnOneAddressAreTwoRows)
{
    edit(1, 0);
    scanTabs({record("First", "https://same.example"), record("Second", "https://same.example")});
    BrowserTabDrawerOverlay& d = open();
    ASSERT_EQ(d.list()->count(), 2);
    // Both rows have the same address, so getting "Second" proves that the pick goes by the row
    // clicked and not by a lookup of the address.
    click(layer, QPointF(d.list()->mapTo(&layer, d.list()->rowRect(1).center().toPoint())));
    EXPECT_EQ(editor.draftBinding().label, "Second");
}

TEST_F(TabDrawer, AMessageShowsWithTheWayToSettingsAndNothingFoundShowsTheSymbol)
{
    edit(1, 0);
    // With no browser running the scan ends in a message instead of tabs, which is the state that
    // offers the settings button.
    tabs.running = false;
    model.getBrowserTabPressed();
    BrowserTabDrawerOverlay& d = open();
    EXPECT_EQ(d.state(), TabDrawerState::Message);
    EXPECT_TRUE(d.settingsButton()->isVisible());
    EXPECT_EQ(d.height(), 150);

    const QImage message = render(layer);
    saveScreenshot(message, "tab_drawer_message.png");
    // stateRect is in the drawer's coordinates and the image shows the whole layer, so the
    // rectangle is moved by the drawer's position.
    EXPECT_TRUE(anyPixelNear(message, d.stateRect().translated(d.pos()), paint::palette::red(), 40));

    // The settings button explains, over the window, and leaves the drawer as it was.
    click(layer, QPointF(d.settingsButton()->mapTo(&layer, d.settingsButton()->rect().center())));
    auto notices = layer.findChildren<NoticePopup*>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(editor.showTabList());
    EXPECT_EQ(d.state(), TabDrawerState::Message);
    // The popup lies over the window and would otherwise be part of the next image, where colours
    // are searched for.
    delete notices.first();

    model.tabScan().clearScanState(); // no message, no tabs: the empty look
    EXPECT_EQ(d.state(), TabDrawerState::Empty);
    EXPECT_FALSE(d.settingsButton()->isVisible());
    const QImage empty = render(layer);
    EXPECT_FALSE(anyPixelNear(empty, d.stateRect().translated(d.pos()), paint::palette::red(), 40));
    EXPECT_TRUE(anyPixelNear(empty, d.stateRect().translated(d.pos()), paint::palette::gray(), 20));
}

TEST_F(TabDrawer, TheErrorMarkDrawsAsAColourEmoji)
{
    edit(1, 0);
    tabs.error = QStringLiteral("execution error");
    scanTabs({});
    BrowserTabDrawerOverlay& d = open();
    ASSERT_EQ(d.state(), TabDrawerState::Message);
    // The source's error text is shown behind a fixed prefix. The state check above comes first
    // because the message is optional and is dereferenced here.
    ASSERT_TRUE(model.tabScan().tabScanErrorMessage()->startsWith(QStringLiteral("❌ Permission or Browser Error: ")));
    const QImage img = render(layer);
    saveScreenshot(img, "tab_drawer_error.png");
    // The message's lines: above the gray hint and the blue button.
    EXPECT_GT(d.height(), 150) << "the long message is shown whole";
    // The taller drawer must still keep the button clear of the close bar, with at least 6 between
    // them.
    EXPECT_LE(d.settingsButton()->geometry().bottom() + 6, d.closeBar()->y());
    const QRectF state = d.stateRect();
    // The area ends 24 above the button, which leaves out the hint and the button, so red found in
    // it belongs to the message itself.
    const QRectF lines =
        QRectF(state.left(), state.top(), state.width(), d.settingsButton()->y() - 24 - state.top()).translated(d.pos());
    EXPECT_TRUE(anyPixelNear(img, lines, paint::palette::red(), 40));

    // The mark keeps its own red where the text is white: a colour glyph,
    // not a box or an outline in the pen's colour.
    QImage mark(60, 30, QImage::Format_RGB32);
    mark.fill(Qt::black);
    QPainter p(&mark);
    paint::drawLine(p, QRectF(0, 0, 60, 30), QStringLiteral("❌ x"),
                    paint::TextStyle(paint::font(paint::FontDesign::Default, 10, paint::FontWeight::Bold), Qt::white));
    // The painter has to finish before the image's pixels are read.
    p.end();
    int reds = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x) {
            const QColor c = mark.pixelColor(x, y);
            // Adds 1 for each clearly red pixel. White text and its gray edges have equal
            // channels, so a value above 150 in red fails the green and blue tests, and black
            // fails the red one.
            reds += c.red() > 150 && c.green() < 110 && c.blue() < 110;
        }
    // More than ten pixels are asked for, so a few coloured edge pixels cannot pass as the mark.
    // The text here describes the failure.
    EXPECT_GT(reds, 10) << "the mark is drawn in the pen's colour";

}
