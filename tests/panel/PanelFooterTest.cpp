// The footer on a real store and a real peer host: Clear with its files set
// aside, its undo through the editor's undo stack, a failing save, icon
// paths that leave the icon folder, Cancel, Apply and TEST FIRE.
#include "PanelTestSupport.h"

#include "core/DataFolder.h"
#include "link/wifi/MultipeerHostManager.h"
#include "support/FakeRemote.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrune::test {
namespace {

class PanelFooter : public ::testing::Test, protected PanelFixture {
protected:
    PanelFooter()
        : PanelFixture(true)
    {
    }

    // A permitted remote on the in-process session, its greeting taken.
    std::unique_ptr<FakeRemote> joinRemote()
    {
        // The permission is given before the remote connects, so that its greeting is already that
        // of a permitted device.
        peers.host->setPeerAllowed("iPad", true);
        auto r = std::make_unique<FakeRemote>(*peers.transport, "iPad");
        EXPECT_TRUE(r->connect());
        EXPECT_TRUE(r->waitForCount("auth_status", 1, 3000));
        // Leaves time for the rest of the greeting to arrive, then throws it away, so that the
        // messages a test looks at later are those caused by its own steps.
        spin(300);
        r->remote.takeReceived();
        return r;
    }

    QString data() const { return home.dataFolder(); }
    QJsonObject storedPad(int position) const
    {
        // Reads the file from disk and not the store, so it shows what was really saved. If the
        // file is missing or the position does not exist, the result is an empty object and the
        // comparisons fail without a crash.
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(data() + "/config.json"));
        return doc.object().value("pads").toArray().at(position).toObject();
    }

    // PAD 8 of BANK 3 with an icon and a window layout of its own.
    ButtonConfig layoutPad()
    {
        // Position 67 is index 7 of page 3, with 20 PADs to a page: 3 * 20 + 7. The names of the
        // icon and layout files carry the same number.
        ButtonConfig b = store.buttons()[67];
        b.label = "Desk";
        b.actionURL = "sys://workspace/restore?id=btn_67";
        b.iconPath = "uploads/icons/btn_67_auto_1.png";
        b.fillColor = "#223344";
        b.debounceMs = 800;
        b.timezoneId = "Asia/Tokyo";
        store.setButton(67, b);
        EXPECT_TRUE(store.saveConfig());
        EXPECT_TRUE(writeFile(iconFile, "png bytes"));
        EXPECT_TRUE(writeFile(layoutFile, "[]"));
        // Read back from the store, so that later comparisons use the record exactly as the store
        // holds it.
        return store.buttons()[67];
    }

    LogCapture log;
    // These initialisers may call data() because the home folder belongs to the base fixture,
    // which is complete before the members of this class are built.
    const QString iconFile = data() + "/uploads/icons/btn_67_auto_1.png";
    const QString layoutFile = data() + "/workspace_layout_btn_67.json";
};

TEST(ClearedRecord, KeepsThePlaceAndEmptiesTheRest)
{
    ButtonConfig pad = ConfigManager::freshButton(3, 7);
    pad.label = "Desk";
    pad.actionURL = "https://example.com";
    pad.emoji = "🖥";
    pad.debounceMs = 900;
    pad.targetApp = "Safari.app";
    pad.turboCount = 2;
    pad.turboIntervalMs = 40;
    pad.presetFillId = "p1";
    pad.timezoneId = "Asia/Tokyo";
    pad.scrollAccelRatio = 0.5;
    pad.feedbackTiming = "300:1";
    // Begins as a default record, so fields that are not assigned below, such as targetApp, the
    // turbo values and timezoneId, have to come back at their defaults. The label counts from one:
    // index 7 gives "PAD8".
    ButtonConfig expected;
    expected.page = 3;
    expected.index = 7;
    expected.label = "PAD8";
    expected.colorClass = "standby-gray";
    expected.debounceMs = 250;
    expected.iconPath = "";
    expected.style = "filled";
    expected.fillColor = "";
    expected.borderColor = "";
    expected.iconColor = "";
    EXPECT_EQ(ButtonAssignPanelModel::clearedRecord(pad), expected);
}

TEST_F(PanelFooter, ClearErasesThePadAndOneUndoBringsItAllBack)
{
    const ButtonConfig stored = layoutPad();
    auto remote = joinRemote();
    select(stored);
    // The draft now differs from the stored PAD, so the undo below can show which of the two it
    // brings back.
    ButtonConfig edited = stored;
    edited.label = "Unsaved";
    editor.setDraftConfig(edited);

    // The request only raises the confirmation; the PAD is erased by clearPad(), which also takes
    // the confirmation down again.
    model.requestClearPad();
    EXPECT_TRUE(model.showClearConfirm());
    model.clearPad();

    // The draft is the cleared PAD as the editor saved it.
    const ButtonConfig d = draft();
    EXPECT_EQ(d.page, 3);
    EXPECT_EQ(d.index, 7);
    EXPECT_EQ(d.label, "PAD8");
    EXPECT_EQ(d.actionURL, "");
    EXPECT_EQ(d.fillColor, std::optional<QString>(""));
    EXPECT_EQ(d.borderColor, std::optional<QString>(""));
    EXPECT_EQ(d.iconColor, std::optional<QString>(""));
    EXPECT_EQ(d.iconPath, std::optional<QString>(""));
    EXPECT_FALSE(d.timezoneId.has_value());
    EXPECT_EQ(store.buttons()[67], d);
    EXPECT_FALSE(QFileInfo::exists(iconFile));
    EXPECT_FALSE(QFileInfo::exists(layoutFile));
    EXPECT_EQ(model.selectedMode(), "TRIGGER");
    EXPECT_EQ(storedPad(67).value("label").toString(), "PAD8");
    EXPECT_EQ(store.statusMessage(), "🧹 Cleared");
    EXPECT_FALSE(model.showClearConfirm());
    spin(200);
    EXPECT_TRUE(remote->messagesOfType("sync_start").isEmpty()) << "the remotes wait for Sync";

    ASSERT_EQ(undo.count(), 1) << "the save's entry and Clear's are one step";
    // The undo has to restore the store, the saved file, both files set aside and the draft
    // together. If the draft were left cleared, a later Apply would erase the PAD again. Unlike
    // Clear, the undo also sends the PADs to the remote.
    undo.undo();
    EXPECT_EQ(store.buttons()[67], stored) << "the stored record, not the unsaved edit";
    EXPECT_EQ(storedPad(67).value("label").toString(), "Desk");
    EXPECT_EQ(storedPad(67).value("iconPath").toString(), "uploads/icons/btn_67_auto_1.png");
    EXPECT_EQ(readFile(iconFile), "png bytes");
    EXPECT_EQ(readFile(layoutFile), "[]");
    EXPECT_EQ(draft(), stored) << "the draft is the PAD again, so Apply keeps it";
    EXPECT_FALSE(editor.hasUnsavedChanges());
    ASSERT_TRUE(remote->waitForCount("sync", 1));
    EXPECT_TRUE(remote->messages().last().value("pads").toArray().at(67).toObject().value("label") == "Desk");
}

TEST_F(PanelFooter, AFailedSaveKeepsTheFilesAndItsError)
{
    const ButtonConfig stored = layoutPad();
    select(stored);
    // A folder takes the place of the configuration file, so writing it fails. The icon and the
    // layout must then survive, because the PAD that uses them was not saved as cleared.
    QFile::remove(data() + "/config.json");
    ASSERT_TRUE(QDir().mkpath(data() + "/config.json"));

    model.clearPad();
    EXPECT_EQ(readFile(iconFile), "png bytes");
    EXPECT_EQ(readFile(layoutFile), "[]");
    EXPECT_TRUE(store.statusMessage().startsWith("Save Error: ")) << store.statusMessage().toStdString();
    EXPECT_FALSE(model.showClearConfirm());
}

TEST_F(PanelFooter, WithoutAnUndoStackTheFilesGoForGood)
{
    withUndo = false;
    const ButtonConfig stored = layoutPad();
    select(stored);
    model.clearPad();
    EXPECT_FALSE(QFileInfo::exists(iconFile));
    EXPECT_FALSE(QFileInfo::exists(layoutFile));
    // Names that begin with a dot are listed only with QDir::Hidden. Without that flag the list
    // would be empty even if such a folder had been left behind.
    EXPECT_EQ(QDir(data()).entryList({".import-*"}, QDir::Dirs | QDir::Hidden), QStringList()) << "nothing kept";
    EXPECT_EQ(store.statusMessage(), "🧹 Cleared");
}

TEST_F(PanelFooter, AnIconPathOutsideTheIconFolderRemovesNothing)
{
    const QString outside = home.root() + "/outside.png";
    ASSERT_TRUE(writeFile(outside, "mine"));
    ASSERT_TRUE(writeFile(data() + "/uploads/notes.txt", "notes"));
    ASSERT_TRUE(QDir().mkpath(data() + "/uploads/icons/folder.png"));
    // The paths climb out of the data folder, are absolute, pass through the icon folder and leave
    // it again, name a file beside it, name a folder inside it, and name the configuration itself.
    // In each case the PAD is cleared but the target stays.
    for (const QString& path : {QString("../outside.png"), outside, QString("uploads/icons/../../../outside.png"),
                                QString("uploads/notes.txt"), QString("uploads/icons/folder.png"),
                                QString("config.json")}) {
        ButtonConfig b = store.buttons()[3];
        b.iconPath = path;
        store.setButton(3, b);
        // Selecting another PAD first makes the next line a real change of selection, so the draft
        // is taken from the record with the new icon path.
        select(store.buttons()[4]);
        select(b);
        model.clearPad();
        EXPECT_EQ(store.statusMessage(), "🧹 Cleared") << path.toStdString();
    }
    EXPECT_EQ(readFile(outside), "mine");
    EXPECT_EQ(readFile(data() + "/uploads/notes.txt"), "notes");
    EXPECT_TRUE(QFileInfo(data() + "/uploads/icons/folder.png").isDir());
    EXPECT_TRUE(QFileInfo(data() + "/config.json").isFile());
}

TEST_F(PanelFooter, CancelRestoresTheStoredPadAndApplySavesTheDraft)
{
    const ButtonConfig stored = store.buttons()[4];
    select(stored);
    ButtonConfig edited = stored;
    edited.label = "Edited";
    edited.actionURL = "https://example.com";
    editor.setDraftConfig(edited);
    model.cancelDraftEdits();
    EXPECT_EQ(draft(), stored);
    EXPECT_EQ(writes, 0);

    editor.setDraftConfig(edited);
    // A field is given the focus so the test can see that Apply ends the editing as well as
    // saving.
    model.setFocusedField(FocusableField::label);
    model.applyDraftEdits();
    EXPECT_FALSE(model.focusedField().has_value()) << "editing ends before the save";
    EXPECT_EQ(store.buttons()[4].label, "Edited");
}

TEST_F(PanelFooter, TestFireRunsTheSavedPadOnceInTheDebounce)
{
    ButtonConfig gauge = store.buttons()[5];
    gauge.actionURL = "sys://monitor/cpu?format=ring";
    store.setButton(5, gauge);
    ASSERT_TRUE(store.saveConfig());
    // The host fires from its own copy of the configuration, so it has to load the file just saved
    // before it can know the new assignment.
    peers.host->loadConfigCache();
    select(gauge);
    ButtonConfig edited = gauge;
    edited.actionURL = "sys://monitor/mem?format=ring";
    editor.setDraftConfig(edited);

    model.testFirePad();
    // The first call runs the PAD and the second falls within its debounce time, so the log must
    // hold exactly one discarded trigger. Two discarded would mean that the PAD never ran, none
    // that it ran twice.
    model.testFirePad();
    EXPECT_TRUE(log.contains("📊 VIEW Mode Triggered: sys://monitor/cpu?format=ring")) << "the saved assignment";
    EXPECT_FALSE(log.contains("sys://monitor/mem"));
    EXPECT_EQ(log.count("[ID0200.007] [Debounce] Discarded repeat trigger for btn_5 from Mac (TEST FIRE)"), 1);
}

} // namespace
} // namespace kestrune::test
