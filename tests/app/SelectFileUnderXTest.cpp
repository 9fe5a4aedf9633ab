// "Select File" of the panel's TRIGGER block with Qt's own file dialog, in a
// window on a private X server: a path typed by XTest and Return chooses a
// file or a folder, Escape cancels. Each body runs in a child on the xcb
// platform.
#include "panel_view/PanelViewSupport.h"

#include "app/QtFilePanelPresenter.h"
#include "model/FilePanel.h"
#include "panel/TriggerTargetSection.h"
#include "support/XChild.h"
#include "support/XTestHands.h"
#include "widgets/controls/TextField.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QWindow>

#include <X11/keysym.h>

namespace kestrune::test {
namespace {

QFileDialog* shownDialog()
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(t); d && d->isVisible())
            return d;
    return nullptr;
}

class SelectFileUnderX : public ::testing::Test, protected PanelViewFixture {
protected:
    void SetUp() override
    {
        if (!inXChild())
            return;
        ASSERT_TRUE(keys.dpy);
        registerPanelParts(parts);
        ButtonConfig blank = ConfigManager::freshButton(1, 4);
        blank.label.clear();
        select(store.buttons()[4]);
        editor.setDraftConfig(blank);
        makePanel({400, 900});
        panel->move(40, 40);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(waitFor([&] { return panel->windowHandle()->isExposed() && panel->isActiveWindow(); }, 10000));
        setFilePanelPresenter(std::make_shared<QtFilePanelPresenter>());
        trigger = qobject_cast<TriggerTargetSection*>(panel->slotWidget(PanelSlot::TriggerBlock));
        ASSERT_TRUE(trigger);
    }
    void TearDown() override
    {
        if (inXChild())
            setFilePanelPresenter(nullptr);
    }
    // Opens the dialog, types the path and confirms or cancels with its key.
    void choose(const QString& path, KeySym ending)
    {
        const QWidget* b = trigger->selectFileButton();
        keys.click(b->mapToGlobal(b->rect().center()));
        ASSERT_TRUE(waitFor([] { return shownDialog() && shownDialog()->isActiveWindow(); }, 5000));
        QFileDialog* d = shownDialog();
        EXPECT_EQ(d->windowTitle(), "Select File");
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        keys.type(path);
        ASSERT_TRUE(waitFor([&] { return name->text() == path; }, 5000)) << name->text().toStdString();
        keys.key(ending);
        ASSERT_TRUE(waitFor([] { return !shownDialog(); }, 5000));
        spin(50); // the chosen path is applied on the next turn
    }

    XTestHands keys;
    TriggerTargetSection* trigger = nullptr;
};

TEST_F(SelectFileUnderX, ATypedFileOrFolderIsChosenAndEscapeChangesNothing)
{
    KESTRUNE_IN_X_CHILD();
    const QString file = home.root() + "/notes.txt", folder = home.root() + "/Holiday";
    ASSERT_TRUE(writeFile(file, "hello"));
    ASSERT_TRUE(QDir().mkpath(folder));

    choose(file, XK_Return);
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == QUrl::fromLocalFile(file).toString(); }, 5000))
        << draft().actionURL.toStdString();
    EXPECT_EQ(draft().label, "notes");
    EXPECT_EQ(draft().targetApp, "");
    EXPECT_TRUE(waitFor([&] { return store.statusMessage().startsWith("Icon "); }, 5000))
        << "the file's icon is looked up: " << store.statusMessage().toStdString();

    // Return on a typed folder takes it rather than opening it.
    choose(folder, XK_Return);
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == QUrl::fromLocalFile(folder + "/").toString(); }, 5000))
        << draft().actionURL.toStdString();
    EXPECT_EQ(draft().label, "notes") << "a label that is set stays";
    EXPECT_EQ(trigger->targetField()->text(), draft().actionURL);

    const ButtonConfig before = draft();
    choose(home.root() + "/elsewhere.txt", XK_Escape);
    spin(100);
    EXPECT_EQ(draft(), before);
}

} // namespace
} // namespace kestrune::test
