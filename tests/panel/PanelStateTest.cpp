// The panel's shared state: the focus rule the editor's copy and paste wait
// on, the drawer flags and what closes them, the mask's hole, the handlers
// of a new selection, and the tab scan behind "Get Browser Tab".
#include "PanelTestSupport.h"

#include "support/Wait.h"

namespace kestrune::test {
namespace {

using PanelState = PanelTest;

// Sets drawer, focus and selection state on the panel model or on the editor, then reads it back
// from either side to check that the two agree. The App and TabList flags are read through both
// objects, so a change made on one must reach the other. Most tests begin by selecting a PAD,
// because selection loads the draft and resets drawers. Loops over this array cover a drawer only
// if it is listed here, so a new enumerator has to be added by hand.
constexpr PanelDrawer allDrawers[] = {PanelDrawer::App,  PanelDrawer::TabList, PanelDrawer::Monitor,
                                      PanelDrawer::Control, PanelDrawer::Pad,   PanelDrawer::Icon,
                                      PanelDrawer::ColorPicker};

TEST_F(PanelState, AnOpenDrawerAndEveryFocusedFieldCountAsTyping)
{
    select(store.buttons()[0]);
    // Pins the starting mode, so that the later switch to CONTROL is a real change of mode and the
    // focus rule is checked in both.
    ASSERT_EQ(model.selectedMode(), "TRIGGER");
    // Each drawer is opened alone and closed again before the next, so a wrong answer points at
    // the one drawer printed.
    for (PanelDrawer d : allDrawers) {
        model.setDrawerOpen(d, true);
        EXPECT_TRUE(editor.isAnyFieldFocused()) << int(d);
        EXPECT_TRUE(model.isAnyDrawerOpen());
        model.setDrawerOpen(d, false);
        EXPECT_FALSE(editor.isAnyFieldFocused()) << int(d);
    }
    model.setShowClearConfirm(true);
    EXPECT_FALSE(editor.isAnyFieldFocused()) << "the clear confirmation is no drawer";
    EXPECT_FALSE(model.isAnyDrawerOpen());

    // The named field, the drawer's search box and the unnamed text input are separate flags. Each
    // is cleared before the next is set, otherwise a leftover flag would hide one that does not
    // count.
    model.setFocusedField(FocusableField::actionURL);
    EXPECT_TRUE(editor.isAnyFieldFocused());
    model.setFocusedField(std::nullopt);
    model.setDrawerSearchFocused(true);
    EXPECT_TRUE(editor.isAnyFieldFocused());
    model.setDrawerSearchFocused(false);
    EXPECT_FALSE(editor.isAnyFieldFocused());

    // In every mode a field that holds the keyboard keeps copy and paste.
    model.selectMode("CONTROL");
    model.setFocusedField(FocusableField::emoji);
    EXPECT_TRUE(editor.isAnyFieldFocused()) << "ICON TEXT on a CONTROL PAD";
    model.setFocusedField(std::nullopt);
    EXPECT_FALSE(editor.isAnyFieldFocused());
    model.setDrawerSearchFocused(true);
    EXPECT_TRUE(editor.isAnyFieldFocused());
    model.setDrawerSearchFocused(false);
    model.setTextInputFocused(true);
    EXPECT_TRUE(editor.isAnyFieldFocused()) << "a field without a name of its own, the macro script's";
    model.setTextInputFocused(false);
    EXPECT_FALSE(editor.isAnyFieldFocused());
    model.setDrawerOpen(PanelDrawer::Monitor, true);
    EXPECT_TRUE(editor.isAnyFieldFocused()) << "the drawer flags always count";
}

TEST_F(PanelState, MaskAndEscapeCloseTheSevenAndANewSelectionFour)
{
    select(store.buttons()[0]);
    for (PanelDrawer d : allDrawers)
        model.setDrawerOpen(d, true);
    model.setShowClearConfirm(true);
    model.closeAllDrawers();
    for (PanelDrawer d : allDrawers)
        EXPECT_FALSE(model.isDrawerOpen(d)) << int(d);
    // Asked of the editor as well, because the model's own answer would not show that the close
    // reached the editor's two flags.
    EXPECT_FALSE(editor.showAppDrawer());
    EXPECT_FALSE(editor.showTabList());
    EXPECT_TRUE(model.showClearConfirm());

    // A new selection closes all but the PAD drawer: the panel closes four,
    // the editor its own two.
    for (PanelDrawer d : allDrawers)
        model.setDrawerOpen(d, true);
    select(store.buttons()[1]);
    // The comparison checks both directions in one loop: true is expected for Pad, false for the
    // other six.
    for (PanelDrawer d : allDrawers)
        EXPECT_EQ(model.isDrawerOpen(d), d == PanelDrawer::Pad) << int(d);
}

TEST_F(PanelState, EachFlagChangeKeepsTheAnimationItCameIn)
{
    select(store.buttons()[0]);
    using A = FlagAnimation;
    const struct {
        PanelDrawer drawer;
        bool open;
        A animation;
        A recorded;  // what the drawer then holds
    } rows[] = {
        {PanelDrawer::Monitor, true, A::EaseIn, A::EaseIn},
        {PanelDrawer::Monitor, true, A::EaseOut, A::EaseIn},  // unchanged: nothing recorded
        {PanelDrawer::Monitor, false, A::EaseOut, A::EaseOut},
        {PanelDrawer::Monitor, true, A::None, A::None},
        {PanelDrawer::App, true, A::EaseIn, A::EaseIn},  // through the editor and back
        {PanelDrawer::TabList, true, A::EaseOut, A::EaseOut},
        {PanelDrawer::ColorPicker, true, A::EaseIn, A::EaseIn},
    };
    // The rows are steps that build on each other, so their order matters. The second finds
    // Monitor already open and leaves the EaseIn of the first in place; the third closes it with
    // EaseOut, and the fourth can then record None.
    for (const auto& r : rows) {
        model.setDrawerOpen(r.drawer, r.open, r.animation);
        EXPECT_EQ(model.isDrawerOpen(r.drawer), r.open) << int(r.drawer);
        EXPECT_EQ(model.drawerAnimation(r.drawer), r.recorded) << int(r.drawer) << r.open;
        EXPECT_EQ(model.latestDrawerAnimation(), r.recorded) << int(r.drawer) << r.open;
    }

    // The editor's own change of its flag has no animation.
    editor.setShowTabList(false);
    // TabList held EaseOut from its row above, so None here shows that a change from the editor's
    // side overwrites the old record.
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::TabList), A::None);
    model.toggleDrawer(PanelDrawer::Icon, A::EaseIn);
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Icon), A::EaseIn);

    // App, Monitor, Icon and ColorPicker are open at this point, and TabList was closed through
    // the editor. Only drawers that really change take the EaseOut.
    model.closeAllDrawers(A::EaseOut);
    for (PanelDrawer d : {PanelDrawer::App, PanelDrawer::Monitor, PanelDrawer::Icon, PanelDrawer::ColorPicker})
        EXPECT_EQ(model.drawerAnimation(d), A::EaseOut) << int(d);
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::TabList), A::None) << "already closed";
    EXPECT_EQ(model.latestDrawerAnimation(), A::EaseOut);
}

TEST_F(PanelState, TheMaskHasAHoleOnlyForTheColourPickerAlone)
{
    select(store.buttons()[0]);
    EXPECT_EQ(model.dimmingHole(), QRectF());
    model.setDrawerOpen(PanelDrawer::ColorPicker, true);
    EXPECT_EQ(model.dimmingHole(), QRectF()) << "no row measured yet";
    // The hole is exactly the rectangle given here, with no margin added.
    model.setAnchorRect(PanelAnchor::ColorPicker, QRectF(16, 300, 280, 60));
    EXPECT_EQ(model.dimmingHole(), QRectF(16, 300, 280, 60));
    // The picker is still open and its row still measured; the second open drawer alone takes the
    // hole away.
    model.setDrawerOpen(PanelDrawer::Icon, true);
    EXPECT_EQ(model.dimmingHole(), QRectF());
}

TEST_F(PanelState, ThePadDrawerPicksPadsOfTheBankBeingEdited)
{
    // Banks hold 30 PADs and the drawer counts from 1. PAD 64 lies in the bank of 60 to 89, so
    // number 1 is 60 + 0 and number 30 is 60 + 29 = 89.
    select(store.buttons()[60 + 4]);
    EXPECT_EQ(model.padIdentifierInShownBank(1), "btn_60");
    EXPECT_EQ(model.padIdentifierInShownBank(30), "btn_89");
    model.selectPadInShownBank(30);
    EXPECT_EQ(editor.selectedButtonId(), "btn_89");
    EXPECT_EQ(draft(), store.buttons()[89]);

    // Unsaved edits are asked about first.
    ButtonConfig edited = draft();
    edited.label = "Edited";
    editor.setDraftConfig(edited);
    // Called directly, because the fixture's select() would discard the edit and with it the
    // question being tested.
    model.selectPadInShownBank(1);
    EXPECT_TRUE(editor.showUnsavedChangesAlert());
    EXPECT_EQ(editor.selectedButtonId(), "btn_89");
}

TEST_F(PanelState, ANewSelectionSearchesItsAddressAndLeavingTheFieldSearchesAfresh)
{
    ButtonConfig web = store.buttons()[7];
    web.actionURL = "example.com";
    select(web);
    // Comparing the whole list proves a single request, and that the missing scheme was added
    // before searching.
    EXPECT_EQ(webRequests, QStringList {"https://example.com"});
    select(store.buttons()[8]); // a new PAD forgets the address ...
    select(web);
    // Two requests in all: the PAD selected in between asked for nothing, and the same address was
    // asked for again.
    EXPECT_EQ(webRequests.size(), 2);

    // ... and so does focus leaving the address field.
    model.setFocusedField(FocusableField::actionURL);
    web.actionURL = "https://example.com";
    editor.setDraftConfig(web);
    model.setFocusedField(std::nullopt);
    EXPECT_EQ(webRequests.last(), "https://example.com");
    EXPECT_EQ(store.statusMessage(), "Finding icon...");
}

// Answers only when the test says so.
struct HeldSource final : BrowserTabSource {
    QStringList browserNames() const override { return {"Held"}; }
    bool scan(double, Completion done) override
    {
        // Keeps the completion instead of calling it, so the scan stays running until the test
        // calls the kept one.
        pending << std::move(done);
        return true;
    }
    QList<Completion> pending;
};

TEST_F(PanelState, GetBrowserTabScansAndClearDropsTheAnswer)
{
    HeldSource source;
    model.tabScan().setSource(&source);
    select(store.buttons()[0]);
    // Opened first, so that the press below has to close it in favour of the tab list.
    editor.setShowAppDrawer(true);

    model.getBrowserTabPressed();
    EXPECT_TRUE(editor.showTabList());
    EXPECT_FALSE(editor.showAppDrawer());
    EXPECT_TRUE(model.tabScan().isScanningTabs());
    model.getBrowserTabPressed();
    EXPECT_FALSE(editor.showTabList()) << "an open list closes";
    // Closing the list started no second scan.
    EXPECT_EQ(source.pending.size(), 1);

    model.capturedAppsPressed();
    EXPECT_TRUE(editor.showAppDrawer());
    model.capturedAppsPressed();
    EXPECT_FALSE(editor.showAppDrawer());

    model.clearPad();
    EXPECT_FALSE(model.tabScan().isScanningTabs());
    source.pending[0]({{"Late", "https://late.example/", "Held"}}, std::nullopt);
    // Runs the event loop for a while, so that an answer delivered through a queue would have
    // arrived before the list is found empty.
    spin(50);
    EXPECT_TRUE(model.tabScan().browserTabs().isEmpty());
}

} // namespace
} // namespace kestrune::test
