// The TRIGGER target and ICON DESIGN operations on a real store's draft:
// what Return, a drop and a chosen folder write and search for, and what the
// icon text, "Set Image" and the trash do to the image, its cache entry and
// the draft.
#include "PanelTestSupport.h"

#include "icons/IconTestImages.h"
#include "icons/ImageCache.h"
#include "panel/IconDesignEditor.h"
#include "panel/TriggerTargetEditor.h"
#include "support/Wait.h"

#include <QDir>
#include <QImage>
#include <QMimeData>

namespace kestrune::test {
namespace {

QByteArray png(QColor color) { return encoded(solidImage(64, 64, color), "png"); }

class PanelEditors : public PanelTest {
protected:
    PanelEditors()
    {
        select(store.buttons()[0]);
        // The draft becomes an empty button at the selected place. Its label is cleared so that a
        // name found there later must have been written by the operation under test.
        ButtonConfig blank = ConfigManager::freshButton(1, 0);
        blank.label.clear();
        editor.setDraftConfig(blank);
    }
    void edit(const std::function<void(ButtonConfig&)>& change)
    {
        // draft() is copied, changed and handed back whole, so the change goes through the editor
        // like any other. Changing the copy alone would have no effect.
        ButtonConfig pad = draft();
        change(pad);
        editor.setDraftConfig(pad);
    }
    TriggerTargetEditor trigger {model};
    IconDesignEditor icon {model};
};

TEST_F(PanelEditors, ReturnTrimsForTheSearchAndFollowsTheMode)
{
    // A target application is set beforehand to make visible that typing an address clears it.
    edit([](ButtonConfig& p) { p.targetApp = "Safari.app"; });
    model.setFocusedField(FocusableField::actionURL);
    // The blanks are kept in the draft and dropped only for the icon search, so the text in the
    // field does not change under the user's hands.
    trigger.setTargetText("  https://example.com/page  ");
    trigger.commitTargetText();
    EXPECT_EQ(draft().actionURL, "  https://example.com/page  ");
    EXPECT_EQ(draft().targetApp, "");
    EXPECT_EQ(webRequests.value(0), "https://example.com/page");
    EXPECT_EQ(store.statusMessage(), "Finding icon...");
    EXPECT_EQ(model.focusedField(), std::nullopt);
    EXPECT_FALSE(editor.isAnyFieldFocused());

    // A typed host action takes the panel to its mode and keeps the URL.
    trigger.setTargetText("sys://trackpad?expand=4x4&accel=2.0");
    // Nothing links draft changes to the trigger editor in this test, so it reports the new text
    // itself. Without this call the mode would not follow.
    trigger.targetTextChanged(draft().actionURL);
    EXPECT_EQ(model.selectedMode(), "TRACKPAD");
    EXPECT_EQ(draft().actionURL, "sys://trackpad?expand=4x4&accel=2.0");
}

// The section hands every change of the draft's address to the editor, as
// the field on screen does.
TEST_F(PanelEditors, TheModeFollowsAnAddressTypedKeyByKeyOnlyOnceItIsFinished)
{
    // Passing the trigger editor as context ends the connection when that editor goes. The mode
    // check matters because the address field reports changes only while its own section is on
    // screen.
    QObject::connect(&model, &ButtonAssignPanelModel::draftChanged, &trigger, [this] {
        if (model.selectedMode() == u"TRIGGER")
            trigger.targetTextChanged(draft().actionURL);
    });
    const QString address = "sys://shortcut?key=up&mods=ctrl";
    const struct {
        const char* end;
        std::function<void()> finish;
    } endings[] = {
        {"Return", [this] { trigger.commitTargetText(); }},
        {"focus leaving", [this] { model.setFocusedField(std::nullopt); }},
        {"Apply", [this] { model.applyDraftEdits(); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.end);
        edit([](ButtonConfig& p) { p.actionURL.clear(); });
        // The previous round ended in CONTROL, so the mode is put back before typing starts again.
        model.selectMode("TRIGGER");
        model.setFocusedField(FocusableField::actionURL);
        // Sets the text to "s", "sy", "sys" and so on, one more character each time. The mode must
        // hold through all of these, since a switch halfway would take the field away from the
        // user.
        for (qsizetype n = 1; n <= address.size(); ++n) {
            trigger.setTargetText(address.left(n));
            ASSERT_EQ(model.selectedMode(), "TRIGGER") << address.left(n).toStdString();
        }
        EXPECT_EQ(draft().targetApp, "") << "a host address still clears the application";
        e.finish();
        EXPECT_EQ(model.selectedMode(), "CONTROL");
        EXPECT_EQ(draft().actionURL, address) << "the mode switch keeps what was typed";
    }
    EXPECT_EQ(store.buttons()[0].actionURL, address) << "Apply stored it whole";

    // A paste is a whole address: the mode follows at once.
    edit([](ButtonConfig& p) { p.actionURL.clear(); });
    model.selectMode("TRIGGER");
    model.setFocusedField(FocusableField::actionURL);
    // The text goes from empty to a complete address in one step, which is how a paste differs
    // from typing. The mode switches although the field still has the focus and nothing has ended
    // the editing.
    trigger.setTargetText("sys://monitor/cpu?type=ring");
    EXPECT_EQ(model.selectedMode(), "MONITOR");
}

TEST_F(PanelEditors, ADropIsTakenAtOnceAndAppliedOnTheNextTurn)
{
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(home.root() + "/Projects")});
    // The return value only says that the drop is accepted. The draft is written in a later turn
    // of the event loop, which waitFor() lets run.
    ASSERT_TRUE(trigger.acceptTargetDrop(folder));
    EXPECT_EQ(draft().actionURL, "") << "not yet";
    ASSERT_TRUE(waitFor([&] { return !draft().actionURL.isEmpty(); }, 3000));
    EXPECT_EQ(draft().actionURL, home.root() + "/Projects");
    EXPECT_EQ(draft().label, "Projects");
    EXPECT_EQ(draft().targetApp, "");
    EXPECT_TRUE(webRequests.isEmpty());

    QMimeData words;
    words.setText("no address here");
    EXPECT_FALSE(trigger.acceptTargetDrop(words));
}

TEST_F(PanelEditors, AChosenFolderIsAFileAddressAndItsIconIsLookedUp)
{
    const QString folder = home.root() + "/My Documents";
    ASSERT_TRUE(QDir().mkpath(folder));
    trigger.applyChosenTarget(folder);
    // A chosen folder is stored as a percent-encoded file URL with a closing slash, unlike the
    // dropped folder above, which is stored as a plain path. The label takes the readable name,
    // without the encoding.
    EXPECT_EQ(draft().actionURL, QUrl::fromLocalFile(folder + "/").toString(QUrl::FullyEncoded));
    EXPECT_TRUE(draft().actionURL.endsWith("/My%20Documents/"));
    EXPECT_EQ(draft().label, "My Documents");
    EXPECT_EQ(model.selectedMode(), "TRIGGER");
    EXPECT_TRUE(webRequests.isEmpty()) << "a folder is looked up locally";
}

// Starts each test with an icon that exists on disk, is named by the draft and is already in the
// image cache, so the tests can tell apart which of the three an operation touches.
class IconDesign : public PanelEditors {
protected:
    IconDesign()
    {
        writeFile(home.dataFolder() + "/" + key, png(Qt::red));
        edit([this](ButtonConfig& p) {
            p.iconPath = key;
            p.fillColor = "#112233";
            p.borderColor = "#445566";
            p.iconColor = "#778899";
        });
        // The cache is shared by the whole process, so entries from earlier tests are cleared
        // first. Loading the icon then puts the entry in place whose removal the tests look for.
        ImageCache::shared().clear();
        EXPECT_FALSE(ImageCache::shared().iconImage(key).isNull());
    }
    // Looks into the cache without loading from disk. Using iconImage() here would read the file
    // again and report an entry that had just been dropped.
    bool cached() const { return ImageCache::shared().lookup(key).has_value(); }
    const QString key = "uploads/icons/btn_0_base_1.png";
};

TEST_F(IconDesign, TypingInTheFocusedFieldDropsTheImageAnUnfocusedChangeKeepsIt)
{
    edit([](ButtonConfig& p) { p.emoji = "★"; });
    icon.iconTextChanged();
    EXPECT_EQ(draft().iconPath, key);
    EXPECT_EQ(draft().emoji, "★");

    ASSERT_FALSE(ImageCache::shared().iconImage(key).isNull());
    // The focus is what marks a change as typing. The earlier change came without it, for instance
    // as when a draft is loaded, and so left the image alone.
    model.setFocusedField(FocusableField::emoji);
    icon.setIconText("★!");
    icon.iconTextChanged();
    EXPECT_EQ(draft().iconPath, "");
    EXPECT_EQ(draft().emoji, "★!");
    EXPECT_FALSE(cached());
    EXPECT_EQ(draft().fillColor, "#112233") << "only the trash resets the colours";
}

TEST_F(IconDesign, ReturnDropsTheImageAndEndsTheEditing)
{
    ASSERT_TRUE(cached());
    model.setFocusedField(FocusableField::emoji);
    icon.iconTextSubmitted();
    EXPECT_EQ(draft().iconPath, "");
    EXPECT_FALSE(cached());
    EXPECT_EQ(model.focusedField(), std::nullopt);
}

TEST_F(IconDesign, TheTrashEmptiesTheImageAndTheThreeColours)
{
    ASSERT_TRUE(cached());
    const int before = draftChanges;
    icon.trashPressed(key);
    const ButtonConfig pad = draft();
    // The image and the colours become empty strings, the same values that clearing a PAD gives
    // them, and are not left unset.
    EXPECT_EQ(pad.iconPath, "");
    EXPECT_EQ(pad.fillColor, "");
    EXPECT_EQ(pad.borderColor, "");
    EXPECT_EQ(pad.iconColor, "");
    EXPECT_FALSE(cached());
    EXPECT_GT(draftChanges, before);
    EXPECT_TRUE(QFileInfo::exists(home.dataFolder() + "/" + key)) << "no file is deleted here";
}

TEST_F(IconDesign, SetImageOpensTheDrawerAndSearchesForATarget)
{
    store.setStatusMessage("before");
    // The button works as a toggle: the first press opens the drawer, the next one closes it. A
    // search starts only on opening, and only if the draft has a target.
    icon.setImagePressed();
    EXPECT_TRUE(model.isDrawerOpen(PanelDrawer::Icon));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Icon), FlagAnimation::EaseIn);
    EXPECT_EQ(store.statusMessage(), "before") << "no target, no search";
    icon.setImagePressed();
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Icon));

    edit([](ButtonConfig& p) { p.actionURL = " https://icons.example \n"; });
    icon.setImagePressed();
    EXPECT_EQ(store.statusMessage(), "Finding icon...");
    EXPECT_EQ(webRequests, QStringList {"https://icons.example"});
    icon.setImagePressed();
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Icon));
    EXPECT_EQ(webRequests.size(), 1) << "closing searches nothing";
}

} // namespace
} // namespace kestrune::test
