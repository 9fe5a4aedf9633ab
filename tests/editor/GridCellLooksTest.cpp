// What a grid cell shows, from the PAD and its flags: the empty-PAD face,
// the colours and the mode hint.
#include "editor/GridCellLooks.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "support/TempHome.h"
#include "widgets/preview/ColorTokens.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::cellLooks;

namespace {

// A PAD that counts as blank: no label, action, emoji, icon or fill is set. The border is "clear"
// rather than unset, since an unset one is drawn red. The index matters only where it ends up in a
// name, such as btn_4.
ButtonConfig blankPad(int64_t index = 0)
{
    ButtonConfig pad;
    pad.page = 1;
    pad.index = index;
    pad.style = "filled";
    pad.borderColor = "clear";
    return pad;
}

// Without a mode the cell is selected but no panel is open, which is a case of its own for the
// hint.
GridCellState selected(std::optional<QString> mode = std::nullopt)
{
    GridCellState s;
    s.isSelected = true;
    s.activePanelMode = std::move(mode);
    return s;
}

} // namespace

TEST(GridCellLooks, BlankPads)
{
    EXPECT_TRUE(isBlankPad(blankPad(), false));
    EXPECT_FALSE(isBlankPad(blankPad(), true)) << "never while selected";
    // Default labels count as no label. The match is by case and by exact spacing: "TRACK PAD"
    // passes, while "track pad" and "TRACK  PAD" with two spaces do not. "PADDLE" passes as "PAD
    // 5" does.
    for (const char* label : {"PAD 5", "Button", "monitor", "TrackPad", "TRACK PAD", "PADDLE", ""})
        EXPECT_TRUE(isBlankPad([&] { auto p = blankPad(); p.label = label; return p; }(), false)) << label;
    for (const char* label : {"TRACK  PAD", "Lights", "pad 5", "track pad"})
        EXPECT_FALSE(isBlankPad([&] { auto p = blankPad(); p.label = label; return p; }(), false)) << label;

    // Applies one change to a fresh blank PAD, so that no case builds on the one before. An action
    // or emoji of nothing but white space still leaves the PAD blank.
    auto with = [](auto change) {
        ButtonConfig p = blankPad();
        change(p);
        return isBlankPad(p, false);
    };
    EXPECT_TRUE(with([](ButtonConfig& p) { p.actionURL = " \n"; p.emoji = "\t"; }));
    EXPECT_TRUE(with([](ButtonConfig& p) { p.fillColor = "standby-gray"; }));
    EXPECT_TRUE(with([](ButtonConfig& p) { p.fillColor = "clear"; }));
    EXPECT_TRUE(with([](ButtonConfig& p) { p.iconPath = ""; }));
    EXPECT_FALSE(with([](ButtonConfig& p) { p.actionURL = "sys://control"; }));
    EXPECT_FALSE(with([](ButtonConfig& p) { p.emoji = "🔥"; }));
    EXPECT_FALSE(with([](ButtonConfig& p) { p.iconPath = "uploads/icons/btn_0.png"; }));
    EXPECT_FALSE(with([](ButtonConfig& p) { p.fillColor = "go-green"; }));
}

TEST(GridCellLooks, ColoursAndWidths)
{
    const QColor faceGrey = colorFromToken(QString("#222222"));
    const QColor edgeRed = colorFromToken(QString("#FF3B30"));
    const GridCellState idle;
    GridCellState target, source, both;
    target.isDropTarget = true;
    source.isDragSource = true;
    both.isDropTarget = both.isDragSource = true;

    ButtonConfig pad = blankPad();
    pad.borderColor.reset();
    EXPECT_EQ(fillColor(pad, idle), faceGrey);
    EXPECT_EQ(borderColor(pad, idle), edgeRed);
    EXPECT_EQ(borderWidth(pad, idle), 1) << "a PAD without a border colour: 1 point of red";
    // An empty fill and the standby grey both end in the same face colour as no fill at all.
    for (const char* fill : {"", "standby-gray"}) {
        pad.fillColor = fill;
        EXPECT_EQ(fillColor(pad, idle), faceGrey) << fill;
    }
    pad.fillColor = "clear";
    EXPECT_EQ(fillColor(pad, idle).alpha(), 0);
    pad.fillColor = "go-green";
    EXPECT_EQ(fillColor(pad, idle), colorFromToken(QString("go-green")));

    pad.borderColor = "ocean-blue";
    EXPECT_EQ(borderColor(pad, idle), colorFromToken(QString("ocean-blue")));
    EXPECT_EQ(borderWidth(pad, idle), 2);
    // A border that can't be read differs from an unset one: it is transparent, not red, though
    // both are 1 point wide.
    pad.borderColor = "#nothex";
    EXPECT_EQ(borderColor(pad, idle).alpha(), 0) << "a broken colour is drawn as such ...";
    EXPECT_EQ(borderWidth(pad, idle), 1) << "... 1 point wide";

    // The PAD still has its green fill and its broken border here, so these checks also show that
    // the drag states override the PAD's own colours and widths.
    EXPECT_EQ(fillColor(pad, target), paint::withOpacity(paint::palette::blue(), 0.3));
    EXPECT_EQ(borderColor(pad, target), paint::palette::blue());
    EXPECT_EQ(fillColor(pad, source), paint::withOpacity(paint::palette::orange(), 0.2));
    EXPECT_EQ(borderColor(pad, source), paint::palette::orange());
    EXPECT_EQ(fillColor(pad, both), fillColor(pad, target)) << "the drop target wins";
    EXPECT_EQ(borderWidth(pad, target), 2);
    EXPECT_EQ(borderWidth(pad, source), 2);
    EXPECT_EQ(scale(idle), 1.0);
    EXPECT_EQ(scale(target), 1.05);
    EXPECT_EQ(scale(source), 0.9);
    // With both flags set the two rules go opposite ways: colours follow the drop target, while
    // the size follows the drag source.
    EXPECT_EQ(scale(both), 0.9) << "the drag source wins";

    // For text "clear" means white, the same as unset. For a fill it means transparent, as checked
    // above.
    for (const std::optional<QString>& unset : {std::optional<QString>(), std::optional<QString>(""),
                                                 std::optional<QString>("clear")}) {
        pad.iconColor = unset;
        EXPECT_EQ(textColor(pad), QColor(Qt::white));
    }
    pad.iconColor = "caution-amber";
    EXPECT_EQ(textColor(pad), colorFromToken(QString("caution-amber")));
}

TEST(GridCellLooks, ModeHints)
{
    test::TempHome home;
    const QString data = home.dataFolder();
    // A hint names the panel mode when the PAD's action does not fit it, and nullopt means that it
    // fits. Short names are spelled out (CTRL gives CONTROL, WORK gives WORKSPACE), case does not
    // matter for "trackpad", and a mode with no rule of its own, "view", gives its name in
    // capitals whatever the action.
    struct Case {
        const char* mode;
        const char* url;
        std::optional<QString> hint;
    } cases[] = {
        {"CTRL", "sys://control", QString("CONTROL")},
        {"CTRL", "sys://shortcut?key=c&mods=cmd", std::nullopt},
        {"CONTROL", "sys://knob/scroll?axis=y", std::nullopt},
        {"CONTROL", "sys://monitor/cpu", QString("CONTROL")},
        {"MON", "sys://monitor", QString("MONITOR")},
        {"MONITOR", "sys://monitor/cpu?format=bar", std::nullopt},
        {"TRIG", "", QString("TRIGGER")},
        {"TRIG", "https://example.com", std::nullopt},
        {"TRIGGER", "sys://dimmer", std::nullopt},     // not one of TRIGGER's excluded prefixes
        {"TRIGGER", "sys://macro?x", QString("TRIGGER")},
        {"TrackPad", "sys://trackpad?expand=3x3", std::nullopt},
        {"trackpad", "sys://trackpad", QString("TRACKPAD")},
        {"WORK", "sys://workspace/save?preset=1", QString("WORKSPACE")},  // no layout file yet
        {"view", "anything", QString("VIEW")},
    };
    for (const Case& c : cases) {
        // Index 4 makes this PAD btn_4, the name in the layout file written further down. The WORK
        // case needs that file not to exist yet, so this loop has to run first.
        ButtonConfig pad = blankPad(4);
        pad.actionURL = c.url;
        EXPECT_EQ(modeHint(pad, selected(QString(c.mode)), data), c.hint) << c.mode << " " << c.url;
    }

    ButtonConfig pad = blankPad(4);
    pad.actionURL = "sys://control";
    EXPECT_FALSE(modeHint(pad, selected(), data)) << "no panel mode, no hint";
    GridCellState unselected = selected(QString("CTRL"));
    unselected.isSelected = false;
    EXPECT_FALSE(modeHint(pad, unselected, data));

    pad.actionURL = "sys://workspace/save?preset=1";
    ASSERT_TRUE(test::writeFile(data + "/workspace_layout_btn_4.json", "[]"));
    EXPECT_FALSE(modeHint(pad, selected(QString("WORKSPACE")), data)) << "fits while the layout file exists";
    // The layout file is still there, but a bare workspace address does not fit even so.
    pad.actionURL = "sys://workspace";
    EXPECT_EQ(modeHint(pad, selected(QString("WORKSPACE")), data), QString("WORKSPACE"));

    // The name comes from the index, not the page: the PAD is on page 1 with index 4.
    EXPECT_EQ(identity(pad, true), "btn_4_true");
    EXPECT_EQ(identity(pad, false), "btn_4_false");
}
