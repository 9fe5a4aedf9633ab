// COLOR & STYLE and the colour card in the panel's overlay, drawn
// offscreen and probed where their geometry puts each colour; one drag
// through real X input.
#include "PanelViewSupport.h"

#include "panel/ColorStyleSection.h"
#include "panel/CustomColorPickerModal.h"
#include "support/UnderXFixture.h"
#include "paint/Ticker.h"
#include "widgets/controls/BarSlider.h"

namespace kestrune::test {
namespace {

// Drives the colour row and its picker card from a PAD whose colours the test chooses, then
// compares rendered pixels, the picker's model and the draft. The fixture stores and selects the
// PAD and builds the panel; a test then clicks a colour button and reaches the card through the
// overlay. The overlay's fades run on a stepped clock held here, so an opened card stays at the
// start of its fade until settleFades() moves that clock. A test that probes the card's own pixels
// has to settle first. One test class renders offscreen, the other sends mouse input through the X
// server.
struct ColorPanel : PanelViewFixture {
    void showPad(const QString& fill, const QString& border = "#00FF00")
    {
        // Parts are registered before makePanel() and the PAD is stored before it is selected, so
        // the draft and the store start out equal. The ticker goes in last because the overlay
        // belongs to the panel.
        registerPanelParts(parts);
        ButtonConfig b = store.buttons()[8];
        b.fillColor = fill;
        b.borderColor = border;
        b.presetBorderId = "5";
        b.style = "outline";
        store.setButton(8, b);
        select(b);
        makePanel({400, 1000});
        panel->overlay()->useTicker(fades);
    }
    // The card's fade in or out, run to its end.
    void settleFades()
    {
        // One second outlasts the 0.1 s fade in and the 0.15 s fade out that the PanelFade tests
        // step through, so one firing finishes either.
        fadeClock.advance(1);
        fades.fireDue();
    }
    ColorStyleSection* section() const
    {
        return qobject_cast<ColorStyleSection*>(panel->slotWidget(PanelSlot::ColorStyle));
    }
    // Null while the picker is closed, so tests assert it before using the card.
    CustomColorPickerModal* card() const
    {
        return qobject_cast<CustomColorPickerModal*>(panel->overlay()->drawerView(PanelDrawer::ColorPicker));
    }
    QPointF wheelCentre() const { return centreOf(card()->wheel()); }

    // Declared before the ticker, which is constructed from it.
    paint::SteppedClock fadeClock;
    paint::Ticker fades {fadeClock};
};

class ColorPickerView : public ::testing::Test, protected ColorPanel {};

TEST_F(ColorPickerView, TheWheelAndBarsShowHueSaturationBrightnessAndOpacity)
{
    // #330000 is hue 0 at full saturation and brightness 51/255 = 0.2, the value the brightness
    // bar is put back to further down.
    showPad("#330000");
    panel->show();
    // The card's expected top is computed from this anchor, which is filled in some time after
    // show().
    ASSERT_TRUE(waitFor([&] { return !model.anchorRect(PanelAnchor::ColorPicker).isEmpty(); }, 3000));
    section()->colorButton(ColorEditMode::background)->click();
    ASSERT_TRUE(card());
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::ColorPicker), FlagAnimation::EaseIn);
    settleFades();
    EXPECT_EQ(draft(), store.buttons()[8]) << "opening changes nothing";
    // Under the colour row, over the whole width.
    EXPECT_EQ(card()->geometry().top(), int(model.anchorRect(PanelAnchor::ColorPicker).bottom() + 5));
    EXPECT_EQ(card()->width(), panel->width());

    // The wheel at full brightness.
    card()->model().setBrightnessByUser(1.0);
    QImage img = draw();
    // Hue runs clockwise on screen, since y grows downwards: right is 0, down 0.25, left 0.5
    // (cyan) and up 0.75.
    const QPointF c = wheelCentre();
    EXPECT_TRUE(near(pixel(img, c), Qt::white, 12)) << "white at the centre";
    EXPECT_TRUE(near(pixel(img, c + QPointF(67, 0)), QColor(255, 0, 0), 24));
    EXPECT_TRUE(near(pixel(img, c + QPointF(0, 67)), QColor::fromHsvF(0.25f, 1, 1), 24));
    EXPECT_TRUE(near(pixel(img, c + QPointF(-67, 0)), QColor(0, 255, 255), 24));
    EXPECT_TRUE(near(pixel(img, c + QPointF(0, -67)), QColor::fromHsvF(0.75f, 1, 1), 24));

    // Each user slot's badge carries its pencil, light on the dark disc.
    for (int slot = 0; slot < 6; ++slot) {
        const QRectF r = card()->swatches()->swatchRect(ColorPickerModel::PresetType::user, slot);
        const QRectF badge(r.right() - 14, r.bottom() - 14, 15, 15);
        // Sampling starts 3 px inside the 15 px badge, which leaves 9 by 9 pixels; more than four
        // must be lighter than grey 110 to count as a pencil.
        int light = 0;
        for (int y = int(badge.top()) + 3; y < int(badge.bottom()) - 3; ++y)
            for (int x = int(badge.left()) + 3; x < int(badge.right()) - 3; ++x)
                light += qGray(img.pixel(at(card()->swatches(), {double(x), double(y)}).toPoint())) > 110;
        EXPECT_GT(light, 4) << "the badge of user slot " << slot << " is empty";
    }

    // Brightness back at 0.2: its thumb low on the bar, black at the
    // bottom, the hue at full brightness at the top.
    card()->model().setBrightnessByUser(0.2);
    img = draw();
    controls::BarSlider* b = card()->brightnessBar();
    const QRectF bt = b->trackRect();
    EXPECT_TRUE(near(pixel(img, at(b, {bt.center().x(), bt.bottom() - 2})), Qt::black, 12));
    EXPECT_TRUE(near(pixel(img, at(b, {bt.center().x(), bt.top() + 3})), QColor(250, 0, 0), 16));

    // The "O" bar under a white colour: near its bottom the checkerboard
    // shows, grey where row and column add up to an even number.
    card()->model().handleWheelDrag({70, 70});
    // The drag to (70, 70) hit the wheel's centre and took saturation to 0, so full brightness
    // makes the colour white.
    card()->model().setBrightnessByUser(1.0);
    img = draw();
    controls::BarSlider* o = card()->opacityBar();
    const QRectF ot = o->trackRect();
    // Cells are 6 px, and y lies 1 px into the lowest row that starts at least 9 px above the
    // bottom. A 140 px track gives floor(131 / 6) * 6 + 1 = 127, row 21; that row is odd, so the
    // even sum is in column 1 (x = 9) and the odd sum in column 0 (x = 3).
    const double y = std::floor((ot.height() - 9) / 6) * 6 + 1; // clear of the rounded corners
    const int row = int(y / 6);
    // White with 40 % of Qt::gray over it is about (217, 217, 219), far enough from white for a
    // tolerance of 12 to tell the two cells apart.
    const QColor grey = blend(Qt::white, Qt::gray, 0.4);
    const QPointF even = at(o, {ot.left() + (row % 2 ? 9 : 3), ot.top() + y});
    const QPointF odd = at(o, {ot.left() + (row % 2 ? 3 : 9), ot.top() + y});
    EXPECT_TRUE(near(pixel(img, even), grey, 12)) << pixel(img, even).name().toStdString();
    EXPECT_TRUE(near(pixel(img, odd), Qt::white, 12)) << pixel(img, odd).name().toStdString();
    saveScreenshot(img, "color_picker_card.png");
}

// Follows one card through a change of target, a preset pick, closing and the reset, checking in
// the draft which colour field each step touches.
TEST_F(ColorPickerView, ResetAndRebindingFromTheColourRow)
{
    showPad("#123456");
    panel->show();
    section()->colorButton(ColorEditMode::background)->click();
    ASSERT_TRUE(card());
    CustomColorPickerModal* first = card();
    EXPECT_EQ(card()->model().selection(), "#123456");

    // "Border" while the picker edits "Back Ground": the same card, now on the border.
    section()->colorButton(ColorEditMode::border)->click();
    EXPECT_EQ(card(), first);
    EXPECT_EQ(card()->model().selection(), "#00FF00");
    // The index comes from the presetBorderId of "5" that showPad() stored.
    EXPECT_EQ(card()->model().selectedPresetIndex(), 5);
    EXPECT_EQ(card()->model().hue(), QColor(0, 255, 0).hsvHueF());
    const QImage img = draw();
    const QPointF bg = centreOf(section()->colorButton(ColorEditMode::background));
    const QPointF border = centreOf(section()->colorButton(ColorEditMode::border));
    // The row shows through the hole in the mask, so the accent can be matched undimmed although
    // the fade was never settled.
    EXPECT_TRUE(anyPixelNear(img, QRectF(border + QPointF(-40, -20), QSizeF(6, 6)), PanelStyle::accentRed(), 8))
        << "the accent moves to Border";
    // The wider tolerance makes this check stricter: even a weak trace of the accent on the old
    // button fails it.
    EXPECT_FALSE(anyPixelNear(img, QRectF(bg + QPointF(-40, -20), QSizeF(6, 6)), PanelStyle::accentRed(), 30));
    card()->model().selectTopPreset(3);
    EXPECT_EQ(draft().borderColor, "#FF3B30");
    EXPECT_EQ(draft().fillColor, "#123456");

    card()->closeButton()->click();
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::ColorPicker));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::ColorPicker), FlagAnimation::EaseOut);
    section()->resetButton()->click();
    const ButtonConfig d = draft();
    // Compared with an engaged optional, so a reset that dropped the fill field altogether would
    // fail.
    EXPECT_EQ(d.fillColor, std::optional<QString>(""));
    EXPECT_EQ(d.borderColor, "clear");
    EXPECT_EQ(d.iconColor, "clear");
    EXPECT_FALSE(d.presetFillId || d.presetBorderId || d.presetIconId);
    EXPECT_EQ(d.colorClass, "standby-gray");
    // showPad() set this style, and the reset leaves it as it was.
    EXPECT_EQ(d.style, "outline");
    EXPECT_EQ(editor.draftConfig(), d);
}

class ColorPickerUnderX : public UnderXTest, protected ColorPanel {};

TEST_F(ColorPickerUnderX, ADragThatLeavesTheDiscKeepsFullSaturation)
{
    showPad("#808080");
    ASSERT_TRUE(showAt(*panel, {40, 20}));
    ASSERT_TRUE(waitFor([&] { return !model.anchorRect(PanelAnchor::ColorPicker).isEmpty(); }, 3000));
    // The font button edits iconColor. The fade clock stands still in this test, so the card takes
    // the mouse while still at the start of its fade.
    clickAt(global(*panel, centreOf(section()->colorButton(ColorEditMode::font))));
    ASSERT_TRUE(waitFor([&] { return card() && card()->isVisible(); }, 3000));
    ASSERT_TRUE(waitFor([&] { return card()->wheel()->isVisible(); }, 3000));
    const QPointF c = wheelCentre();

    press(global(*panel, c + QPointF(20, 0)));
    // The press alone must already pick a colour, before the pointer moves.
    ASSERT_TRUE(waitFor([&] { return draft().iconColor != "clear" && card()->model().saturation() > 0; }, 3000));
    // The points lie on one ray, so the hue stays constant while the distance grows from about 41
    // to 144 px and passes the rim.
    for (double x : {40.0, 60.0, 90.0, 140.0})
        moveTo(global(*panel, c + QPointF(x, -x / 4)), true);
    release(global(*panel, c + QPointF(140, -35)));
    ASSERT_TRUE(waitFor([&] { return card()->model().saturation() == 1.0; }, 3000));
    // atan2(35, 140) is about 0.245 rad or 0.039 of a turn; the ray points above the horizontal,
    // so the hue wraps to about 0.961. The tolerance leaves room for whole-pixel mouse positions.
    EXPECT_NEAR(card()->model().hue(), 1 - std::atan2(35, 140) / (2 * M_PI), 0.01);
    EXPECT_TRUE(model.isDrawerOpen(PanelDrawer::ColorPicker)) << "the card keeps the drag";
}

} // namespace
} // namespace kestrune::test
