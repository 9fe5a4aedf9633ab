// The TRIGGER block, ICON DESIGN and DEBOUNCE in a panel drawn offscreen:
// their colours where their layout puts them, the trash that comes and goes
// with the image, the blinking outline of "Set Image" on a stepped clock and
// the chips a custom macro dims.
#include "PanelViewSupport.h"

#include "editor/DebounceBtn.h"
#include "icons/IconTestImages.h"
#include "paint/MonotonicClock.h"
#include "paint/Palette.h"
#include "panel/DebounceSection.h"
#include "panel/IconDesignSection.h"
#include "panel/MacroScriptText.h"
#include "panel/PanelSectionWidgets.h"
#include "panel/TriggerTargetSection.h"
#include "widgets/controls/TextField.h"


namespace kestrune::test {
namespace {

namespace palette = paint::palette;

// Compares pixels of the drawn sections with colours blended over the column's fill, so an
// expected value follows from a base colour and its opacity. A test changes the draft or the
// model, draws again and probes the new image, since an earlier image does not follow the change.
// The icon section gets the fixture's own ticker, so its outline blinks only when a test advances
// the clock and fires the ticker.
QByteArray png(QColor color) { return encoded(solidImage(64, 64, color), "png"); }

class PanelSections : public PanelViewTest {
protected:
    // Sections are registered before makePanel reads them. The body runs after the members are
    // built, so the ticker the factory hands on already exists.
    PanelSections()
    {
        parts.addSection(PanelSlot::TriggerBlock, makeTriggerTargetSection);
        parts.addSection(PanelSlot::IconDesign, [this](PanelPartContext& c, QWidget* parent) {
            return new IconDesignSection(c, parent, ticker);
        });
        parts.addSection(PanelSlot::Debounce, makeDebounceSection);
        select(store.buttons()[5]);
        makePanel();
        panel->show();
    }
    template <typename T> T* section(PanelSlot slot) const { return qobject_cast<T*>(panel->slotWidget(slot)); }
    // The widget's rectangle in panel coordinates, which are also the pixel coordinates of draw().
    QRectF rectOf(QWidget* w) const { return QRectF(at(w, {0, 0}), QSizeF(w->size())); }
    void edit(const std::function<void(ButtonConfig&)>& change)
    {
        ButtonConfig pad = draft();
        change(pad);
        editor.setDraftConfig(pad);
    }

    // Must stay declared before the ticker, which is built on it.
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
};

TEST_F(PanelSections, TheTriggerButtonsTheFieldAndSetImageInTheirColours)
{
    auto* trigger = section<TriggerTargetSection>(PanelSlot::TriggerBlock);
    auto* icons = section<IconDesignSection>(PanelSlot::IconDesign);
    ASSERT_TRUE(trigger && icons);
    edit([](ButtonConfig& p) { p.iconPath = QString(); });
    QImage img = draw();
    saveScreenshot(img, "panel_trigger_400x1000.png");

    // In the order of the buttons below: browser tab, captured apps, file.
    const QColor colours[] = {paint::hsb(122.0 / 360, 0.85, 0.85), paint::hsb(280.0 / 360, 0.85, 0.85),
                              paint::hsb(28.0 / 360, 0.8, 0.95)};
    QWidget* buttons[] = {trigger->browserTabButton(), trigger->capturedAppsButton(), trigger->selectFileButton()};
    for (int i = 0; i < 3; ++i) {
        const QRectF r = rectOf(buttons[i]);
        EXPECT_DOUBLE_EQ(r.height(), 28);
        // Probes 3 pixels in from the left edge at mid height, away from the label, where the fill
        // lies at 80 % over the column.
        EXPECT_TRUE(near(pixel(img, {r.left() + 3, r.center().y()}), blend(columnColor(), colours[i], 0.8))) << i;
        if (i > 0) {
            EXPECT_NEAR(r.width(), rectOf(buttons[0]).width(), 1) << "the three share the row";
        }
    }
    // Anchors are stored some time after the layout, so the first one is awaited; the two below
    // are then read directly.
    ASSERT_TRUE(waitFor([&] { return model.anchorRect(PanelAnchor::AppDrawer) == rectOf(buttons[1]); }, 2000));
    EXPECT_EQ(model.anchorRect(PanelAnchor::UrlDrawer), rectOf(buttons[0]));
    EXPECT_EQ(model.anchorRect(PanelAnchor::IconDrawer), rectOf(icons->setImageButton()));

    const QRectF field = rectOf(trigger->targetField());
    EXPECT_DOUBLE_EQ(field.height(), 28);
    // The right end of the field is probed because the placeholder text starts at the left.
    EXPECT_TRUE(near(pixel(img, {field.right() - 3, field.center().y()}), blend(columnColor(), Qt::white, 0.08)));
    EXPECT_EQ(trigger->targetField()->placeholderText(), "URL/Applications/Files");
    EXPECT_EQ(icons->iconTextField()->placeholderText(), "ICON TEXT");

    const QRectF image = rectOf(icons->setImageButton());
    EXPECT_TRUE(near(pixel(img, {image.left() + 3, image.center().y()}), QColor(0x30, 0x51, 0xBC)));
    EXPECT_FALSE(icons->trashButton()->isVisible());
    EXPECT_NEAR(rectOf(icons->iconTextField()).right() + 8, image.left(), 1);

    // No file is written under this path: a path in the draft is enough to bring the trash.
    edit([](ButtonConfig& p) { p.iconPath = "uploads/icons/btn_5_base_1.png"; });
    img = draw();
    ASSERT_TRUE(icons->trashButton()->isVisible());
    const QRectF trash = rectOf(icons->trashButton());
    EXPECT_TRUE(near(pixel(img, {trash.left() + 2, trash.top() + 4}), blend(columnColor(), palette::red(), 0.15)));
    EXPECT_NEAR(rectOf(icons->setImageButton()).right() + 8, trash.left(), 1);
    // The image rectangle dates from before the edit, so Set Image gave up the room that the trash
    // and its 8 pixel gap now take.
    EXPECT_NEAR(trash.right(), image.right(), 1) << "the row keeps its width";
}

TEST_F(PanelSections, SetImageBlinksJustOutsideWhileThereAreSuggestions)
{
    auto* icons = section<IconDesignSection>(PanelSlot::IconDesign);
    QImage img = draw();
    const QRectF image = rectOf(icons->setImageButton());
    // Two points outside the button: on the outline's line.
    const QPointF onLine(image.left() - 2, image.center().y());
    const QPointF inside(image.left() + 12, image.top() + 3);
    EXPECT_TRUE(near(pixel(img, onLine), columnColor(), 3)) << "no suggestions, no outline";

    const QString picture = home.root() + "/logo.png";
    writeFile(picture, png(Qt::green));
    // The suggestion arrives later from a real file, hence the wait for a candidate before
    // drawing.
    model.promptRecommendedIcon(picture);
    ASSERT_TRUE(waitFor([&] { return !model.iconSearch().recommendedIconCandidates().isEmpty(); }, 10000));
    img = draw();
    const QColor lit = pixel(img, onLine);
    EXPECT_FALSE(near(lit, columnColor(), 40)) << "the outline is lit";
    EXPECT_TRUE(near(pixel(img, inside), QColor(0x30, 0x51, 0xBC), 30)) << "the button itself is not covered";
    EXPECT_DOUBLE_EQ(icons->setImageOutline()->blink().strength(), 1.0);

    auto afterFlip = [&] {
        // Advancing the clock alone runs nothing; fireDue then delivers the flip that has come
        // due. Each call moves the blink on by one half.
        clock.advance(paint::kNeonBlinkInterval);
        ticker.fireDue();
        return pixel(draw(), onLine);
    };
    const QColor dimmed = afterFlip();
    EXPECT_DOUBLE_EQ(icons->setImageOutline()->blink().strength(), 0.35);
    // The lit glow saturates, so the dimmed one is well below it, not a plain 35 %.
    auto sum = [](QColor c) { return c.red() + c.green() + c.blue(); };
    EXPECT_LT(sum(dimmed), 0.7 * sum(lit)) << dimmed.name().toStdString() << " from " << lit.name().toStdString();
    EXPECT_FALSE(near(dimmed, columnColor(), 30));
    // The second flip brings back full strength, so the colour must match the first lit one.
    EXPECT_TRUE(near(afterFlip(), lit, 4)) << "lit again 0.7 s later";

    model.iconSearch().clearCandidates();
    EXPECT_TRUE(near(pixel(draw(), onLine), columnColor(), 3));
}

TEST_F(PanelSections, AMacroDimsTheChipsShorterThanItAndAnEmptyValueReads250)
{
    auto* debounce = section<DebounceSection>(PanelSlot::Debounce);
    ASSERT_TRUE(debounce);
    // Resets the optional itself, so the draft holds no value, which is not the same as holding
    // 250.
    edit([](ButtonConfig& p) { p.debounceMs.reset(); });
    QImage img = draw();
    EXPECT_EQ(debounce->header()->title(), "DEBOUNCE: 250 ms");
    // A chip's rectangle is local to the section and is moved into panel coordinates for probing
    // and clicking.
    auto chip = [&](int i) { return debounce->chipRect(i).translated(at(debounce, {0, 0})); };
    auto corner = [&](int i) { return chip(i).topLeft() + QPointF(4, 5); };
    const QColor chosen = blend(columnColor(), palette::red(), 0.85);
    const QColor idle = blend(columnColor(), Qt::white, 0.08);
    EXPECT_TRUE(near(pixel(img, corner(4)), chosen)) << "250 stands for an empty value";
    EXPECT_TRUE(near(pixel(img, corner(0)), idle, 4));

    edit([](ButtonConfig& p) { p.actionURL = customMacroActionURL("Cmd + C\n500\nCmd + V"); });
    // The macro's own wait is 500 ms and the minimum comes out 40 above it, so a chip of 500 would
    // be too short as well.
    EXPECT_EQ(debounce->minimumMs(), 540);
    img = draw();
    // Dimming draws the chip at 30 % over the column: the red of the chosen chip is blended once
    // at 85 % and the result again at 30 %.
    EXPECT_TRUE(near(pixel(img, corner(4)), blend(columnColor(), chosen, 0.3), 6)) << "chosen, but dimmed";
    EXPECT_TRUE(near(pixel(img, corner(6)), blend(columnColor(), idle, 0.3), 3));
    EXPECT_TRUE(near(pixel(img, corner(7)), idle, 4)) << "1000 stays in use";

    click(*panel, chip(2).center());
    // The value is still unset, so neither the macro nor the click wrote one.
    EXPECT_FALSE(draft().debounceMs) << "a dimmed chip takes no click";
    click(*panel, chip(7).center());
    EXPECT_EQ(draft().debounceMs, 1000);
    EXPECT_EQ(debounce->header()->title(), "DEBOUNCE: 1000 ms");
    EXPECT_TRUE(near(pixel(draw(), corner(7)), chosen));
}

} // namespace
} // namespace kestrune::test
