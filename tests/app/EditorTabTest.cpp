// The PAD editor in the main window: it fills the Assign tab, follows the
// header's BANK through its guard, asks before the tab or the window takes
// unsaved edits away, and its undo list outlives it in the window.
#include "EditorWindowFixture.h"

#include "core/DataFolder.h"
#include "core/SaveToastCenter.h"
#include "support/Wait.h"
#include "widgets/SaveToastOverlay.h"

#include <QCloseEvent>
#include <cmath>

using namespace kestrune;
using namespace kestrune::test;

namespace {

struct EditorTab : ::testing::Test, EditorWindowParts {
    void SetUp() override { openWindow({1487, 922}); }
    void TearDown() override { closeWindow(); }
    ButtonAssignEditorView* editor() { return editorView(); }
    void editFirstPad()
    {
        EditorModel& m = editor()->model();
        m.selectPad(*m.storedConfig(1, 0));
        ButtonConfig d = *m.draftConfig();
        d.label = "Edited";
        m.setDraftConfig(d);
    }
};

} // namespace

TEST_F(EditorTab, LeavingTheTabWithUnsavedEditsAsks)
{
    ASSERT_NE(editor(), nullptr);
    editFirstPad();
    saveScreenshot(render(*window), "main-window-editor.png");
    root().selectTab(HostTab::settings);
    EXPECT_EQ(root().selectedTab(), HostTab::assign);
    ASSERT_TRUE(editor()->model().showUnsavedChangesAlert());
    editor()->model().cancelPendingAction();
    EXPECT_EQ(root().selectedTab(), HostTab::assign);

    root().selectTab(HostTab::settings);
    editor()->model().saveAndContinue();
    EXPECT_EQ(root().selectedTab(), HostTab::settings);
    EXPECT_EQ(config->buttons()[0].label, "Edited");

    // Back on the tab: a fresh editor, nothing selected, the undo list kept.
    root().selectTab(HostTab::assign);
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(editor()->model().selectedButtonId());
    EXPECT_FALSE(editor()->model().copiedButtonConfig());
    ASSERT_EQ(window->undoStack().count(), 1);
    window->undoStack().undo();
    EXPECT_NE(config->buttons()[0].label, "Edited");
}

TEST_F(EditorTab, TheHeadersBankFollowsTheGuard)
{
    editFirstPad();
    root().setSelectedPage(3);
    EXPECT_EQ(root().selectedPage(), 1) << "back on the BANK being edited";
    editor()->model().discardAndContinue();
    EXPECT_EQ(root().selectedPage(), 3);
    EXPECT_EQ(editor()->model().currentBank(), 3);
    root().setSelectedPage(2);
    EXPECT_EQ(editor()->model().currentBank(), 2) << "nothing selected: at once";
}

TEST_F(EditorTab, ClosingTheWindowWithUnsavedEditsAsks)
{
    editFirstPad();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    editor()->model().discardAndContinue();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EditorTab, TheHostsWindowLayoutNoticesReachTheToast)
{
    forwardHostSaveToasts(*host);
    emit host->saveToastRequested("WORKSPACE CAPTURED", "3 Windows Stored", "camera.viewfinder");
    SaveToastOverlay* toast = editor()->toast();
    EXPECT_EQ(toast->toastTitle(), "WORKSPACE CAPTURED");
    EXPECT_EQ(toast->toastSubtitle(), "3 Windows Stored");
    EXPECT_EQ(toast->toastIcon(), "camera.viewfinder");
    emit host->saveToastRequested("", "", "");
    EXPECT_EQ(toast->toastTitle(), "ASSIGN SAVED");
}

// The window keeps a bounded undo list: the files the oldest steps kept go
// with them, and the steps still there undo as before.
TEST_F(EditorTab, UndoKeepsTheLastFiftyStepsAndTheirFilesOnly)
{
    EditorModel& m = editor()->model();
    const QString data = storageRootPath();
    auto kept = [&] { return QDir(data).entryList({".import-*"}, QDir::Dirs | QDir::Hidden).size(); };
    for (int n = 1; n <= EditorModel::undoSteps + 10; ++n) {
        m.selectPad(*m.storedConfig(1, 0));
        ButtonConfig d = *m.draftConfig();
        d.label = QString("Save %1").arg(n);
        m.setDraftConfig(d);
        ASSERT_TRUE(m.savePadDraft());
    }
    EXPECT_EQ(window->undoStack().count(), EditorModel::undoSteps);
    EXPECT_EQ(kept(), EditorModel::undoSteps);
    for (int n = 0; n < EditorModel::undoSteps; ++n)
        window->undoStack().undo();
    EXPECT_EQ(config->buttons()[0].label, "Save 10");
    EXPECT_EQ(kept(), 0);
    EXPECT_EQ(window->undoStack().count(), 0);
}

// The window's floor holds the header, the banner while it shows and the
// editor's own 550 points; it gives that height back when the banner goes.
TEST(EditorWindowFloor, HoldsTheEditorUnderTheBannerAndFollowsIt)
{
    EditorWindowParts parts;
    parts.openWindow({988, 612});
    MainHostView& root = parts.root();
    ASSERT_TRUE(root.bannerVisible());
    const int underBanner = int(std::ceil(root.bannerLayout().frame.bottom()));
    EXPECT_EQ(parts.window->minimumHeight(), underBanner + 550);
    EXPECT_EQ(parts.window->size(), parts.window->minimumSize());
    EXPECT_EQ(parts.editorView()->geometry(), QRect(0, underBanner, parts.window->width(), 550));

    click(root, root.bannerLayout().closeButton.center());
    ASSERT_FALSE(root.bannerVisible());
    ASSERT_TRUE(waitFor([&] { return parts.window->minimumSize() == QSize(988, 612); }, 5000));
    parts.window->resize(988, 612);
    ASSERT_TRUE(waitFor([&] { return parts.window->size() == QSize(988, 612); }, 5000));
    EXPECT_EQ(parts.editorView()->geometry(), QRect(0, MainHeaderLayout::height + 1, 988, 612 - MainHeaderLayout::height - 1));
    parts.closeWindow();
}
