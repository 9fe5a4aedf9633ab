// Every control in its states on one sheet, written to the build folder
// (gallery/controls.png) so the set can be looked over at once.
#include "ControlsTestSupport.h"

#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "widgets/controls/BarSlider.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/HitRegion.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/SegmentedControl.h"
#include "widgets/controls/Spinner.h"
#include "widgets/controls/TextField.h"
#include "widgets/controls/ToggleSwitch.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace kestrune;
using namespace kestrune::controls;

namespace {

// The sheet: a caption at the start of each row, the controls after it.
class Sheet : public test::DarkPanel {
public:
    // The size is fixed and nothing lays the rows out, so whatever falls outside 980 by 800 is cut
    // from the picture. The last row now ends at 714.
    Sheet()
        : DarkPanel({980, 800})
    {
    }
    // Starts a new row below the tallest control of the one before, with a gap of 14. Call it
    // before the first add, because y_ starts above the sheet.
    void row(const QString& caption)
    {
        // The old row's height has to be added before it is reset. The first row lands at -10 + 0
        // + 14 = 4, and after its 28-high fields the second lands at 4 + 28 + 14 = 46.
        y_ += rowHeight_ + 14;
        rowHeight_ = 0;
        // The caption spans 12 to 142, so controls starting at 150 stay clear of it.
        x_ = 150;
        auto* label = new QLabel(caption, this);
        label->setFont(paint::font(paint::FontDesign::Monospaced, 10, paint::FontWeight::Bold));
        label->setStyleSheet("color: rgb(255, 45, 85)");
        label->setGeometry(12, y_, 130, 24);
    }
    // Places w at the row's running position and hands it back with its own type, so the caller
    // can set it up in the same statement. The sheet becomes its parent and deletes it.
    template <typename W>
    W* add(W* w, QSize size)
    {
        w->setParent(this);
        w->setGeometry(x_, y_, size.width(), size.height());
        x_ += size.width() + 16;
        // Only the tallest control counts, so a short one added after a tall one does not pull the
        // next row up.
        rowHeight_ = std::max(rowHeight_, size.height());
        return w;
    }

private:
    int x_ = 150, y_ = -10, rowHeight_ = 0;
};

} // namespace

TEST(ControlsContactSheet, WritesEveryControlInItsStates)
{
    // Fonts come first, since the captions and controls below ask for them as they are built.
    paint::ensureFontsLoaded();
    Sheet sheet;

    sheet.row("TextField");
    sheet.add(new TextField, {200, 28})->setPlaceholderText("URL/Applications/Files");
    auto* typed = sheet.add(new TextField, {200, 28});
    typed->setText("https://example.org");
    // The focus itself is given further down, once the sheet is on screen.
    auto* focused = sheet.add(new TextField, {200, 28});
    focused->setText("ICON TEXT");
    auto* disabledField = sheet.add(new TextField, {160, 28});
    disabledField->setText("disabled");
    disabledField->setEnabled(false);

    sheet.row("SearchField");
    sheet.add(new SearchField, {200, 26})->setPlaceholderText("Search Apps...");
    sheet.add(new SearchField, {200, 26})->setText("safari");
    auto* bare = sheet.add(new SearchField, {200, 26});
    bare->setMagnifierVisible(false);
    bare->setClearButtonVisible(false);
    bare->setPlaceholderText("Search Web Tabs...");

    sheet.row("MenuPicker");
    auto* display = sheet.add(new MenuPicker, {140, 24});
    display->addItem("ALL (All Displays)", 0);
    display->addItem("Display 1 (Main)", 1);
    display->setCurrentIndex(0);
    // A set title takes the place of the current item's text on the closed picker, so a long item
    // name can show as a short one.
    display->setTitle(QString("ALL"));
    auto* interval = sheet.add(new MenuPicker, {80, 24});
    for (const char* s : {"2s", "5s", "10s", "60s"})
        interval->addItem(s);
    interval->setCurrentIndex(2);
    // It has an item but no current one, so the sheet also shows a picker with nothing chosen.
    auto* none = sheet.add(new MenuPicker, {120, 24});
    none->addItem("3x3");
    auto* disabledMenu = sheet.add(new MenuPicker, {80, 24});
    disabledMenu->addItem("5s");
    disabledMenu->setCurrentIndex(0);
    disabledMenu->setEnabled(false);

    sheet.row("SegmentedControl");
    auto* tabs = sheet.add(new SegmentedControl({"TRIG", "CTRL", "MNTR", "WKSP", "TPAD"}), {342, 36});
    tabs->setCurrentIndex(1);
    auto* axis = sheet.add(new SegmentedControl({"X (H)", "Y (V)"}), {110, 30});
    axis->setCurrentIndex(0);
    sheet.add(new SegmentedControl({"↻ CW (+)", "↺ CCW (+)"}), {140, 30});

    sheet.row("ToggleSwitch");
    sheet.add(new ToggleSwitch("Enable Trackpad Control"), {230, 24});
    sheet.add(new ToggleSwitch("Launch at login"), {200, 24})->setOn(true);
    auto* disabledSwitch = sheet.add(new ToggleSwitch("Center cursor"), {170, 24});
    disabledSwitch->setOn(true);
    disabledSwitch->setEnabled(false);
    sheet.row("");
    for (bool on : {false, true}) {
        auto* capsule = sheet.add(new ToggleSwitch("Natural Scrolling"), {170, 24});
        capsule->setFace(ToggleSwitch::Face::Capsule);
        capsule->setCaptionFont(paint::font(paint::FontDesign::Default, 11, paint::FontWeight::Bold));
        capsule->setCaptionColor(ControlPalette::accentRed());
        capsule->setOn(on);
    }

    sheet.row("BarSlider");
    auto* accel = sheet.add(new BarSlider, {200, 20});
    accel->setRange(0.5, 8.0);
    accel->setStep(0.1);
    accel->setValue(2.5);
    auto* beyond = sheet.add(new BarSlider, {120, 20});
    beyond->setRange(0.5, 8.0);
    // Beyond the range on purpose: the slider keeps 12 but draws its thumb at the 8.0 end.
    beyond->setValue(12);
    auto* disabledSlider = sheet.add(new BarSlider, {120, 20});
    disabledSlider->setValue(0.3);
    disabledSlider->setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* bar = sheet.add(new BarSlider(Qt::Vertical), {16, 124});
        bar->setSliderStyle(BarSlider::Style::colorBar());
        bar->setValue(i == 0 ? 0.8 : 0.35);
        const QColor top = i == 0 ? QColor(255, 45, 85) : QColor(50, 173, 230);
        const QColor bottom = i == 0 ? QColor(Qt::black) : QColor(Qt::transparent);
        // The colours are captured by value because the painter runs when the bar is drawn, long
        // after this pass of the loop has ended. The gradient runs from the bottom edge to the
        // top, so stop 0 is the bottom colour.
        bar->setTrackPainter([top, bottom](QPainter& p, const QRectF& r) {
            p.fillRect(r, paint::linearGradient(r, {0.5, 1}, {0.5, 0}, {{0, bottom}, {1, top}}));
        });
    }

    sheet.row("FlatButton");
    sheet.add(new FlatButton("Cancel"), {110, 32});
    sheet.add(new FlatButton("Apply", FlatButton::Style::filled(ControlPalette::accentRed())), {110, 32});
    auto* hovered = sheet.add(new FlatButton("Hovered", FlatButton::Style::filled(ControlPalette::accentRed())), {110, 32});
    // The pointer is not moved; a sent Enter event puts the button in its hovered look and nothing
    // takes it out again before the picture is made.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(hovered, &enter);
    auto* pressed = sheet.add(new FlatButton("Pressed", FlatButton::Style::filled(ControlPalette::accentRed())), {110, 32});
    pressed->setDown(true);
    auto* off = sheet.add(new FlatButton("Disabled", FlatButton::Style::filled(ControlPalette::accentRed())), {110, 32});
    off->setEnabled(false);
    sheet.row("");
    auto* outlined = sheet.add(new FlatButton("Quit", FlatButton::Style::outlined(ControlPalette::accentRed())), {110, 32});
    outlined->setSymbol("xmark.circle");
    sheet.add(new FlatButton("Open Mac Settings", FlatButton::Style::text(QColor(10, 132, 255))), {140, 20});
    auto* picker = sheet.add(new FlatButton("Volume Knob", FlatButton::Style::filled(paint::withOpacity(Qt::white, 0.1))),
                             {200, 32});
    picker->setTrailingSymbol("chevron.right");
    // This is a copy, so the changed alignment counts only once it is set back.
    auto style = picker->buttonStyle();
    style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    picker->setButtonStyle(style);

    sheet.row("ScrollArea, Spinner");
    auto* area = sheet.add(new ScrollArea, {200, 110});
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(QString("Row %1").arg(i + 1));
        l->setStyleSheet("color: white");
        lines->addWidget(l);
    }
    area->setWidget(content);
    for (int i = 0; i < 3; ++i) {
        auto* spinner = sheet.add(new Spinner, {32, 32});
        spinner->setDiameter(i == 2 ? 30 : 20);
        // Each spinner gets a clock that stands still, so the picture does not depend on how long
        // the test took to reach the drawing.
        spinner->setClock([i] { return qint64(i * 3 * Spinner::stepMs); });
        spinner->start();
    }

    sheet.row("DimmingMask");
    auto* holeHost = sheet.add(new QWidget, {300, 110});
    auto* under = new FlatButton("Beneath the hole", FlatButton::Style::filled(ControlPalette::accentRed()), holeHost);
    under->setGeometry(20, 30, 140, 32);
    new FlatButton("Dimmed", holeHost);
    // The button just made is the host's last FlatButton child, which holds only while no other is
    // added in between.
    holeHost->findChildren<FlatButton*>().last()->setGeometry(180, 30, 100, 32);
    // Made after both buttons so that it stacks above them. The hole is the first button's
    // rectangle grown by 6 on each side: 20 - 6 = 14 and 140 + 12 = 152. The second button starts
    // at 180, past the hole's end at 166.
    auto* mask = new DimmingMask(holeHost);
    mask->setHoleRect(QRectF(14, 24, 152, 44));

    sheet.show();
    // The content gets its height from its layout after the sheet is shown; until then there is no
    // room to scroll and an offset of 60 would have nothing to act on.
    test::waitFor([&] { return area->maximumScrollOffset() > 0; }, 2000);
    area->setScrollOffset(60);
    focused->setFocused(true);
    QImage img = test::renderAt(sheet);
    // The interval menu open, drawn beside the rows.
    interval->addExtraEntry("More...", {});
    interval->showMenu();
    // The next line dereferences the menu, so the test has to stop here when there is none.
    ASSERT_TRUE(interval->menu());
    const QImage menu = interval->menu()->grab().toImage();
    {
        // The painter has its own scope so that it has finished with the image before the image is
        // saved.
        QPainter p(&img);
        p.drawImage(QPointF(800, 460), menu);
    }
    interval->menu()->close();
    const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR "/gallery");
    // Saving an image does not create folders, so the first run in a fresh build folder needs
    // this.
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + "/controls.png"));
    // Reading the file back checks that it decodes, and its size shows that one image pixel stands
    // for one widget pixel.
    EXPECT_TRUE(QImage(dir + "/controls.png").size() == sheet.size());
}
