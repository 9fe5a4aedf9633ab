// Selection and the unsaved-changes guard on a real store: each road that
// would drop a draft (another PAD, a swap, a BANK switch, a drop, leaving)
// asks, and Save, Discard and Cancel do what the popup says.
#include "EditorFixture.h"

#include "widgets/ModalPopups.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {
void relabel(ButtonConfig& d) { d.label = "Edited"; }
} // namespace

TEST_F(EditorTest, SelectingAPadMakesItsDraftAndDumpsIt)
{
    openWith({padAt(0, "sys://trackpad?expand=3x3", "Track"), padAt(1, "", "Blank")});
    model->selectPad(stored(0));
    EXPECT_EQ(model->selectedButtonId(), "btn_0");
    EXPECT_EQ(model->draftConfig(), stored(0));
    EXPECT_EQ(model->initialConfig(), stored(0));
    EXPECT_EQ(model->selectedPanelMode(), "TRACKPAD");
    EXPECT_TRUE(log.contains("🎯 PAD Selected: btn_0"));
    EXPECT_TRUE(log.contains("  Debounce      : 250"));

    // A second click keeps an edited draft and prints nothing.
    edit(0, relabel);
    const int lines = int(log.lines().size());
    model->selectPad(stored(0));
    EXPECT_EQ(model->draftConfig()->label, "Edited");
    EXPECT_EQ(int(log.lines().size()), lines);
    EXPECT_FALSE(model->showUnsavedChangesAlert());

    // The selected cell shows the draft, the others what is stored.
    EXPECT_EQ(model->cellConfig(stored(0)).label, "Edited");
    EXPECT_EQ(model->cellConfig(stored(1)).label, "Blank");
}

TEST_F(EditorTest, AnotherPadWithUnsavedEditsAsksAndEachAnswerHolds)
{
    openWith({padAt(0, "https://a.example", "A"), padAt(1, "sys://monitor/cpu", "B")});

    // Cancel: selection and draft stay.
    edit(0, relabel);
    model->selectPad(stored(1));
    ASSERT_TRUE(model->showUnsavedChangesAlert());
    EXPECT_EQ(model->unsavedChangesMessage(), UnsavedChangesPopup::moveMessage());
    EXPECT_EQ(model->selectedButtonId(), "btn_0") << "the grid keeps the old selection while asking";
    model->cancelPendingAction();
    EXPECT_FALSE(model->showUnsavedChangesAlert());
    EXPECT_EQ(model->draftConfig()->label, "Edited");
    EXPECT_FALSE(model->pendingTargetButton());

    // Discard: the stored PAD stays, the clicked one is selected afresh.
    model->selectPad(stored(1));
    model->discardAndContinue();
    EXPECT_EQ(stored(0).label, "A");
    EXPECT_EQ(model->selectedButtonId(), "btn_1");
    EXPECT_EQ(model->draftConfig(), stored(1));
    EXPECT_EQ(model->selectedPanelMode(), "MONITOR");

    // Save: the edit is stored, then the clicked PAD is selected.
    model->selectPad(stored(0));
    edit(0, relabel);
    model->selectPad(stored(1));
    model->saveAndContinue();
    EXPECT_EQ(stored(0).label, "Edited");
    EXPECT_EQ(onDisk("btn_0").label, "Edited");
    EXPECT_EQ(model->selectedButtonId(), "btn_1");
    EXPECT_EQ(store->statusMessage(), "📝 [Edited] - Saved. Click Sync to deploy.");
    EXPECT_FALSE(model->hasUnsavedChanges());
}

TEST_F(EditorTest, SwapWaitsForTheAnswer)
{
    openWith({padAt(0, "https://a.example", "A"), padAt(1, "https://b.example", "B"), padAt(2, "", "C")});

    edit(2, relabel);
    model->dragStarted("btn_0");
    model->dropEntered("btn_1");
    model->dropReceived("btn_0", "btn_1");
    ASSERT_TRUE(model->showUnsavedChangesAlert());
    EXPECT_EQ(model->unsavedChangesMessage(), UnsavedChangesPopup::swapMessage());
    EXPECT_FALSE(model->dragSourceId());
    EXPECT_EQ(stored(0).label, "A") << "nothing swapped while asking";
    model->cancelPendingAction();
    EXPECT_FALSE(model->pendingSwapTargets());
    EXPECT_EQ(model->draftConfig()->label, "Edited");

    // Save: C is saved, A and B swap, nothing is selected.
    model->dropReceived("btn_0", "btn_1");
    model->saveAndContinue();
    EXPECT_EQ(stored(2).label, "Edited");
    EXPECT_EQ(stored(0).label, "B");
    EXPECT_EQ(stored(1).label, "A");
    EXPECT_FALSE(model->selectedButtonId());
    EXPECT_EQ(store->statusMessage(), "🔀 [btn_0] ⇄ [btn_1] - Swapped. Click Sync to deploy.");

    // Discard: C goes back, then the swap happens.
    edit(2, relabel);
    edit(2, [](ButtonConfig& d) { d.label = "Again"; });
    model->dropReceived("btn_0", "btn_1");
    model->discardAndContinue();
    EXPECT_EQ(stored(2).label, "Edited");
    EXPECT_EQ(stored(0).label, "A");
    EXPECT_FALSE(model->selectedButtonId());
    EXPECT_FALSE(model->showUnsavedChangesAlert());
}

TEST_F(EditorTest, BankSwitchSnapsBackUntilAnswered)
{
    openWith({padAt(0, "", "A"), padAt(0, "", "Second BANK", 2)});

    // Without edits the switch happens at once and ends the selection.
    model->selectPad(stored(0));
    model->handleBankChange(2);
    EXPECT_EQ(model->currentBank(), 2);
    EXPECT_FALSE(model->selectedButtonId());
    model->handleBankChange(1);

    // Cancel: the header goes back to the edited BANK and stays there.
    edit(0, relabel);
    model->handleBankChange(3);
    EXPECT_EQ(headerPage, 1);
    EXPECT_EQ(model->selectedPage(), 1);
    EXPECT_EQ(model->pendingBankTarget(), 3);
    EXPECT_EQ(model->unsavedChangesMessage(), UnsavedChangesPopup::bankSwitchMessage());
    model->handleBankChange(1); // the binding's own change notice
    EXPECT_TRUE(model->showUnsavedChangesAlert());
    model->cancelPendingAction();
    EXPECT_EQ(headerPage, 1);
    EXPECT_EQ(model->currentBank(), 1);
    EXPECT_EQ(model->draftConfig()->label, "Edited");

    // Save: the PAD is stored and the new BANK shows with nothing selected.
    model->handleBankChange(2);
    model->saveAndContinue();
    EXPECT_EQ(stored(0).label, "Edited");
    EXPECT_EQ(headerPage, 2);
    EXPECT_EQ(model->currentBank(), 2);
    EXPECT_FALSE(model->selectedButtonId());

    // Discard from BANK 2.
    edit(0, relabel, 2);
    model->handleBankChange(1);
    model->discardAndContinue();
    EXPECT_EQ(stored(0, 2).label, "Second BANK");
    EXPECT_EQ(headerPage, 1);
    EXPECT_EQ(model->currentBank(), 1);
}

TEST_F(EditorTest, AnswersClearEveryHeldActionAndAFailedSaveCarriesNothingOut)
{
    openWith({padAt(0, "", "A"), padAt(1, "", "B"), padAt(2, "", "C")});

    // A swap held behind a BANK switch does not ride on the BANK's Save.
    edit(2, relabel);
    model->dropReceived("btn_0", "btn_1");
    model->handleBankChange(2);
    EXPECT_EQ(model->unsavedChangesMessage(), UnsavedChangesPopup::bankSwitchMessage());
    model->saveAndContinue();
    EXPECT_FALSE(model->pendingSwapTargets());
    EXPECT_EQ(stored(0).label, "A");
    model->handleBankChange(1);

    // The save fails: draft and selection stay, the held PAD is not selected.
    edit(2, [](ButtonConfig& d) { d.label = "Unsaved"; });
    ASSERT_TRUE(QFile::remove(data() + "/config.json"));
    ASSERT_TRUE(QDir().mkpath(data() + "/config.json"));
    model->selectPad(stored(1));
    model->saveAndContinue();
    EXPECT_EQ(model->selectedButtonId(), "btn_2");
    EXPECT_EQ(model->draftConfig()->label, "Unsaved");
    EXPECT_EQ(stored(2).label, "Edited") << "the store's record goes back too";
    EXPECT_TRUE(store->statusMessage().startsWith("Save Error: "));
    EXPECT_FALSE(model->pendingTargetButton());
    EXPECT_FALSE(model->showUnsavedChangesAlert());
    EXPECT_TRUE(toasts.size() == 1) << "one toast, for the first save";
}

TEST_F(EditorTest, LeavingAsksOnlyWithUnsavedEdits)
{
    openWith({padAt(0, "", "A")});
    int left = 0;
    model->requestLeave([&] { ++left; });
    EXPECT_EQ(left, 1);

    edit(0, relabel);
    model->requestLeave([&] { ++left; });
    EXPECT_EQ(left, 1);
    ASSERT_TRUE(model->showUnsavedChangesAlert());
    model->cancelPendingAction();
    EXPECT_EQ(left, 1);
    model->requestLeave([&] { ++left; });
    model->saveAndContinue();
    EXPECT_EQ(left, 2);
    EXPECT_EQ(stored(0).label, "Edited");

    edit(0, [](ButtonConfig& d) { d.label = "Dropped"; });
    model->requestLeave([&] { ++left; });
    model->discardAndContinue();
    EXPECT_EQ(left, 3);
    EXPECT_EQ(stored(0).label, "Edited");
}

TEST_F(EditorTest, EscapeRevertsAndTheKeysCopyAndPaste)
{
    openWith({padAt(0, "https://a.example", "Mail"), padAt(1, "", ""), padAt(4, "", "")});
    EXPECT_FALSE(model->handleEditorKey(true, false, "", true)) << "nothing selected";

    edit(0, relabel);
    EXPECT_TRUE(model->handleEditorKey(false, true, "c", true));
    EXPECT_EQ(model->copiedButtonConfig()->label, "Edited") << "the draft is copied";
    EXPECT_EQ(store->statusMessage(), "📋 [Edited] - Copied to clipboard.");

    model->setAnyFieldFocused(true);
    EXPECT_FALSE(model->handleEditorKey(false, true, "v", true)) << "the field pastes text";
    EXPECT_TRUE(model->handleEditorKey(true, false, "", true)) << "Escape even while typing";
    EXPECT_FALSE(model->selectedButtonId());
    EXPECT_EQ(stored(0).label, "Mail");
    model->setAnyFieldFocused(false);

    model->selectPad(stored(4));
    EXPECT_TRUE(model->handleEditorKey(false, true, "c", true));
    EXPECT_EQ(store->statusMessage(), "📋 [btn_4] - Copied to clipboard.") << "an empty label names the PAD";
    model->selectPad(stored(1));
    model->copyPad(stored(0));
    EXPECT_TRUE(model->handleEditorKey(false, true, "v", true));
    EXPECT_EQ(stored(1).label, "Mail");
    EXPECT_EQ(stored(1).actionURL, "https://a.example");
    EXPECT_EQ(store->statusMessage(), "📋 [Mail] - Pasted. Click Sync to deploy.");
    EXPECT_EQ(model->draftConfig(), stored(1)) << "the pasted PAD is draft and reference";
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_EQ(toasts, QStringList {"ASSIGN SAVED"});
}
