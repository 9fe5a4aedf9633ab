// The colour picker's model on the panel: placement, the colour text, the
// wheel and bar maths, the presets and their storage, and that opening the
// card never changes a PAD.
#include "PanelTestSupport.h"

#include "core/Settings.h"
#include "panel/ColorPickerModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>

namespace kestrune::test {
namespace {

using PresetType = ColorPickerModel::PresetType;

// The gap to the anchor is 5. In the first row the card starts at 220 + 5 = 225, and its content
// of 322 is drawn whole in a taller frame of 479, which ends at 704. In the second row 405 + 322 =
// 727 would run past that, so the card goes above, ends at 380 - 5 = 375 and starts at 53.
TEST(ColorPickerPlacement, HangsBelowWhenItFitsElseAboveAndNeverShorterThan100)
{
    const struct {
        double height, top, bottom;
        double y, frameHeight, drawn;
        // True where the content is cut. In the third row neither side has room for 322, so frame
        // and drawn height are both held at 100. The frame then runs from 35 to 135 and overlaps
        // the anchor at 100 to 120: the least height wins over the gap.
        bool scrolls;
    } rows[] = {
        {800, 200, 220, 225, 479, 322, false},
        {800, 380, 400, 53, 322, 322, false},
        {400, 100, 120, 35, 100, 100, true},
    };
    for (const auto& r : rows) {
        const PickerPlacement p = pickerFrame({360, r.height}, QRectF(16, r.top, 280, r.bottom - r.top));
        EXPECT_EQ(p.frame, QRectF(0, r.y, 360, r.frameHeight)) << r.top;
        EXPECT_EQ(p.drawnHeight, r.drawn) << r.top;
        EXPECT_EQ(p.scrolls, r.scrolls) << r.top;
    }
}

TEST(ColorPickerText, AddsTheAlphaPairExactlyBelowFullOpacity)
{
    // Full opacity is judged before rounding: 0.999 gives 254.745, rounds to 255 and still gets
    // its FF, while exactly 1 gets no pair. 0.998 gives 254.49 and so FE, 0.5 gives 127.5 and goes
    // up to 128, which is 80, and 0.2 gives 51, which is 33.
    const QColor c = QColor::fromRgb(0x12, 0xAB, 0xEF);
    EXPECT_EQ(hexString(c, 1), "#12ABEF");
    EXPECT_EQ(hexString(c, 0.999), "#12ABEFFF");
    EXPECT_EQ(hexString(c, 0.998), "#12ABEFFE");
    EXPECT_EQ(hexString(c, 0.5), "#12ABEF80");
    EXPECT_EQ(hexString(c, 0.2), "#12ABEF33");
    EXPECT_EQ(hexString(QColor::fromHsvF(0.5f, 1.0f, 1.0f), 0), "#00FFFF00");
}

TEST(ColorPickerWheel, HueRunsClockwiseFromThreeOClockAndTheRimHoldsSaturation)
{
    // A wheel 140 across has its centre at (70, 70) and a radius of 70. y grows downward, so (70,
    // 140) is a quarter turn clockwise, hue 0.25. (105, 70) lies 35 out, saturation 0.5. The last
    // two points lie outside and are held at saturation 1 with their direction kept.
    const struct {
        QPointF point;
        double hue, saturation;
    } rows[] = {
        {{70, 70}, 0, 0}, {{140, 70}, 0, 1}, {{70, 140}, 0.25, 1}, {{0, 70}, 0.5, 1},
        {{70, 0}, 0.75, 1}, {{105, 70}, 0, 0.5}, {{400, 70}, 0, 1}, {{70, -300}, 0.75, 1},
    };
    for (const auto& r : rows) {
        const HueSaturation hs = wheelHueSaturation(r.point, 140);
        EXPECT_NEAR(hs.hue, r.hue, 1e-12) << r.point.x() << "," << r.point.y();
        EXPECT_NEAR(hs.saturation, r.saturation, 1e-12) << r.point.x() << "," << r.point.y();
        const QPointF knob = QPointF(70, 70) + wheelKnobOffset(hs.hue, hs.saturation, 140);
        // A point beyond the rim cannot come back, since its knob sits on the rim. The condition
        // drops the rim points as well, which leaves (70, 70) and (105, 70) for the round trip.
        if (hs.saturation < 1) {
            EXPECT_NEAR(QLineF(knob, r.point).length(), 0, 1e-9);
        }
    }
}

class ColorPicker : public PanelTest {
protected:
    // A PAD with these colours, the picker opened on one of them as the
    // colour buttons open it.
    void open(ColorEditMode mode, const ButtonConfig& pad)
    {
        // The picker is built from the panel's model alone, so the PAD, the mode, the initial
        // colour and the drawer must all be set before it. The copy in stored lets a test tell
        // whether opening changed the draft.
        store.setButton(pad.index, pad);
        select(pad);
        stored = pad;
        model.setColorPickerMode(mode);
        model.setInitialColorForPicker(mode == ColorEditMode::background ? pad.fillColor
                                       : mode == ColorEditMode::border ? pad.borderColor
                                                                       : pad.iconColor);
        model.setDrawerOpen(PanelDrawer::ColorPicker, true);
        picker = std::make_unique<ColorPickerModel>(model);
        picker->appeared();
        // Runs whatever the opening queued, so that a late write to the draft happens before the
        // checks and not after them.
        QCoreApplication::processEvents();
    }
    ButtonConfig padWith(const QString& fill, const QString& fillId = {})
    {
        // Each call takes the next button, from index 10 on, so the PADs of one test do not share
        // a slot. An empty fillId keeps the preset id the button already has.
        ButtonConfig b = store.buttons()[next++];
        b.fillColor = fill;
        if (!fillId.isEmpty())
            b.presetFillId = fillId;
        return b;
    }
    static QString python(const QString& program)
    {
        QProcess p;
        p.start("python3", {"-c", program});
        // If python3 is missing or hangs, this fails and the text returned is empty or cut short,
        // so callers compare against it rather than assume an answer.
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    std::unique_ptr<ColorPickerModel> picker;
    ButtonConfig stored;
    int next = 10;
};

TEST_F(ColorPicker, OpeningOnAnyColourLeavesThePadAsStored)
{
    for (const char* colour : {"clear", "#FF000080", "#33333333", "#20202040", "#0A0A0A", "red", "#XYZ"}) {
        open(ColorEditMode::background, padWith(colour, "99"));
        EXPECT_EQ(draft(), stored) << colour;
        EXPECT_EQ(picker->selection(), colour);
    }
    // The id 99 with the text "clear" is read back as the first top preset, index 0, with opacity
    // 0.
    open(ColorEditMode::background, padWith("clear", "99"));
    EXPECT_EQ(picker->selectedPresetType(), PresetType::top);
    EXPECT_EQ(picker->selectedPresetIndex(), 0);
    EXPECT_EQ(picker->opacity(), 0);

    // A palette word: the working colour stays, nothing is highlighted.
    open(ColorEditMode::background, padWith("red", "3"));
    EXPECT_FALSE(picker->selectedPresetType());
    EXPECT_EQ(picker->brightness(), 1);
    EXPECT_EQ(picker->saturation(), 0);
}

TEST_F(ColorPicker, ReadsHueSaturationAndBrightnessAsColorsysDoes)
{
    const QStringList colours = {"#34C759", "#FF3B30", "#202040", "#7A7A7D", "#000000", "#AF52DE"};
    // The first colour, #34C759, is 52, 199, 89: brightness 199/255 = 0.780, saturation 147/199 =
    // 0.739 and hue (2 + 37/147)/6 = 0.375. Black is the edge case, where colorsys gives 0 for all
    // three.
    QString program = "import colorsys\n";
    // QString::arg replaces only a % followed by a digit, so Python's own %.6f comes through
    // untouched.
    for (const QString& c : colours)
        program += QString("r,g,b=int('%1',16)/255,int('%2',16)/255,int('%3',16)/255\n"
                           "print('%.6f %.6f %.6f' % colorsys.rgb_to_hsv(r,g,b))\n")
                       .arg(c.mid(1, 2), c.mid(3, 2), c.mid(5, 2));
    const QStringList expected = python(program).split('\n');
    // Must stop here on a mismatch, because the loop indexes expected by colour. A failed Python
    // run gives one empty line instead of six.
    ASSERT_EQ(expected.size(), colours.size());
    for (qsizetype i = 0; i < colours.size(); ++i) {
        open(ColorEditMode::border, [&] {
            ButtonConfig b = store.buttons()[next++];
            b.borderColor = colours[i];
            return b;
        }());
        const QStringList hsv = expected[i].split(' ');
        EXPECT_NEAR(picker->hue(), hsv[0].toDouble(), 1e-4) << colours[i].toStdString();
        EXPECT_NEAR(picker->saturation(), hsv[1].toDouble(), 1e-4) << colours[i].toStdString();
        EXPECT_NEAR(picker->brightness(), hsv[2].toDouble(), 1e-4) << colours[i].toStdString();
        EXPECT_EQ(picker->opacity(), 1);
    }

    // And back: a wheel point at a brightness as colorsys writes it.
    open(ColorEditMode::background, padWith("#FFFFFF"));
    // Comes before the drag, which keeps the brightness it finds. White would otherwise leave it
    // at 1.
    picker->setBrightnessByUser(0.6);
    picker->handleWheelDrag({70 + 35, 70 + 35}); // hue 1/8, saturation 0.707
    const HueSaturation hs = wheelHueSaturation({105, 105}, 140);
    // Seventeen significant digits carry a double over without loss. Hue 0.125, saturation 0.7071
    // and brightness 0.6 give 153, 126 and 45, so the text is #997E2D.
    const QString rgb = python("import colorsys\nprint('#%02X%02X%02X' % tuple(round(v*255) for v in colorsys.hsv_to_rgb("
                               + QString::number(hs.hue, 'g', 17) + "," + QString::number(hs.saturation, 'g', 17)
                               + ",0.6)))");
    EXPECT_EQ(draft().fillColor, rgb);
}

TEST_F(ColorPicker, PresetsWriteTheirTextAndIdAndOnlyTheWheelLeavesATopPreset)
{
    open(ColorEditMode::font, [&] {
        ButtonConfig b = store.buttons()[5];
        b.iconColor = "#FFFFFF";
        return b;
    }());
    picker->selectTopPreset(2);
    EXPECT_EQ(draft().iconColor, "#33333333");
    EXPECT_EQ(draft().presetIconId, "2");
    EXPECT_NEAR(picker->opacity(), 0.2, 1e-6);

    picker->selectTopPreset(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(draft().iconColor, "clear") << "clear stays clear";
    // The first preset's id is 99 and not 0, because 0 is what a free pick on the wheel writes, as
    // the drag further down shows.
    EXPECT_EQ(draft().presetIconId, "99");
    EXPECT_EQ(editor.draftConfig(), draft());

    // The bars keep the highlight and the preset's id.
    picker->selectTopPreset(5);
    picker->setBrightnessByUser(0.5);
    EXPECT_NE(draft().iconColor, "#34C759");
    EXPECT_EQ(draft().presetIconId, "5");
    EXPECT_EQ(picker->selectedPresetIndex(), 5);
    // The wheel does not.
    picker->handleWheelDrag({10, 70});
    EXPECT_EQ(draft().presetIconId, "0");
    EXPECT_FALSE(picker->selectedPresetType());
    // The old picker goes first, so that the new one can know of the free pick only through the
    // panel's model.
    picker.reset();
    picker = std::make_unique<ColorPickerModel>(model);
    picker->appeared();
    EXPECT_FALSE(picker->selectedPresetType()) << "a free pick highlights nothing on reopening";
}

TEST_F(ColorPicker, UserSlotsAreEditedByTheWheelAndStoredOnClosing)
{
    // Five texts are stored for six slots. Loading fills the last one with #34C759 and leaves the
    // small letters of "#ffffff" alone; only selecting that slot rewrites it in capitals.
    Settings::shared().setValue(ColorPickerModel::userDefaultsKey,
                                QStringList {"#111111", "#222222", "#333333", "#444444", "#ffffff"});
    open(ColorEditMode::background, padWith("#000000"));
    EXPECT_EQ(picker->userPresets(),
              (QStringList {"#111111", "#222222", "#333333", "#444444", "#ffffff", "#34C759"}));

    picker->selectUserPreset(4);
    EXPECT_EQ(draft().fillColor, "#FFFFFF");
    EXPECT_EQ(picker->userPresets()[4], "#FFFFFF");

    picker->selectUserPreset(2);
    EXPECT_EQ(draft().presetFillId, "83");
    // The point (140, 70) is hue 0 at saturation 1. Slot 2 holds #333333, brightness 51/255 = 0.2,
    // hence #330000. Unlike a top preset, a user slot keeps its id 83 under the wheel and takes
    // the new colour itself.
    picker->handleWheelDrag({140, 70});
    EXPECT_EQ(draft().fillColor, "#330000") << "at the slot's brightness";
    EXPECT_EQ(picker->userPresets()[2], "#330000");
    EXPECT_EQ(draft().presetFillId, "83");
    picker->disappeared();
    // Drops the shared settings, so that the checks below look at what reached the file and not at
    // a value still in memory.
    Settings::resetShared();
    QFile file(Settings::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("#330000")) << "closing writes the settings file";
    EXPECT_EQ(Settings::shared().value(ColorPickerModel::userDefaultsKey).toStringList()[2], "#330000");

    picker = std::make_unique<ColorPickerModel>(model);
    picker->appeared();
    EXPECT_FALSE(picker->selectedPresetType()) << "a user slot is never highlighted on opening";

    // Too many texts, a single text, and six numbers. The last has the right count and would turn
    // into texts if converted, so the loader has to look at the type of the entries too. Any of
    // them gives the defaults, whereas a short list is filled up.
    for (const QVariant& bad : {QVariant(QStringList {"a", "b", "c", "d", "e", "f", "g"}), QVariant("#FFFFFF"),
                                QVariant(QVariantList {1, 2, 3, 4, 5, 6})}) {
        Settings::shared().setValue(ColorPickerModel::userDefaultsKey, bad);
        picker->loadUserPresets();
        EXPECT_EQ(picker->userPresets(), ColorPickerModel::defaultUserColors());
    }
}

TEST_F(ColorPicker, ADragOutsideTheDiscKeepsFullSaturation)
{
    open(ColorEditMode::background, padWith("#808080"));
    // The centre has no direction, so its hue is fixed at 0. The second point lies 570 to the left
    // of it, far over the radius of 70, and is held at saturation 1 with hue 0.5.
    picker->handleWheelDrag({70, 70});
    EXPECT_EQ(picker->saturation(), 0);
    EXPECT_EQ(picker->hue(), 0);
    picker->handleWheelDrag({-500, 70});
    EXPECT_EQ(picker->saturation(), 1);
    EXPECT_DOUBLE_EQ(picker->hue(), 0.5);
}

} // namespace
} // namespace kestrune::test
