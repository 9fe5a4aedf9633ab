// The list drawers in a shown panel on a private X server: keys a user
// types reach the application drawer's search once it has taken the focus.
#include "pickers/ListDrawerFixture.h"

#include "panel/ButtonAssignPanel.h"
#include "panel/PanelOverlayLayer.h"
#include "pickers/AppDrawerOverlay.h"
#include "pickers/DrawerItemList.h"
#include "widgets/controls/ScrollArea.h"
#include "pickers/PanelDrawers.h"
#include "support/UnderXFixture.h"
#include "widgets/controls/TextField.h"

#include <QLineEdit>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Mac key codes the input backend maps.
constexpr uint16_t keyS = 1, keyA = 0, keyF = 3;

// Tests the application drawer's search with posted keys: when it takes the focus, how it filters,
// and how a letter scrolls the list. SetUp makes three desktop entries and shows the panel; a test
// then lists the applications and opens the drawer through the model instead of a click. Keys
// count for the search only once its line edit has the focus, so both tests wait for that first.
// The typed text is read from the editor, which keeps it when the drawer closes.
class ListDrawersUnderX : public UnderXTest, protected ListDrawerFixture {
protected:
    void SetUp() override
    {
        UnderXTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before anything is shown.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The drawers must be in parts before the panel is built from it.
        registerPickerDrawers(parts);
        desktop.writeRecorderEntry("safari.desktop", "Safari", "safari");
        desktop.writeRecorderEntry("slack.desktop", "Slack", "slack");
        desktop.writeRecorderEntry("term.desktop", "Terminal", "term");
        edit(1, 0);
        panel = std::make_unique<ButtonAssignPanel>(model, nullptr, parts);
        panel->resize(365, 800);
        ASSERT_TRUE(showAt(*panel, {50, 50}));
    }
    void TearDown() override
    {
        // Destroys the panel while the X fixture is still up. After an early return from SetUp the
        // pointer is null and this does nothing.
        panel.reset();
        UnderXTest::TearDown();
    }
    // Declared before the panel, so it is destroyed after it.
    PanelParts parts;
    std::unique_ptr<ButtonAssignPanel> panel;
};

} // namespace

TEST_F(ListDrawersUnderX, TypedKeysReachTheSearchAfterTheFocusDelay)
{
    ASSERT_TRUE(listApplications(3));
    // Starts from a closed drawer, so that the press below is what opens it.
    editor.setShowAppDrawer(false);
    model.capturedAppsPressed();
    auto* drawer = qobject_cast<AppDrawerOverlay*>(panel->overlay()->drawerView(PanelDrawer::App));
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(drawer->searchField()->isFocused()) << "the focus comes after a delay";
    ASSERT_TRUE(waitFor([&] { return drawer->searchField()->lineEdit()->hasFocus(); }, 10000));
    EXPECT_TRUE(model.isDrawerSearchFocused());
    // The focused search keeps its white outline: the drawers draw no focus ring.
    controls::SearchField* field = drawer->searchField();
    // Drawn at one and at two device pixels per unit, since an outline can land on other pixels
    // when scaled.
    for (const double ratio : {1.0, 2.0}) {
        QImage img((QSizeF(field->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::black);
        field->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // Samples the middle of the top edge and of the left edge. The offset of 0.5 reads device
        // pixel 1 at both ratios: 0.5 rounds up to 1, and 0.5 * 2 is 1.
        for (const QPointF at : {QPointF(field->width() / 2.0, 0.5), QPointF(0.5, field->height() / 2.0)}) {
            const QColor c = img.pixelColor((at * ratio).toPoint());
            // White and grey give a difference of 0, while a ring with much more red than green
            // would pass 40.
            EXPECT_LT(c.red() - c.green(), 40) << "ratio " << ratio << " at " << at.x() << "," << at.y() << ": "
                                               << c.name().toStdString();
        }
    }

    // Three letters: the search matches paths too, and two could be in the
    // data folder's random name.
    key(keyS);
    key(keyA);
    key(keyF);
    // One wait covers all three letters, as they arrive one after the other.
    ASSERT_TRUE(waitFor([&] { return editor.appDrawerFilter() == "saf"; }, 10000)) << editor.appDrawerFilter().toStdString();
    EXPECT_EQ(drawer->searchField()->text(), "saf");
    ASSERT_EQ(drawer->filteredAppItems().size(), 1);
    EXPECT_EQ(drawer->filteredAppItems()[0].name, "Safari");

    // Closing takes the focus away at once; the search text stays the editor's.
    model.closeAllDrawers();
    // There is no wait after closing, so the flag must drop within the call.
    EXPECT_FALSE(model.isDrawerSearchFocused());
    EXPECT_EQ(editor.appDrawerFilter(), "saf");
}

TEST_F(ListDrawersUnderX, ATypedLetterScrollsItsFirstNameToTheTop)
{
    for (int i = 0; i < 15; ++i) {
        // The number in the name is padded to two digits, so that the names sort in counting
        // order: "Alpha 02" comes before "Alpha 10".
        desktop.writeRecorderEntry(QString("a%1.desktop").arg(i), QString("Alpha %1").arg(i, 2, 10, QChar('0')), "a");
        desktop.writeRecorderEntry(QString("z%1.desktop").arg(i), QString("Zulu %1").arg(i, 2, 10, QChar('0')), "z");
    }
    // 3 entries from SetUp and 2 * 15 from the loop make 33.
    ASSERT_TRUE(listApplications(33));
    editor.setShowAppDrawer(false);
    setTrigger(PanelAnchor::AppDrawer, {16, 400, 160, 30}); // a short list, so it scrolls far
    model.capturedAppsPressed();
    auto* drawer = qobject_cast<AppDrawerOverlay*>(panel->overlay()->drawerView(PanelDrawer::App));
    ASSERT_TRUE(drawer);
    ASSERT_TRUE(waitFor([&] { return drawer->searchField()->lineEdit()->hasFocus(); }, 10000));

    constexpr uint16_t keyZ = 6;
    key(keyZ);
    ASSERT_TRUE(waitFor([&] { return editor.appDrawerFilter() == "z"; }, 10000));
    // The filter text changes before the scroll has ended, so positions are read only after it
    // stops.
    ASSERT_TRUE(waitFor([&] { return !drawer->isScrolling(); }, 10000));
    EXPECT_EQ(drawer->filteredAppItems().size(), 33) << "a letter lists everything";
    // In name order 15 Alphas, Safari, Slack and Terminal come first, so the first Zulu has index
    // 15 + 3 = 18.
    const int row = drawer->rowOf(drawer->filteredAppItems()[18].path); // "Zulu 00"
    ASSERT_EQ(drawer->filteredAppItems()[row].name, "Zulu 00");
    const QRectF top = drawer->list()->rowRect(row);
    // A row further down than the largest scroll offset could not reach the top, and the next
    // check would then say nothing about the jump.
    ASSERT_LT(top.top(), drawer->listArea()->maximumScrollOffset());
    EXPECT_EQ(drawer->list()->mapTo(drawer->listArea()->viewport(), top.topLeft().toPoint()).y(), 0);

    key(keyZ); // "zz": the next Zulu
    ASSERT_TRUE(waitFor([&] { return editor.appDrawerFilter() == "zz" && !drawer->isScrolling(); }, 10000));
    // The index counts the matching names from 0, so 1 is "Zulu 01", one row below the first.
    EXPECT_EQ(model.lastJumpedIndex(), 1);
    EXPECT_EQ(drawer->listArea()->scrollOffset(), int(drawer->list()->rowRect(row + 1).top()));
}
