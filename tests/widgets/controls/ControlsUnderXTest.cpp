// The controls under a real X server: pointer, drag, wheel and keys reach
// them as a user's would, through XTest.
#include "ControlsTestSupport.h"

#include "widgets/controls/BarSlider.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/HitRegion.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/TextField.h"
#include "widgets/controls/ToggleSwitch.h"

#include <QLineEdit>
#include <QMenu>

using namespace kestrune;
using namespace kestrune::controls;
using kestrune::test::waitFor;

using ControlsUnderX = test::ControlsUnderXTest;

namespace {
// Mac key codes the input backend maps.
constexpr uint16_t keyA = 0, keyB = 11, keyC = 8, keyReturn = 36;
} // namespace

// The slot stands in for the switch's owner: it records each request and answers with setOn. The
// two clicks on the switch therefore ask for true and then false, and the click on the caption
// between them adds no entry.
TEST_F(ControlsUnderX, ClickingTheSwitchAsksAndItsOwnerTurnsIt)
{
    test::DarkPanel window({300, 60});
    ToggleSwitch sw("Launch at login", &window);
    sw.setGeometry(10, 18, 260, 24);
    QList<bool> asked;
    QObject::connect(&sw, &ToggleSwitch::toggleRequested, [&](bool on) {
        asked << on;
        sw.setOn(on);
    });
    ASSERT_TRUE(showAt(window, {100, 100}));

    clickAt(global(sw, sw.switchRect().center()));
    // Waiting here lets the first request go through the slot and back into the switch, so the
    // later click starts from a switch that is on and asks for false.
    ASSERT_TRUE(waitFor([&] { return sw.isOn(); }, 3000));
    clickAt(global(sw, {20, 12})); // the caption
    clickAt(global(sw, sw.switchRect().center()));
    ASSERT_TRUE(waitFor([&] { return asked.size() >= 2; }, 3000));
    EXPECT_EQ(asked, (QList<bool> {true, false})) << "one request a click, none from the caption";
    EXPECT_FALSE(sw.isOn());
}

// The slot writes every reported value back with setValue, so the value read at the end has passed
// through the owner as well as the drag.
TEST_F(ControlsUnderX, DraggingTheSliderReportsValuesAlongTheWay)
{
    test::DarkPanel window({240, 40});
    BarSlider slider(Qt::Horizontal, &window);
    slider.setGeometry(20, 10, 200, 20);
    slider.setValue(0.25);
    QList<double> values;
    bool finished = false;
    QObject::connect(&slider, &BarSlider::valueEdited, [&](double v) {
        values << v;
        slider.setValue(v);
    });
    QObject::connect(&slider, &BarSlider::dragFinished, [&] { finished = true; });
    ASSERT_TRUE(showAt(window, {100, 100}));

    // Grabbed a little off its centre, the thumb keeps that offset.
    const QPointF start = global(slider, slider.thumbRect().center() + QPointF(3, 0));
    press(start);
    for (int i = 1; i <= 6; ++i) {
        // The count is taken before the move and waited on after it. Qt may merge pointer moves
        // that pile up in its queue, and then fewer than six values would be reported.
        const qsizetype seen = values.size();
        moveTo(start + QPointF(i * 15.5, 0), true);
        ASSERT_TRUE(waitFor([&] { return values.size() > seen; }, 3000)) << i;
    }
    // The release is at the sixth move's position, 6 * 15.5 = 93 pixels from the press, so it
    // brings no seventh value.
    release(start + QPointF(93, 0));
    ASSERT_TRUE(waitFor([&] { return finished; }, 3000));
    EXPECT_EQ(values.size(), 6);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The thumb's travel is taken as 186 of the slider's 200 pixels. A drag of 93 is half of it,
    // so the value goes from 0.25 to 0.75, give or take one pixel of travel.
    EXPECT_NEAR(slider.value(), 0.25 + 93.0 / 186, 1.0 / 186);

    // Past the end it stops at the maximum.
    finished = false;
    const QPointF from = global(slider, slider.thumbRect().center());
    press(from);
    // From 0.75 only 46.5 pixels of travel remain, so 150 overshoots and even leaves the 240 pixel
    // wide window. The held button keeps the moves coming to the slider.
    moveTo(from + QPointF(150, 0), true);
    release(from + QPointF(150, 0));
    ASSERT_TRUE(waitFor([&] { return finished; }, 3000));
    EXPECT_EQ(slider.value(), 1.0);
}

TEST_F(ControlsUnderX, TypingInTheFieldAndReturn)
{
    test::DarkPanel window({260, 50});
    TextField field(&window);
    field.setGeometry(10, 11, 240, 28);
    field.setPlaceholderText("ICON TEXT");
    QStringList edited;
    int returns = 0;
    QObject::connect(&field, &TextField::textEdited, [&](const QString& t) { edited << t; });
    QObject::connect(&field, &TextField::returnPressed, [&] { ++returns; });
    ASSERT_TRUE(showAt(window, {100, 100}));
    EXPECT_FALSE(field.isFocused()) << "an opening window gives its field no focus";

    clickAt(global(field, {3, 14})); // in the padding, before the text
    // Keys go to whatever has the focus, so typing must wait until the inner line edit has it, not
    // just the field around it.
    ASSERT_TRUE(waitFor([&] { return field.isFocused() && field.lineEdit()->hasFocus(); }, 3000));
    for (uint16_t k : {keyA, keyB, keyC})
        key(k);
    ASSERT_TRUE(waitFor([&] { return field.text() == "abc"; }, 3000)) << field.text().toStdString();
    EXPECT_EQ(edited, (QStringList {"a", "ab", "abc"}));
    key(keyReturn);
    ASSERT_TRUE(waitFor([&] { return returns == 1; }, 3000));
    EXPECT_EQ(field.text(), "abc");
}

// Three areas sit on a page that itself scrolls in an outer area, so each turn of the wheel could
// move either an inner area or the outer one. Negative turns raise the offset.
TEST_F(ControlsUnderX, WheelScrollsOnlyTheAreaUnderThePointer)
{
    test::DarkPanel window({400, 300});
    ScrollArea outer(&window);
    outer.setGeometry(0, 0, 400, 300);
    auto* page = new QWidget;
    page->setMinimumHeight(900);
    auto makeArea = [page](QRect frame, int contentHeight) {
        auto* area = new ScrollArea(page);
        area->setGeometry(frame);
        auto* content = new QWidget;
        content->setMinimumHeight(contentHeight);
        area->setWidget(content);
        return area;
    };
    ScrollArea* left = makeArea({10, 10, 180, 200}, 800);
    ScrollArea* right = makeArea({210, 10, 180, 200}, 800);
    ScrollArea* fits = makeArea({10, 220, 180, 60}, 40);
    outer.setWidget(page);
    ASSERT_TRUE(showAt(window, {100, 100}));
    // The ranges are known only once the layout has settled. Each is content height less visible
    // height: 800 - 200 for the left area and 900 - 300 for the outer one, both 600.
    ASSERT_TRUE(waitFor([&] { return left->maximumScrollOffset() == 600 && outer.maximumScrollOffset() == 600; }, 3000));

    wheel(global(*left, {90, 100}), -1);
    ASSERT_TRUE(waitFor([&] { return left->scrollOffset() > 0; }, 3000));
    EXPECT_EQ(right->scrollOffset(), 0);
    EXPECT_EQ(outer.scrollOffset(), 0);

    // At its end an area keeps the turn; the one around it stays put.
    left->setScrollOffset(left->maximumScrollOffset());
    wheel(global(*left, {90, 100}), -2);
    // This turn also serves as a marker. Events arrive in order, so once the right area has moved,
    // the turn over the left one has been handled and the unchanged offsets below mean something.
    wheel(global(*right, {90, 100}), -1);
    ASSERT_TRUE(waitFor([&] { return right->scrollOffset() > 0; }, 3000));
    EXPECT_EQ(outer.scrollOffset(), 0);
    EXPECT_EQ(left->scrollOffset(), 600);

    // An area whose content fits has nothing to scroll and hands the turn on.
    wheel(global(*fits, {90, 30}), -1);
    ASSERT_TRUE(waitFor([&] { return outer.scrollOffset() > 0; }, 3000));
    EXPECT_EQ(left->scrollOffset(), 600);
}

TEST_F(ControlsUnderX, AClickInTheMasksHoleReachesTheButtonBeneath)
{
    test::DarkPanel window({300, 200});
    FlatButton inHole("Colours", &window), dimmed("Apply", &window);
    inHole.setGeometry(20, 30, 140, 32);
    dimmed.setGeometry(180, 30, 100, 32);
    // Created after the buttons, the mask is stacked above both of them, as Qt puts later siblings
    // on top.
    DimmingMask mask(&window);
    // The hole is the first button's rectangle grown by 6 pixels on each side: 20 - 6 = 14, 30 - 6
    // = 24, 140 + 12 = 152 and 32 + 12 = 44.
    mask.setHoleRect(QRectF(14, 24, 152, 44));
    int holeClicks = 0, dimmedClicks = 0, maskClicks = 0;
    QObject::connect(&inHole, &QAbstractButton::clicked, [&] { ++holeClicks; });
    QObject::connect(&dimmed, &QAbstractButton::clicked, [&] { ++dimmedClicks; });
    QObject::connect(&mask, &DimmingMask::clicked, [&] { ++maskClicks; });
    ASSERT_TRUE(showAt(window, {100, 100}));

    clickAt(global(inHole, {70, 16}));
    ASSERT_TRUE(waitFor([&] { return holeClicks == 1; }, 3000));
    EXPECT_EQ(maskClicks, 0);
    // This is x = 230 in the panel, beyond the hole's right edge at 166, so the mask gets the
    // click instead of the button.
    clickAt(global(dimmed, {50, 16}));
    ASSERT_TRUE(waitFor([&] { return maskClicks == 1; }, 3000));
    clickAt(global(mask, {16, 26})); // in the hole, off the button: nothing there takes it
    clickAt(global(mask, {200, 150}));
    ASSERT_TRUE(waitFor([&] { return maskClicks == 2; }, 3000));
    EXPECT_EQ(dimmedClicks, 0) << "the dimmed button takes no click";
    EXPECT_EQ(holeClicks, 1);
}

TEST_F(ControlsUnderX, PickingFromTheMenu)
{
    test::DarkPanel window({200, 60});
    MenuPicker picker(&window);
    picker.setGeometry(20, 18, 140, 24);
    for (const char* t : {"2s", "5s", "10s", "60s"})
        picker.addItem(t);
    picker.setCurrentIndex(0);
    QList<int> picked;
    QObject::connect(&picker, &MenuPicker::activated, [&](int i, const QVariant&) {
        picked << i;
        picker.setCurrentIndex(i);
    });
    ASSERT_TRUE(showAt(window, {100, 100}));

    clickAt(global(picker, {40, 12}));
    // The picker has a menu only while it is open, so the pointer is tested before it is used.
    ASSERT_TRUE(waitFor([&] { return picker.menu() && picker.menu()->isVisible(); }, 3000));
    QMenu* menu = picker.menu();
    const QRect item = menu->actionGeometry(menu->actions()[2]);
    EXPECT_GE(menu->geometry().top(), picker.mapToGlobal(QPoint(0, picker.height())).y()) << "under the picker";
    // actionGeometry gives the item in the menu's own coordinates, hence the mapping. Index 2 is
    // "10s", the third item added.
    clickAt(QPointF(menu->mapToGlobal(item.center())));
    ASSERT_TRUE(waitFor([&] { return !picked.isEmpty(); }, 3000));
    EXPECT_EQ(picked, QList<int> {2});
    EXPECT_EQ(picker.displayedTitle(), "10s");
    // The menu may go away a little after the pick is reported, so its end is waited for. The menu
    // pointer taken above must not be used from here on.
    EXPECT_TRUE(waitFor([&] { return !picker.menu(); }, 3000));
}
