// Active Devices on the in-process peer session and the fake usbmuxd, and
// the BANK and data tools on a real store in a fresh data folder.
#include "SettingsTestSupport.h"

#include "widgets/ModalPopups.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsSections.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "link/wifi/HostWiring.h"
#include "model/FilePanel.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/controls/FlatButton.h"

#include <QDir>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Drives the settings view's device list, bank tools, data tools and file panels through its
// buttons, then checks the peer host, the store and the files on disk. Popups are answered by
// clicks on their drawn buttons, while file panels go to a presenter that notes the request and
// completes it at once with a preset path or a cancel. Tests set up the store or host first, build
// the view with make(), and then press and check. Building another view destroys the earlier one,
// so references to it end there.
class RecordingPresenter final : public FilePanelPresenter {
public:
    void present(const FilePanelRequest& request, QWindow*, FilePanelCompletion completion) override
    {
        requests << request;
        completion(answer ? filePanelOK : 0, answer);
    }
    // Left empty, a panel counts as cancelled: the completion gets 0 and no path. With a path set,
    // it gets filePanelOK and that path.
    std::optional<QString> answer;
    QList<FilePanelRequest> requests;
};

// Installs the presenter for one test and takes it out again at the end, so later tests do not get
// its answers. The shared pointer keeps the recorded requests readable in between.
struct PresenterScope {
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    PresenterScope() { setFilePanelPresenter(presenter); }
    ~PresenterScope() { setFilePanelPresenter(nullptr); }
};

// Resolved at each call against the current icon folder, which lies in the test's own data folder.
QString iconFile(const QString& name) { return iconFolderPath() + "/" + name; }

// Adds to the settings fixture the steps these tests repeat. The ASSERT checks in its helpers
// leave only the helper, not the calling test, so a test goes on after a button was not found.
struct ToolsFixture : SettingsFixture {
    // Clicks a button of the view by its text (the occurrence-th of that text).
    void press(const QString& text, int occurrence = 0)
    {
        // The occurrence counts from zero, and a null result means there is no such button. For
        // "Clear", occurrence 3 is therefore BANK 4.
        controls::FlatButton* b = view->button(text, occurrence);
        ASSERT_TRUE(b) << text.toStdString();
        b->click();
    }
    ModalPopup* popup() const { return view->presentedPopup(); }
    // Presses one of the presented alert's buttons as a user would.
    void answer(const QString& text)
    {
        ModalPopup* p = popup();
        ASSERT_TRUE(p);
        // The position in buttonTexts() is also used as the index into the card's button
        // rectangles, so the two lists must keep the same order. A missing text gives -1 and is
        // stopped before the lookup.
        const int i = int(p->buttonTexts().indexOf(text));
        ASSERT_GE(i, 0) << text.toStdString();
        click(*p, p->cardLayout().buttons[i].center());
        QApplication::processEvents();
    }
    // A PAD with an icon file of its own.
    void padWithIcon(int page, int index, const QString& label)
    {
        // Pages count from 1 and hold 30 slots, so page 4 with index 29 gives 3 * 30 + 29 = 119
        // and the icon btn_119.png.
        const int slot = (page - 1) * 30 + index;
        // Works on a copy; the store changes with setButton(), and the file on disk only when a
        // test calls saveConfig().
        ButtonConfig b = config->buttons()[slot];
        b.label = label;
        b.actionURL = "https://example.org/" + label;
        b.iconPath = QString("uploads/icons/btn_%1.png").arg(slot);
        config->setButton(slot, b);
        // The content is no real image. The tests look at whether the file exists.
        writeFile(iconFile(QString("btn_%1.png").arg(slot)), "png");
    }
};

} // namespace

TEST(ActiveDeviceRows, StateTextsAndColours)
{
    using S = ActiveDeviceRow::State;
    struct Case {
        bool connected, permitted;
        S state;
        const char* text;
        QColor status, symbol;
    };
    namespace pal = paint::palette;
    // Permission makes no difference once a remote is connected, so the first two cases expect the
    // same row. It decides between standby and blocked only for a remote that is not connected.
    for (const Case& c : {Case {true, true, S::connected, "Connected", paint::withOpacity(pal::green(), 0.8), pal::green()},
                          Case {true, false, S::connected, "Connected", paint::withOpacity(pal::green(), 0.8), pal::green()},
                          Case {false, true, S::standby, "Standby", paint::withOpacity(pal::orange(), 0.8), pal::orange()},
                          Case {false, false, S::blocked, "Blocked", paint::withOpacity(pal::gray(), 0.6), pal::gray()}}) {
        ActiveDeviceRow r;
        r.state = ActiveDeviceRow::stateFor(c.connected, c.permitted);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(r.statusText(), c.text);
        EXPECT_EQ(r.statusColor(), c.status);
        EXPECT_EQ(r.symbolColor(), c.symbol);
    }
    // The names overlap between the lists and "iPad" comes twice, yet each name gets one row. The
    // count still says 3, since both iPads are connected. Names differing in case stay apart, with
    // "Alpha" before "alpha".
    const ActiveDevicesModel m({"beta", "iPad", "iPad"}, {"alpha", "Alpha", "beta"}, {"Alpha"});
    EXPECT_EQ(m.connectedText(), "3 Connected");
    QStringList names;
    for (const ActiveDeviceRow& r : m.rows)
        names << r.name;
    EXPECT_EQ(names, (QStringList {"Alpha", "alpha", "beta", "iPad"}));
    EXPECT_EQ(m.rows[0].pairHelp(), "Request Pairing: Trigger connection prompt on Alpha");

    // By code point: U+FF21 (a full-width A) before U+1F600, which UTF-16
    // writes with a surrogate (D83D) that is smaller than FF21.
    const QString fullWidth = QString(QChar(0xFF21)) + "Pad", emoji = QString::fromUtf8("\U0001F600Pad");
    const ActiveDevicesModel wide({emoji}, {fullWidth, "zed"}, {});
    QStringList wideNames;
    for (const ActiveDeviceRow& r : wide.rows)
        wideNames << r.name;
    // Comparing UTF-16 units would put the emoji second, because D83D is less than FF21. By code
    // point it comes last, as 1F600 is greater than FF21.
    EXPECT_EQ(wideNames, (QStringList {"zed", fullWidth, emoji}));
}

TEST_F(ToolsFixture, ActiveDevicesFollowThePeerHost)
{
    SystemSettingsView& v = make();
    EXPECT_TRUE(v.deviceNames().isEmpty());
    EXPECT_EQ(v.connectedCountText(), "0 Connected");
    saveScreenshot(render(v), "settings-no-devices.png");

    FakeRemote beta(*transport.transport, "beta");
    ASSERT_TRUE(beta.connect());
    // Two remotes of one name that join together: both are let in before
    // either completes (one joining later would replace the other).
    FakeRemote twinA(*transport.transport, "iPad"), twinB(*transport.transport, "iPad");
    for (FakeRemote* r : {&twinA, &twinB}) {
        // The hold must be set before the invitation, or the handshake could complete before the
        // second twin has been let in.
        r->remote.setHoldHandshake(true);
        ASSERT_TRUE(r->remote.inviteFirst("kestrune-ctrl"));
    }
    // Accepted (the host's bookkeeping of each is already queued), not yet connected.
    ASSERT_TRUE(waitFor([&] { return twinA.remote.state() == PeerState::Connecting && twinB.remote.state() == PeerState::Connecting; }, 3000));
    QCoreApplication::processEvents();
    for (FakeRemote* r : {&twinA, &twinB})
        r->remote.completeHandshake();
    ASSERT_TRUE(waitFor([&] { return twinA.remote.state() == PeerState::Connected && twinB.remote.state() == PeerState::Connected; }, 3000));
    // Neither name belongs to a connected remote; a stored answer, yes or no, is enough to give it
    // a row. The count therefore stays at 3 while the list also shows these two.
    host->setPeerAllowed("alpha", true);
    host->setPeerAllowed("Alpha", false);
    ASSERT_TRUE(waitFor([&] { return v.connectedCountText() == "3 Connected"; }, 3000))
        << v.connectedCountText().toStdString();
    EXPECT_EQ(v.deviceNames(), (QStringList {"Alpha", "alpha", "beta", "iPad"}));
    // The switch shows the permission and not the connection, so it is off for a connected remote
    // nobody has permitted yet.
    EXPECT_FALSE(v.deviceToggle("beta")->isOn()) << "connected, not permitted";
    EXPECT_TRUE(v.deviceToggle("alpha")->isOn());
    EXPECT_EQ(v.pairButton("beta")->toolTip(), "Request Pairing: Trigger connection prompt on beta");
    saveScreenshot(render(v), "settings-devices.png");

    // Permitting the connected remote tells it so and syncs it alone.
    SolidToggleButton* sw = v.deviceToggle("beta");
    clickWidget(sw, sw->switchRect().center());
    QApplication::processEvents();
    EXPECT_TRUE(host->allowedPeers().contains("beta"));
    // The host's own list changes with the click, but the answer has to travel to the remote, so
    // this check waits.
    ASSERT_TRUE(waitFor([&] { return beta.authAnswers().contains(true); }, 3000));
    EXPECT_TRUE(v.deviceToggle("beta")->isOn());
    EXPECT_TRUE(log.contains("✅ Authorized peer: beta"));

    v.pairButton("beta")->click();
    // Matches up to the token and leaves its value open.
    EXPECT_TRUE(log.contains("🔔 Broadcasting Pairing Request for 'beta' (Token: "));
    EXPECT_EQ(host->pairingTargetPeer(), "beta");

    // A permit given to a remote not connected survives a restart of the peer host.
    SolidToggleButton* alphaCaps = v.deviceToggle("Alpha");
    clickWidget(alphaCaps, alphaCaps->switchRect().center());
    QApplication::processEvents();
    // The view was built on a reference to the host and has to go first. Resetting the shared
    // settings then makes the new host start from what was stored, so the permits found below
    // cannot come from memory.
    view.reset();
    host.reset();
    Settings::resetShared();
    host = std::make_unique<MultipeerHostManager>(hostOptions());
    // The reference v died with the old view, so the checks from here on go through the fixture's
    // pointer.
    make();
    // iPad is listed again although this test never permitted it, so the list of known names
    // outlasts the host and not just the permits.
    EXPECT_EQ(view->deviceNames(), (QStringList {"Alpha", "alpha", "beta", "iPad"}));
    EXPECT_TRUE(view->deviceToggle("Alpha")->isOn());
    EXPECT_TRUE(view->deviceToggle("beta")->isOn());
}

TEST_F(ToolsFixture, ARemoteOnlyOnTheCableIsNeitherListedNorCounted)
{
    FakeUsbSide usbSide;
    connectUSBHost(*host, *usbSide.usb);
    usbSide.usb->startMonitoring();
    // Waits for the monitor to be listening before the device is attached, so that the attachment
    // reaches it.
    ASSERT_TRUE(usbSide.daemon->waitForListeners(1, 3000));
    FakeRemoteDevice cable("Desk iPad");
    usbSide.daemon->attach(5, "SERIAL-5", &cable);
    // Without this wait the empty list below would prove nothing, as the cable might simply not
    // have connected yet.
    ASSERT_TRUE(waitFor([&] { return usbSide.usb->connectedPeerNames().contains("Desk iPad"); }, 5000));
    SystemSettingsView& v = make();
    EXPECT_TRUE(v.deviceNames().isEmpty());
    EXPECT_EQ(v.connectedCountText(), "0 Connected");
    usbSide.daemon->detach(5);
    // The daemon was given a pointer to this local device, so its tunnels have to be closed before
    // it goes out of scope.
    ASSERT_TRUE(cable.waitForNoOpenTunnel(3000));
}

TEST_F(ToolsFixture, ClearingABankAsksFirstAndRemovesOnlyItsIcons)
{
    // These calls fill slot 60 in BANK 3 and slots 90 and 119, the first and last of BANK 4. That
    // shows whether a clear covers its whole range and stops at the neighbour.
    padWithIcon(3, 0, "three");
    padWithIcon(4, 0, "four");
    padWithIcon(4, 29, "fourLast");
    ASSERT_TRUE(config->saveConfig());
    // A marker text: as long as it is still there, no tool has reported anything.
    config->setStatusMessage("before");
    SystemSettingsView& v = make();
    int clears = 0;
    // Counts upwards until the lookup returns null, which leaves the number of buttons with this
    // text.
    while (v.button("Clear", clears))
        ++clears;
    EXPECT_EQ(clears, 5) << "BANK 1 to BANK 5";

    press("Clear", 1);
    press("Clear"); // pressed again before answering: the alert names the last one
    ASSERT_TRUE(popup());
    answer("Cancel");
    // One Cancel is enough after two presses, so the second alert replaced the first and was not
    // stacked on it.
    EXPECT_FALSE(popup());
    press("Clear", 1);
    answer("Cancel");
    press("Clear", 4);
    ASSERT_TRUE(popup());
    EXPECT_EQ(popup()->title(), "Clear BANK 5");
    answer("Cancel");
    press("Clear", 3);
    EXPECT_TRUE(v.showBankClearAlert());
    // The index held by the view counts from 1, although the occurrence pressed was 3.
    EXPECT_EQ(v.activeBankIndexToClear(), 4);
    EXPECT_EQ(popup()->title(), "Clear BANK 4");
    EXPECT_EQ(popup()->message(), "Are you sure you want to clear all settings in BANK 4?\nIcons will be deleted automatically.");
    EXPECT_EQ(popup()->buttonTexts(), (QStringList {"Cancel", "Clear BANK"}));
    saveScreenshot(render(v), "settings-clear-bank.png");
    answer("Cancel");
    EXPECT_FALSE(v.showBankClearAlert());
    EXPECT_EQ(config->buttons()[90].label, "four");
    EXPECT_EQ(config->statusMessage(), "before");

    press("Clear", 3);
    answer("Clear BANK");
    // Cleared slots take their default labels, numbered within the page: slot 90 becomes PAD1 and
    // slot 119 becomes PAD30.
    EXPECT_EQ(config->buttons()[90].label, "PAD1");
    EXPECT_EQ(config->buttons()[119].label, "PAD30");
    EXPECT_TRUE(config->buttons()[90].actionURL.isEmpty());
    EXPECT_EQ(config->buttons()[60].label, "three");
    EXPECT_FALSE(QFile::exists(iconFile("btn_90.png")));
    EXPECT_FALSE(QFile::exists(iconFile("btn_119.png")));
    EXPECT_TRUE(QFile::exists(iconFile("btn_60.png")));
    EXPECT_EQ(config->statusMessage(), "🧹 BANK 4 cleared. Sync to apply.");
    EXPECT_TRUE(v.statusLine()->isVisibleTo(&v));
    EXPECT_EQ(v.statusLine()->markdown(), "🧹 BANK 4 cleared. Sync to apply.");
    EXPECT_EQ(v.activeBankIndexToClear(), 4) << "kept until another Clear";

    // A save that fails keeps the store's own text.
    QFile::remove(ConfigManager::configPath());
    // A folder now stands where the file should be written, so the save fails whatever rights the
    // test runs with.
    ASSERT_TRUE(QDir().mkpath(ConfigManager::configPath()));
    press("Clear", 2);
    answer("Clear BANK");
    EXPECT_EQ(config->statusMessage(), "Failed to save after clearing BANK 3");
    // Slot 60 belongs to BANK 3, the one just cleared. Had its icon been deleted before the save
    // was known to work, the file on disk would still point to a missing image.
    EXPECT_TRUE(QFile::exists(iconFile("btn_60.png"))) << "icons go only with a saved file";

    // A new view starts without alerts or a BANK.
    make();
    EXPECT_FALSE(view->showBankClearAlert());
    EXPECT_EQ(view->activeBankIndexToClear(), std::nullopt);
}

TEST_F(ToolsFixture, DataToolsAskFirstAndReportWhatTheyDid)
{
    padWithIcon(1, 5, "five");
    ASSERT_TRUE(config->saveConfig());
    // With btn_5.png from the PAD above, the folder now holds four files, of which one is in use.
    writeFile(iconFile("orphan1.png"), "x");
    writeFile(iconFile("orphan2.png"), "x");
    writeFile(iconFile("notes.txt"), "x");
    config->setStatusMessage("before");
    SystemSettingsView& v = make();

    // Button and title are kept apart because they can differ: "Clear All Assignments" opens an
    // alert titled "Clear All Settings".
    struct Case {
        QString button, title, message, confirm;
    };
    const QList<Case> cases = {
        {"Restore Default Preset", "Restore Default Preset",
         "This will restore the default preset (Finder, Safari, App Store).\nCurrent assignments will be reset. Continue?",
         "Restore"},
        {"Clean Up Unused Icons", "Clean Up Unused Icons",
         "This will find and delete orphaned images not used by any PAD to save disk space.\nContinue?", "Clean Up"},
        {"Clear All Assignments", "Clear All Settings",
         "This will permanently reset all 300 buttons across 10 pages.\nAre you sure? (This action cannot be undone)",
         "Clear All"},
    };
    for (const Case& c : cases) {
        press(c.button);
        ASSERT_TRUE(popup()) << c.button.toStdString();
        EXPECT_EQ(popup()->title(), c.title);
        EXPECT_EQ(popup()->message(), c.message);
        EXPECT_EQ(popup()->buttonTexts(), (QStringList {"Cancel", c.confirm}));
        answer("Cancel");
        EXPECT_FALSE(popup());
    }
    EXPECT_FALSE(v.showResetAlert() || v.showCleanupAlert() || v.showDefaultPresetAlert());
    // Looks at the store, the disk and the marker text after three cancels, since any of the tools
    // could have acted before its answer.
    EXPECT_EQ(config->buttons()[5].label, "five");
    EXPECT_TRUE(QFile::exists(iconFile("orphan1.png")));
    EXPECT_EQ(config->statusMessage(), "before");

    press("Clean Up Unused Icons");
    EXPECT_TRUE(v.showCleanupAlert());
    answer("Clean Up");
    // The three are both orphans and notes.txt, so the tool does not limit itself to images. The
    // icon of slot 5 is in use and stays.
    EXPECT_EQ(config->statusMessage(), "🧹 Cleaned up 3 unused file(s)");
    EXPECT_TRUE(QFile::exists(iconFile("btn_5.png")));
    press("Clean Up Unused Icons");
    answer("Clean Up");
    // A second run has nothing left to delete and gets a text of its own instead of a count of 0.
    EXPECT_EQ(config->statusMessage(), "✨ Icon directory is clean");

    press("Restore Default Preset");
    answer("Restore");
    EXPECT_EQ(config->statusMessage(), "🚀 Default preset restored. Sync to apply.");
    const QList<ButtonConfig> presets = config->generateInitialPresets();
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(config->buttons()[n], presets[n]) << n;
    // The preset fills slots 0 to 2. Slot 5 lies beyond them and must be emptied, so restoring
    // replaces the assignments and does not merge with them.
    EXPECT_TRUE(config->buttons()[5].actionURL.isEmpty());

    press("Clear All Assignments");
    answer("Clear All");
    EXPECT_EQ(config->statusMessage(), "🧹 Settings cleared. Sync to apply.");
    // Compares with the empty button of the same page and index, as the default label depends on
    // the position. ASSERT stops at the first wrong slot instead of reporting up to 300.
    for (const ButtonConfig& b : config->buttons())
        ASSERT_TRUE(b.actionURL.isEmpty() && b.label == ConfigManager::emptyButton(b.page, b.index).label) << b.id().toStdString();
    EXPECT_TRUE(QDir(iconFolderPath()).entryList({"*.png"}, QDir::Files).isEmpty());
    EXPECT_EQ(v.statusLine()->markdown(), "🧹 Settings cleared. Sync to apply.");
}

TEST_F(ToolsFixture, FilePanelsAreTheStoresWithTheirNames)
{
    // No answer is set yet, so the four panels below are recorded and then cancelled.
    PresenterScope panels;
    SystemSettingsView& v = make();
    config->setStatusMessage("before");
    press("Export");
    press("Import", 3);
    press("Export All (.ks5)");
    press("Import All (.ks5)");
    // A reference to the presenter's own list, so a later request would appear in it too. The size
    // is asserted before the entries are indexed.
    const auto& r = panels.presenter->requests;
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].title, "Export BANK 1 (.ks1)");
    EXPECT_EQ(r[0].defaultName, "Kestrune_Bank1.ks1");
    // Occurrence 3 of "Import" names BANK 4 in the title, the same step from zero to one as with
    // "Clear".
    EXPECT_EQ(r[1].title, "Import to BANK 4 (.ks1)");
    EXPECT_EQ(r[2].title, "Export All Settings (.ks5)");
    EXPECT_EQ(r[2].defaultName, "KestruneSetup.ks5");
    EXPECT_EQ(r[3].title, "Import All Settings (.ks5)");
    EXPECT_EQ(config->statusMessage(), "before") << "cancelled panels change nothing";

    // A failed import shows on the status line.
    writeFile(home.root() + "/broken.ks1", "{not json");
    // From here on panels are accepted with this path, so the next import really reads the broken
    // file.
    panels.presenter->answer = home.root() + "/broken.ks1";
    press("Import", 1);
    // The failure may be reported after the press has returned, so this waits up to ten seconds.
    // Only the start of the text is compared, leaving the reason open.
    ASSERT_TRUE(waitFor([&] { return config->statusMessage().startsWith("Import Failed: "); }, 10000))
        << config->statusMessage().toStdString();
    EXPECT_TRUE(v.statusLine()->isVisibleTo(&v));
    EXPECT_TRUE(v.statusLine()->markdown().startsWith("Import Failed: "));
}
