// The data tools under the running application delegate: after a clear, an
// import or a restore a remote's press runs what the store now holds, since
// every write of "config.json" reloads the peer host's cache.
#include "SettingsTestSupport.h"

#include "app/AppDelegate.h"
#include "widgets/ModalPopups.h"
#include "core/DataFolder.h"
#include "model/FilePanel.h"
#include "widgets/controls/FlatButton.h"
#include "support/DesktopFixture.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

class AnsweringPresenter final : public FilePanelPresenter {
public:
    void present(const FilePanelRequest&, QWindow*, FilePanelCompletion completion) override
    {
        completion(answer ? filePanelOK : 0, answer);
    }
    std::optional<QString> answer;
};

struct DelegatePressFixture : ::testing::Test {
    TempHome home;
    DesktopFixture desktop;
    LogCapture log;
    InProcessTransportScope transport;
    QTemporaryDir muxDir;
    RecordingPanesScope panes;
    FakeProbes probes;
    std::atomic<qint64> offsetMs {0};
    const QDateTime clockBase = QDateTime::currentDateTime();
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<SystemSettingsView> view;
    std::mutex m;
    QStringList runs;

    void SetUp() override
    {
        // The file manager the first preset opens.
        desktop.writeRecorderEntry("kt-files.desktop", "Files", "%U", "MimeType=inode/directory;\n");
        desktop.setDefault("inode/directory", "kt-files.desktop");
        qputenv("USBMUXD_SOCKET_ADDRESS", ("UNIX:" + muxDir.path() + "/none").toLocal8Bit());
        AppDelegateOptions o;
        o.host = hostOptions();
        o.host.clock = [this] { return clockBase.addMSecs(offsetMs.load()); };
        o.makeSleepWake = [] { return std::make_unique<SleepWake>(); };
        o.trayAvailable = false;
        o.listenForReopen = false;
        delegate = std::make_unique<AppDelegate>(o);
        delegate->applicationDidFinishLaunching();
        RouterExecutors e;
        e.trigger = [this](const QString& id, const QString& url, const QString&) {
            std::lock_guard lock(m);
            runs << id + " " + url;
        };
        e.control = e.trackpad = [](const ButtonConfig*, const QString&) {};
        e.workspace = [](const ButtonConfig*, const QString&, const QString&) {};
        e.activateTargetApp = [](const QString&, std::function<void()> done) { done(); };
        delegate->hostManager().setRouterExecutors(e);
    }
    void TearDown() override
    {
        view.reset();
        setFilePanelPresenter(nullptr);
        delegate.reset();
    }
    QStringList ran()
    {
        std::lock_guard lock(m);
        return runs;
    }
    // Presses a PAD on the remote; past the debounce of the one before.
    void pressOn(FakeRemote& r, const QString& id)
    {
        offsetMs += 1500;
        const int acks = int(r.messagesOfType("trigger_ack").size());
        // Every press is logged in the history, assigned or not.
        const int logs = int(delegate->hostManager().triggerLogs().size());
        ASSERT_TRUE(r.send(QJsonObject {{"type", "trigger"}, {"buttonId", id}, {"targetUrl", "url"}}));
        ASSERT_TRUE(waitFor([&] {
            return r.messagesOfType("trigger_ack").size() > acks || delegate->hostManager().triggerLogs().size() > logs;
        }, 3000));
    }
    void answer(const QString& text)
    {
        ModalPopup* p = view->presentedPopup();
        ASSERT_TRUE(p);
        click(*p, p->cardLayout().buttons[int(p->buttonTexts().indexOf(text))].center());
    }
};

} // namespace

TEST_F(DelegatePressFixture, PressesFollowClearImportAndRestore)
{
    ConfigManager& store = delegate->configManager();
    MultipeerHostManager& host = delegate->hostManager();
    ButtonConfig b = store.buttons()[90];
    b.actionURL = "https://old.example/";
    store.setButton(90, b);
    ASSERT_TRUE(store.saveConfig());

    host.setPeerAllowed("Desk", true);
    FakeRemote desk(*transport.transport, "Desk");
    ASSERT_TRUE(desk.connect());
    ASSERT_TRUE(desk.waitForCount("auth_status", 1));
    offsetMs += 2500; // past both warm-ups
    view = std::make_unique<SystemSettingsView>(host, store, nullptr, probes.probes());
    view->resize(1580, 900);
    view->show();

    pressOn(desk, "btn_90");
    EXPECT_EQ(ran(), QStringList {"btn_90 https://old.example/"});

    // Cleared: the press finds nothing to run.
    view->button("Clear", 3)->click();
    answer("Clear BANK");
    ASSERT_EQ(store.statusMessage(), "🧹 BANK 4 cleared. Sync to apply.");
    pressOn(desk, "btn_90");
    EXPECT_EQ(ran().size(), 1);
    EXPECT_EQ(host.triggerLogs().front().target, "(Unassigned)");

    // Imported into BANK 4 from a file of BANK 1.
    b = store.buttons()[0];
    b.actionURL = "https://new.example/";
    store.setButton(0, b);
    const QString file = home.root() + "/bank1.ks1";
    bool exported = false;
    QObject::connect(&store, &ConfigManager::exportFinished, [&](bool ok, const QString&) { exported = ok; });
    store.exportBankTo(1, file);
    ASSERT_TRUE(waitFor([&] { return exported; }, 5000));
    auto presenter = std::make_shared<AnsweringPresenter>();
    presenter->answer = file;
    setFilePanelPresenter(presenter);
    view->button("Import", 3)->click();
    // The import runs in the background and lands through the event loop.
    ASSERT_TRUE(waitFor([&] { return store.buttons()[90].actionURL == "https://new.example/"; }, 10000))
        << store.statusMessage().toStdString();
    pressOn(desk, "btn_90");
    EXPECT_EQ(ran().last(), "btn_90 https://new.example/");

    // Restored: the first PAD opens the preset's file manager, no longer the page.
    view->button("Restore Default Preset")->click();
    answer("Restore");
    ASSERT_EQ(store.statusMessage(), "🚀 Default preset restored. Sync to apply.");
    pressOn(desk, "btn_0");
    EXPECT_EQ(ran().last(), "btn_0 " + store.buttons()[0].actionURL);
    EXPECT_EQ(store.buttons()[0].actionURL, desktop.userApps() + "/kt-files.desktop");
}
