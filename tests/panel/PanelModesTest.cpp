// The mode tabs: fresh defaults per mode, the cache of modes left, and the
// switches that must leave a PAD alone.
#include "PanelTestSupport.h"

#include "model/PadActionParser.h"

namespace kestrune::test {
namespace {

class PanelModes : public PanelTest {
protected:
    ButtonConfig safari() const
    {
        ButtonConfig b = store.buttons()[0];
        b.label = "Safari";
        b.actionURL = "/Applications/Safari.app";
        b.emoji = "🧭";
        b.style = "outline";
        b.debounceMs = 500;
        b.fillColor = "#112233";
        b.borderColor = "#445566";
        b.iconColor = "#778899";
        b.iconPath = "uploads/icons/btn_0_base_1.png";
        b.targetApp = "Safari.app";
        b.turboCount = 3;
        return b;
    }
};

TEST_F(PanelModes, AFreshModeKeepsOnlyPlaceAndTimingAndARevisitedModeGetsBackWhatItHad)
{
    select(safari());
    model.selectMode("CONTROL");
    ButtonConfig c = draft();
    EXPECT_EQ(c.actionURL, "sys://control");
    EXPECT_EQ(c.label, "");
    EXPECT_EQ(c.emoji, "");
    EXPECT_EQ(c.colorClass, "standby-gray");
    EXPECT_EQ(c.borderColor, "clear");
    EXPECT_EQ(c.iconColor, "clear");
    // Present and empty, not absent.
    EXPECT_EQ(c.fillColor, std::optional<QString>(""));
    EXPECT_EQ(c.iconPath, std::optional<QString>(""));
    EXPECT_EQ(c.targetApp, std::optional<QString>(""));
    EXPECT_EQ(c.style, "outline");
    EXPECT_EQ(c.debounceMs, 500);
    EXPECT_EQ(c.turboCount, 3);
    EXPECT_EQ(c.page, 1);

    // Edits made while in CONTROL belong to CONTROL.
    c.label = "Vol";
    c.debounceMs = 800;
    model.editDraft(c);
    model.selectMode("TRIGGER");
    EXPECT_EQ(draft(), safari()) << "every field as it was left, debounce included";
    model.selectMode("CONTROL");
    EXPECT_EQ(draft(), c);

    const int changes = draftChanges;
    model.selectMode("CONTROL");
    EXPECT_EQ(draftChanges, changes) << "the tab already selected does nothing";
}

TEST_F(PanelModes, EachModeWritesItsOwnAddress)
{
    const struct {
        int page, index;
        const char* mode;
        const char* url;
    } rows[] = {
        {2, 4, "WORKSPACE", "sys://workspace/restore?id=btn_34"},
        {1, 0, "WORKSPACE", "sys://workspace/restore?id=btn_0"},
        {1, 5, "MONITOR", "sys://monitor"},
        {1, 6, "TRACKPAD", "sys://trackpad"},
        {1, 7, "CONTROL", "sys://control"},
    };
    for (const auto& r : rows) {
        ButtonConfig b = store.buttons()[(r.page - 1) * 30 + r.index];
        b.actionURL = "https://example.com";
        select(b);
        model.selectMode(r.mode);
        EXPECT_EQ(draft().actionURL, r.url) << r.mode << " " << r.page << "/" << r.index;
        model.selectMode("TRIGGER");
        EXPECT_EQ(draft().actionURL, "https://example.com");
    }
}

// A switch that only follows the URL (a selection, a typed address, Clear)
// finds the URL in its mode and changes nothing: knobs, "macro://" and the
// monitor's volume knob are CONTROL PADs, whatever tab showed before.
TEST_F(PanelModes, FollowingTheAddressChangesNothing)
{
    const struct {
        const char* url;
        const char* shown; // the tab of the PAD selected before
    } rows[] = {
        {"sys://knob/volume?type=dj", "sys://monitor/cpu"},
        {"sys://knob/scroll?axis=y", ""},
        {"sys://knob/dimmer?target=1", "sys://workspace/restore?id=btn_8"},
        {"sys://monitor/volume?format=ring", "sys://monitor/cpu"},
        {"sys://brightness?up", "/bin"},
        {"macro://copy", "sys://trackpad"},
        {"sys://trackpad?expand=4x4", "sys://control"},
        {"sys://monitor/cpu?format=ring", ""},
        {"sys://workspace/restore?id=btn_9", ""},
        {"", "sys://control"},
        {"  https://example.com  ", "sys://monitor/mem"},
    };
    for (const auto& r : rows) {
        ButtonConfig before = store.buttons()[8];
        before.actionURL = r.shown;
        select(before);
        ButtonConfig b = store.buttons()[9];
        b.actionURL = r.url;
        b.label = "Kept";
        select(b);
        EXPECT_EQ(draft(), b) << r.url;
        EXPECT_TRUE(model.modeCache().isEmpty()) << r.url;
    }

    // Typing a shortcut address under TRIG moves the tab, not the draft.
    ButtonConfig typed = store.buttons()[9];
    select(typed);
    typed.actionURL = "sys://shortcut?key=up&mods=ctrl";
    editor.setDraftConfig(typed);
    editor.setSelectedPanelMode(PadActionParser::actionMode(typed.actionURL));
    EXPECT_EQ(model.selectedMode(), "CONTROL");
    EXPECT_EQ(draft(), typed);
}

TEST_F(PanelModes, SelectingAnotherPadForgetsTheCache)
{
    select(safari());
    model.selectMode("CONTROL");
    ButtonConfig c = draft();
    c.label = "Edited";
    model.editDraft(c);
    model.selectMode("TRIGGER");
    ASSERT_EQ(model.modeCache().size(), 2);

    select(store.buttons()[1]);
    EXPECT_TRUE(model.modeCache().isEmpty());
    select(safari());
    model.selectMode("CONTROL");
    EXPECT_EQ(draft().label, "") << "fresh defaults again, not the edited CONTROL draft";
}

} // namespace
} // namespace kestrune::test
