/*
 * Exercises ConfigManager's export to and import from project files, for a single bank and for the
 * whole store. Exports and panel imports report through signals, so tests start them and then run
 * the event loop; the direct import calls return their result at once. The fixture makes a store
 * for each test, and populate() fills it with pads, icons, base images, layouts and colour
 * presets. The success tests compare the file or the restored data with that content. The failure
 * tests take a copy of the buttons or files first and expect them unchanged afterwards.
 */
#include "ConfigManagerTestSupport.h"

#include "core/Settings.h"
#include "model/FilePanel.h"
#include "model/KS1Project.h"
#include "support/Wait.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

namespace kestrune::test {
namespace {

class Transfer : public StoreTest {
protected:
    void SetUp() override { store_ = std::make_unique<ConfigManager>(); }

    // Runs the event loop until the store reports the export.
    bool waitForExport()
    {
        // Two flags tell an export that failed from one that did not report in time. The signal is
        // connected only here, so call this directly after starting the export, before anything
        // else runs the event loop.
        bool done = false, ok = false;
        QEventLoop loop;
        auto c = QObject::connect(store_.get(), &ConfigManager::exportFinished, [&](bool success, const QString&) {
            done = true;
            ok = success;
            loop.quit();
        });
        // Ends the wait after ten seconds. With the loop as its context, the timer is dropped
        // together with it and cannot fire on a destroyed object.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // The lambda refers to locals of this call, so the connection must not outlive it: a later
        // export would write to dead variables.
        QObject::disconnect(c);
        EXPECT_TRUE(done) << "export never finished";
        // Checked here so that every export a test waits for also proves that the busy flag was
        // cleared.
        EXPECT_FALSE(store_->isProcessing());
        return ok;
    }

    // The populated store exported whole to the file returned, then cleared.
    QString exportAllAndClear(QList<ButtonConfig>& exported)
    {
        populate();
        const QString file = home_.root() + "/all.ks5";
        store_->exportAllBanksTo(file);
        EXPECT_TRUE(waitForExport());
        // Taken before the pads are cleared, so that a later import can be compared with it.
        exported = store_->buttons();
        store_->clearAllPads();
        return file;
    }

    // Changes a copy and hands it back through setButton(). `k` counts through all banks, thirty
    // pads each, so it equals the number in the pad's "btn_" identifier.
    void setPad(int k, auto change)
    {
        ButtonConfig b = store_->buttons()[k];
        change(b);
        store_->setButton(k, b);
    }

    // A store with icons, base images, layouts and colour presets.
    void populate()
    {
        icon0_ = writePng(icons() + "/btn_0.png", Qt::red);
        // Pad 1 uses the file named after btn_0: an icon path need not carry the pad's own
        // identifier.
        setPad(1, [](ButtonConfig& b) { b.iconPath = "uploads/icons/btn_0.png"; });
        setPad(3, [](ButtonConfig& b) { b.iconPath = "uploads/icons/btn_3_auto_5.png"; });
        auto3_ = writePng(icons() + "/btn_3_auto_5.png", Qt::green);
        // Of the two base images for btn_3 only the one with the higher number, 200, is expected
        // in an export.
        writePng(icons() + "/btn_3_base_100.png", Qt::blue);
        base3_ = writePng(icons() + "/btn_3_base_200.png", Qt::cyan);
        writePng(icons() + "/btn_4_base_9.png"); // btn_4 has no icon: not exported
        // The layout's name comes from the id in this address, which here is the pad's own
        // identifier.
        setPad(5, [](ButtonConfig& b) { b.actionURL = "sys://workspace/restore?id=btn_5"; });
        // The slash and the escaped letter are there to show that a layout travels as plain text
        // and is not parsed and written anew.
        writeFile(data() + "/workspace_layout_btn_5.json", "[{\"app\":\"five/\\u00e9\"}]");
        // Not named after a pad, so the full export carries it and the export of one bank does
        // not.
        writeFile(data() + "/workspace_layout_rehearsal.json", "[\"r\"]");
        // Pad 40 lies in BANK 2, at index 10: (2 - 1) * 30 + 10. It is the content that the
        // single-bank export must find.
        setPad(40, [](ButtonConfig& b) {
            b.label = "Bank2";
            b.iconPath = "uploads/icons/btn_40.png";
            b.actionURL = "sys://workspace/restore?id=btn_40";
        });
        writePng(icons() + "/btn_40.png", Qt::darkRed);
        writeFile(data() + "/workspace_layout_btn_40.json", "[40]");
        Settings::shared().setValue("user_color_presets", QStringList{"#fff", "#000"});
    }

    std::unique_ptr<ConfigManager> store_;
    QByteArray icon0_, auto3_, base3_;
};

TEST_F(Transfer, ExportAllBanksCarriesIconsLayoutsAndSettings)
{
    populate();
    // The path climbs out of the data folder to a file that does exist, so the export has to leave
    // it out because of its name. It is the one skipped name in the status message.
    setPad(6, [](ButtonConfig& b) { b.iconPath = "../outside.png"; });
    writePng(home_.root() + "/outside.png");
    const QString file = home_.root() + "/all.ks5";
    // The destination already exists; the export must replace it whole.
    writeFile(file, "old content");
    store_->exportAllBanksTo(file);
    // The call has returned and the export is still pending, since its end is reported only once
    // the event loop runs.
    EXPECT_TRUE(store_->isProcessing());
    ASSERT_TRUE(waitForExport());
    EXPECT_EQ(store_->statusMessage(), "Export Successful (All BANKs) (skipped 1 file name(s) outside the data folder)");

    const QByteArray raw = readFile(file);
    // Slashes are written in escaped form, so the plain spelling must not occur anywhere in the
    // raw bytes. A JSON reader sees the same key either way.
    EXPECT_TRUE(raw.contains("\"uploads\\/icons\\/btn_0.png\""));
    EXPECT_FALSE(raw.contains("uploads/icons"));
    // Python's own JSON and Base64 readers judge the file, so an error shared by the program's
    // writer and reader cannot hide. With validate=True a line break inside the Base64 would be an
    // error.
    const QString out = python(
        "import json,sys,base64\n"
        "d=json.load(open(sys.argv[1]))\n"
        "ic=d['icons']\n"
        "print(sorted(d.keys()))\n"
        "print(sorted(ic.keys()))\n"
        "print(sorted(d['workspaces'].keys()))\n"
        "print(d['workspaces']['workspace_layout_btn_5.json'])\n"
        "print(d['version'], d['metadata']['description'], d['settings'], d['sliders'], d['knobs'], len(d['pads']))\n"
        "print(base64.b64decode(ic['uploads/icons/btn_0.png'], validate=True).hex())\n",
        {file});
    const QStringList lines = out.split('\n');
    // The checks below index up to lines[5]; stop here if the script printed less.
    ASSERT_GE(lines.size(), 6) << out.toStdString();
    EXPECT_EQ(lines[0], "['icons', 'knobs', 'metadata', 'pads', 'settings', 'sliders', 'version', 'workspaces']");
    // btn_3_base_100 gives way to the higher number, and btn_4_base_9 is missing because its pad
    // has no icon.
    EXPECT_EQ(lines[1], "['uploads/icons/btn_0.png', 'uploads/icons/btn_3_auto_5.png', "
                        "'uploads/icons/btn_3_base_200.png', 'uploads/icons/btn_40.png']");
    EXPECT_EQ(lines[2], "['workspace_layout_btn_40.json', 'workspace_layout_btn_5.json', "
                        "'workspace_layout_rehearsal.json']");
    EXPECT_EQ(lines[3], "[{\"app\":\"five/\\u00e9\"}]");
    // Ten banks of thirty pads make 300. The preset list is stored as one string joined with
    // commas.
    EXPECT_EQ(lines[4], "v1.0.0 Exported from Kestrune Mac (All Banks) {'user_color_presets': '#fff,#000'} [] [] 300");
    EXPECT_EQ(lines[5], QString::fromLatin1(icon0_.toHex())); // the PNG came back whole through Base64

    // The same bytes must also satisfy the program's own reader, and the pads must equal the
    // store's.
    const auto project = KS1Project::fromJsonBytes(raw);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->pads, store_->buttons());
    EXPECT_EQ(QByteArray::fromBase64(project->icons->at("uploads/icons/btn_3_base_200.png").toLatin1()), base3_);
    EXPECT_TRUE(QDateTime::fromString(project->metadata->createdAt, Qt::ISODate).isValid());
    EXPECT_TRUE(project->metadata->createdAt.endsWith('Z'));
    EXPECT_FALSE(project->metadata->author.isEmpty());
}

TEST_F(Transfer, ExportBankHoldsOnlyThatBank)
{
    populate();
    // Without stored presets the file has no "settings" key, as the key list below shows.
    Settings::shared().remove("user_color_presets");
    const QString file = home_.root() + "/b2.ks1";
    store_->exportBankTo(2, file);
    ASSERT_TRUE(waitForExport());
    EXPECT_EQ(store_->statusMessage(), "BANK 2 Export Successful");
    const QString out = python("import json,sys\nd=json.load(open(sys.argv[1]))\n"
                               "print(sorted(d.keys()), sorted(d['icons']), sorted(d['workspaces']),"
                               " d['metadata']['description'], {p['page'] for p in d['pads']}, len(d['pads']))",
                               {file});
    EXPECT_EQ(out, "['icons', 'knobs', 'metadata', 'pads', 'sliders', 'version', 'workspaces'] "
                   "['uploads/icons/btn_40.png'] ['workspace_layout_btn_40.json'] "
                   "Exported from Kestrune Mac (Bank 2) {2} 30");

    // No icons, layouts or presets at all: those keys are left out; an empty list still writes the setting.
    Settings::shared().setValue("user_color_presets", QStringList());
    store_->exportBankTo(7, file);
    ASSERT_TRUE(waitForExport());
    const QString bare = python("import json,sys\nd=json.load(open(sys.argv[1]))\nprint(sorted(d.keys()), d['settings'])",
                                {file});
    EXPECT_EQ(bare, "['knobs', 'metadata', 'pads', 'settings', 'sliders', 'version'] {'user_color_presets': ''}");
}

TEST_F(Transfer, FailedExportLeavesTheDestinationAlone)
{
    const QString folder = home_.root() + "/taken";
    QDir().mkpath(folder);
    store_->exportAllBanksTo(folder); // a folder cannot be replaced by a file
    EXPECT_FALSE(waitForExport());
    // The outcome is reported both through the signal and in the status text, and the folder in
    // the way is still a folder.
    EXPECT_TRUE(store_->statusMessage().startsWith("Export Failed: ")) << store_->statusMessage().toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Stands in for the file dialogs: it notes the request and the parent window, then completes
// before present() returns. Without an `answer` it reports 0 and no path, as a cancelled dialog
// does; with one it reports filePanelOK and the path.
class RecordingPresenter : public FilePanelPresenter {
public:
    void present(const FilePanelRequest& request, QWindow* window, FilePanelCompletion completion) override
    {
        requests << request;
        windows << window;
        completion(answer ? filePanelOK : 0, answer);
    }
    std::optional<QString> answer;
    QList<FilePanelRequest> requests;
    QList<QWindow*> windows;
};

TEST_F(Transfer, PanelsAskFirstAndCancelChangesNothing)
{
    auto presenter = std::make_shared<RecordingPresenter>();
    setFilePanelPresenter(presenter);
    QWindow editor;
    // Supplies the parent window when the caller passes none. The window given to exportAllBanks()
    // further down takes precedence over it.
    setEditorWindowProvider([&] { return &editor; });
    store_->setStatusMessage("untouched");

    // `answer` is still empty, so these three dialogs are cancelled; neither the busy flag nor the
    // status may change.
    store_->exportBank(4);
    store_->importBank(5);
    store_->importAllBanks();
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(presenter->requests.size(), 3);
    EXPECT_EQ(presenter->requests[0].mode, FilePanelRequest::Mode::save);
    EXPECT_EQ(presenter->requests[0].title, "Export BANK 4 (.ks1)");
    EXPECT_EQ(presenter->requests[0].defaultName, "Kestrune_Bank4.ks1");
    EXPECT_EQ(presenter->requests[0].extensions, QStringList({"json", "ks1"}));
    EXPECT_EQ(presenter->requests[1].title, "Import to BANK 5 (.ks1)");
    EXPECT_EQ(presenter->requests[2].title, "Import All Settings (.ks5)");
    EXPECT_EQ(presenter->windows[0], &editor);
    EXPECT_FALSE(store_->isProcessing());
    EXPECT_EQ(store_->statusMessage(), "untouched");

    presenter->answer = home_.root() + "/chosen.ks5";
    QWindow given;
    store_->exportAllBanks(&given);
    EXPECT_EQ(presenter->requests.last().title, "Export All Settings (.ks5)");
    EXPECT_EQ(presenter->requests.last().defaultName, "KestruneSetup.ks5");
    EXPECT_EQ(presenter->windows.last(), &given);
    EXPECT_TRUE(waitForExport());
    EXPECT_TRUE(QFileInfo::exists(home_.root() + "/chosen.ks5"));
    // Presenter and provider are set globally and would reach into later tests, and the provider
    // refers to the local `editor`.
    setFilePanelPresenter(nullptr);
    setEditorWindowProvider(nullptr);
}

// An import chosen in the panel runs in the background: the call returns
// before the store changes, the result lands through the event loop with
// the same status and signals a direct import gives, and a second import
// while one runs is refused.
TEST_F(Transfer, PanelImportRunsInTheBackgroundAndLandsOnTheMainThread)
{
    QList<ButtonConfig> exported;
    const QString file = exportAllAndClear(exported);
    // The state the store must keep showing until the background import lands.
    const auto cleared = store_->buttons();

    auto presenter = std::make_shared<RecordingPresenter>();
    presenter->answer = file;
    setFilePanelPresenter(presenter);
    QList<bool> finished;
    int written = 0;
    QObject::connect(store_.get(), &ConfigManager::importFinished, [&](bool ok) { finished << ok; });
    QObject::connect(store_.get(), &ConfigManager::configWritten, [&] { ++written; });

    store_->importAllBanks();
    EXPECT_TRUE(store_->isProcessing());
    EXPECT_EQ(store_->buttons(), cleared) << "applied only on the main thread, later";
    store_->startImportBankFrom(2, file);
    // The refusal is reported before the second call returns, while the first import is still
    // running, so its false is the first entry.
    EXPECT_EQ(finished, QList<bool>({false})) << "one import at a time";
    EXPECT_TRUE(store_->statusMessage().startsWith("Import Failed: "));
    // A save meanwhile would be overwritten by the import, or tear it.
    EXPECT_FALSE(store_->saveConfig());
    EXPECT_EQ(store_->statusMessage(), "Save Error: an import is still running");

    ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }, 10000));
    // First the refusal, then the result of the import that was running all along. The refused
    // call did not disturb it.
    EXPECT_EQ(finished, QList<bool>({false, true}));
    EXPECT_FALSE(store_->isProcessing());
    // One write for the import itself; the refused import and the refused save wrote nothing.
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(store_->statusMessage().startsWith("Saved: ")) << store_->statusMessage().toStdString();
    EXPECT_EQ(store_->buttons(), exported);

    // A failure comes back the same way and changes nothing.
    const QByteArray config = readFile(data() + "/config.json");
    // Even a file that does not exist is reported through the signal, so the test has to wait for
    // a third entry.
    store_->startImportBankFrom(3, home_.root() + "/missing.ks1");
    ASSERT_TRUE(waitFor([&] { return finished.size() == 3; }, 10000));
    EXPECT_FALSE(finished.last());
    EXPECT_TRUE(store_->statusMessage().startsWith("Import Failed: "));
    EXPECT_EQ(store_->buttons(), exported);
    EXPECT_EQ(readFile(data() + "/config.json"), config);
    setFilePanelPresenter(nullptr);
}

// Export, wipe, import: the store and the data folder come back as they were.
TEST_F(Transfer, ImportAllBanksRestoresWhatWasExported)
{
    QList<ButtonConfig> exported;
    const QString file = exportAllAndClear(exported);
    // These two files appear after the export, so the file knows nothing of them. A full import
    // has to remove them, not just add its own.
    writePng(icons() + "/stray.png");
    writeFile(data() + "/workspace_layout_btn_77.json", "[77]");
    Settings::shared().remove("user_color_presets");
    // Counts the writes, so that an import that saves in several steps would be noticed.
    int written = 0;
    QObject::connect(store_.get(), &ConfigManager::configWritten, [&] { ++written; });

    ASSERT_TRUE(store_->importAllBanksFrom(file)) << store_->statusMessage().toStdString();
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(store_->statusMessage().startsWith("Saved: ")) << store_->statusMessage().toStdString();
    EXPECT_EQ(store_->buttons(), exported);
    // The exact list: besides the stray file, the base images that the export left out are gone as
    // well.
    EXPECT_EQ(entries(icons()), QStringList({"btn_0.png", "btn_3_auto_5.png", "btn_3_base_200.png", "btn_40.png"}));
    EXPECT_EQ(readFile(icons() + "/btn_0.png"), icon0_);
    EXPECT_EQ(readFile(icons() + "/btn_3_base_200.png"), base3_);
    EXPECT_FALSE(QFileInfo::exists(data() + "/workspace_layout_btn_77.json"));
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_5.json"), "[{\"app\":\"five/\\u00e9\"}]");
    EXPECT_TRUE(QFileInfo::exists(data() + "/workspace_layout_rehearsal.json"));
    EXPECT_EQ(ConfigManager::userColorPresets(), QStringList({"#fff", "#000"}));
    // Names with ".import-" belong to the import's temporary folder; a finished import leaves
    // none.
    EXPECT_EQ(entries(data()).filter(".import-"), QStringList());
    // A second manager reads from disk, which shows that the restored pads were saved and not only
    // held in memory.
    ConfigManager reloaded;
    EXPECT_EQ(reloaded.buttons(), exported);
}

// Builds a small project file as text. `pads` holds the objects without the surrounding brackets,
// and `extra` must begin with its own comma because it follows the pad list directly.
QByteArray project(const QString& pads, const QString& extra = {})
{
    return ("{\"version\":\"v9\",\"pads\":[" + pads + "]" + extra + "}").toUtf8();
}

TEST_F(Transfer, ImportSkipsNamesThatLeaveTheDataFolder)
{
    QDir().mkpath(home_.root() + "/outside");
    // A link inside the data folder that leads out of it: "away/x.png" looks harmless as text, and
    // only resolving the path shows where it ends.
    QFile::link(home_.root() + "/outside", data() + "/away");
    const QString ok = QString::fromLatin1(QByteArray("good").toBase64());
    const QString file = home_.root() + "/evil.ks5";
    // Five names are counted as skipped: "../evil.png", "/tmp/abs.png", "away/x.png", "uploads"
    // and "../../w.json". The name of "bad.png" is fine, but its data has a line break inside the
    // Base64. The other entries must still be imported.
    writeFile(file, project("{\"page\":2,\"index\":1,\"label\":\"X\"}",
                            ",\"icons\":{\"uploads/icons/ok.png\":\"" + ok + "\",\"../evil.png\":\"" + ok
                                + "\",\"/tmp/abs.png\":\"" + ok + "\",\"away/x.png\":\"" + ok
                                + "\",\"uploads/icons/bad.png\":\"Z29v\\nZA==\",\"uploads\":\"" + ok + "\"}"
                                + ",\"workspaces\":{\"../../w.json\":\"[]\",\"workspace_layout_a.json\":\"[a]\"}"
                                + ",\"settings\":{\"user_color_presets\":\",,#123,,#456,\"}"));
    LogCapture log;
    ASSERT_TRUE(store_->importAllBanksFrom(file));
    EXPECT_TRUE(store_->statusMessage().endsWith("(skipped 5 file name(s) outside the data folder)"))
        << store_->statusMessage().toStdString();
    EXPECT_TRUE(log.contains("Import skipped a name outside the data folder: ../evil.png"));
    EXPECT_EQ(readFile(icons() + "/ok.png"), "good");
    EXPECT_FALSE(QFileInfo::exists(icons() + "/bad.png")); // not strict Base64: skipped
    EXPECT_FALSE(QFileInfo::exists(home_.root() + "/evil.png"));
    EXPECT_FALSE(QFileInfo::exists(home_.root() + "/outside/x.png"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/abs.png"));
    EXPECT_FALSE(QFileInfo::exists(home_.root() + "/w.json"));
    // "uploads" was given as an icon name; writing it would have put a file in place of the
    // folder.
    EXPECT_TRUE(QFileInfo(data() + "/uploads").isDir());
    EXPECT_EQ(readFile(data() + "/workspace_layout_a.json"), "[a]");
    // Page 2, index 1 is position (2 - 1) * 30 + 1 = 31.
    EXPECT_EQ(store_->buttons()[31].label, "X");
    EXPECT_EQ(store_->buttons()[0], ConfigManager::freshButton(1, 0)); // a full restore
    // Empty pieces between the commas are dropped, so ",,#123,,#456," gives two colours.
    EXPECT_EQ(ConfigManager::userColorPresets(), QStringList({"#123", "#456"}));
}

// An import may write icons under "uploads/" and layouts beside
// "config.json", as an export names them, and nothing else: not a
// transaction's journal that would delete "config.json" at the next start,
// nor "config.json" or any other file of the host's.
TEST_F(Transfer, ImportCannotWriteTheHostsOwnFiles)
{
    // The journal text names an absolute path, so it is built from the folder's real location with
    // links resolved.
    const QString root = QFileInfo(data()).canonicalFilePath();
    const QString journal = "{\"moves\":[{\"path\":\"" + root + "/config.json\",\"aside\":\"old/0\"}]}";
    // Icons are carried as Base64, so whatever is to arrive as file content has to be encoded
    // first.
    auto b64 = [](const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); };
    const QString file = home_.root() + "/forged.ks5";
    writeFile(file, project("{\"page\":1,\"index\":2,\"label\":\"Kept\"}",
                            ",\"icons\":{\".import-1-forged/journal.json\":\"" + b64(journal)
                                + "\",\".import-1-forged/old/0\":\"" + b64("x") + "\",\"config.json\":\"" + b64("{}")
                                + "\",\"uploads/.import-2/journal.json\":\"" + b64(journal)
                                + "\",\"notes.txt\":\"" + b64("n") + "\",\"uploads/icons/fine.png\":\"" + b64("png")
                                + "\"},\"workspaces\":{\"config.json\":\"{}\",\"uploads/icons/w.png\":\"[]\""
                                + ",\"workspace_layout_ok.json\":\"[1]\"}"));
    // The seven are five icon names (two under ".import-1-forged", "config.json", the journal
    // under "uploads/.import-2" and "notes.txt") and two layout names ("config.json" and
    // "uploads/icons/w.png"). Skipping them does not fail the import.
    ASSERT_TRUE(store_->importAllBanksFrom(file)) << store_->statusMessage().toStdString();
    EXPECT_TRUE(store_->statusMessage().endsWith("(skipped 7 file name(s) outside the data folder)"))
        << store_->statusMessage().toStdString();
    EXPECT_EQ(readFile(icons() + "/fine.png"), "png");
    EXPECT_EQ(readFile(data() + "/workspace_layout_ok.json"), "[1]");
    // Complete listings, so any extra file or folder fails the test, hidden behind whatever name.
    EXPECT_EQ(entries(data()), QStringList({"config.json", "uploads", "workspace_layout_ok.json"}));
    EXPECT_EQ(entries(data() + "/uploads"), QStringList({"icons"}));

    // The next start finds the imported PADs.
    ConfigManager::recoverInterruptedImports();
    ConfigManager next;
    EXPECT_FALSE(next.presetStandsIn());
    EXPECT_EQ(next.buttons()[2].label, "Kept");
}

// A failed import leaves no folder it made for its files behind.
TEST_F(Transfer, FailedImportRemovesTheFoldersItMade)
{
    const QString ok = QString::fromLatin1(QByteArray("png").toBase64());
    const QString file = home_.root() + "/long.ks5";
    // A name of 304 characters is over the usual limit of 255 bytes, so the write fails only after
    // the nested folders were made for it. Those folders are what the cleanup has to find.
    writeFile(file, project("{\"page\":1,\"index\":0,\"label\":\"X\"}",
                            ",\"icons\":{\"uploads/zz-newdir/sub/deeper/" + QString(300, 'n') + ".png\":\"" + ok
                                + "\",\"uploads/icons/a.png\":\"" + ok + "\"}"));
    const QByteArray config = readFile(data() + "/config.json");
    EXPECT_FALSE(store_->importAllBanksFrom(file));
    EXPECT_TRUE(store_->statusMessage().contains("File name too long")) << store_->statusMessage().toStdString();
    // "zz-newdir" is gone with everything below it, while "icons" was there before and stays.
    EXPECT_EQ(entries(data() + "/uploads"), QStringList({"icons"}));
    EXPECT_EQ(entries(data()), QStringList({"config.json", "uploads"}));
    EXPECT_EQ(readFile(data() + "/config.json"), config);
}

TEST_F(Transfer, UnreadableImportChangesNothing)
{
    populate();
    // Puts the populated store on disk, so that the comparison with config.json at the end means
    // something.
    ASSERT_TRUE(store_->saveConfig());
    const QByteArray config = readFile(data() + "/config.json");
    const auto before = store_->buttons();
    const QStringList iconsBefore = entries(icons());
    const QString file = home_.root() + "/bad.ks5";
    // In turn: not JSON, no pads, no version, a malformed slider, a pad without index, icons as a
    // list, incomplete metadata, and brackets nested 100000 deep. The last sits under an unknown
    // key and must be refused without exhausting the stack.
    for (const QByteArray& text :
         {QByteArray("not json"), QByteArray("{\"version\":\"v\"}"), QByteArray("{\"pads\":[]}"),
          project("", ",\"sliders\":[{\"a\":1}]"), project("{\"page\":1}"), project("", ",\"icons\":[]"),
          project("", ",\"metadata\":{\"author\":\"a\"}"),
          project("", ",\"x\":" + QString(100000, '[') + QString(100000, ']'))}) {
        // Shortened because the nested text is over 200000 characters long.
        SCOPED_TRACE(text.left(60).toStdString());
        writeFile(file, text);
        EXPECT_FALSE(store_->importAllBanksFrom(file));
        EXPECT_TRUE(store_->statusMessage().startsWith("Import Failed: ")) << store_->statusMessage().toStdString();
        // The import of one bank reads the same file and must refuse it as well.
        EXPECT_FALSE(store_->importBankFrom(2, file));
    }
    EXPECT_FALSE(store_->importAllBanksFrom(home_.root() + "/missing.ks5"));
    // A FIFO would block the main thread until someone writes to it.
    ASSERT_TRUE(placeIrregularFile(home_.root() + "/fifo.ks5", "fifo"));
    EXPECT_FALSE(store_->importAllBanksFrom(home_.root() + "/fifo.ks5"));
    EXPECT_TRUE(store_->statusMessage().startsWith("Import Failed: "));
    // Checked once after all the refusals, so a change made by any of them shows up here.
    EXPECT_EQ(store_->buttons(), before);
    EXPECT_EQ(readFile(data() + "/config.json"), config);
    EXPECT_EQ(entries(icons()), iconsBefore);
    EXPECT_EQ(ConfigManager::userColorPresets(), QStringList({"#fff", "#000"}));
}

// A write that fails half-way, while staging or while saving, puts every
// file back and reports the failure.
TEST_F(Transfer, ImportThatFailsHalfWayLeavesEverythingAsItWas)
{
    populate();
    ASSERT_TRUE(store_->saveConfig());
    const QString file = home_.root() + "/all.ks5";
    store_->exportAllBanksTo(file);
    ASSERT_TRUE(waitForExport());
    // A file that replaces the icons with one large one.
    auto project = KS1Project::fromJsonBytes(readFile(file));
    ASSERT_TRUE(project);
    (*project->icons)["uploads/icons/btn_0.png"] = QString::fromLatin1(QByteArray(60000, 'x').toBase64());
    // The new label makes the saved configuration differ, so a half-applied import could be seen
    // in the store and in config.json.
    project->pads[0].label = "Imported";
    writeFile(file, project->toJsonBytes());

    const QByteArray config = readFile(data() + "/config.json");
    const auto before = store_->buttons();
    // Where the import is to break, and the largest file size allowed while it runs.
    struct Limit {
        const char* stage;
        rlim_t bytes;
    };
    // At 30000 bytes the 60000-byte icon cannot be written, so staging fails. At 61000 the icon
    // fits and the failure comes later, when the larger config.json is saved.
    for (const Limit& limit : {Limit{"staging", 30000}, Limit{"saving", 61000}}) {
        SCOPED_TRACE(limit.stage);
        bool imported = true;
        {
            // The cap lasts only for this block, so the checks and file reads after it run without
            // a limit. The result is declared outside for that reason.
            FileSizeLimit cap(limit.bytes);
            imported = store_->importAllBanksFrom(file);
        }
        EXPECT_FALSE(imported);
        EXPECT_TRUE(store_->statusMessage().startsWith("Import Failed: ")) << store_->statusMessage().toStdString();
        EXPECT_EQ(store_->buttons(), before);
        EXPECT_EQ(readFile(data() + "/config.json"), config);
        EXPECT_EQ(readFile(icons() + "/btn_0.png"), icon0_);
        EXPECT_EQ(readFile(icons() + "/btn_3_base_200.png"), base3_);
        EXPECT_EQ(readFile(data() + "/workspace_layout_btn_40.json"), "[40]");
        // This image is not in the export, so a full import removes it. Finding it again shows
        // that removals are undone too, not just overwritten files.
        EXPECT_TRUE(QFileInfo::exists(icons() + "/btn_4_base_9.png"));
        EXPECT_EQ(entries(data()).filter(".import-"), QStringList());
    }
    // Without a cap the same file goes in, so the failures came from the limit and did not leave
    // the store stuck.
    ASSERT_TRUE(store_->importAllBanksFrom(file));
    EXPECT_EQ(store_->buttons()[0].label, "Imported");
}

TEST_F(Transfer, ImportBankMovesPadsFilesAndIdentifiers)
{
    const QString png = QString::fromLatin1(QByteArray("icon4").toBase64());
    const QString base = QString::fromLatin1(QByteArray("base4").toBase64());
    const QString file = home_.root() + "/b1.ks1";
    // The pads come from bank 1 and go to bank 3, so index 4 becomes btn_64, 14 becomes btn_74 and
    // 7 becomes btn_67. Index 30 lies outside the thirty slots and must be dropped, not spill into
    // the next bank.
    writeFile(file, project("{\"page\":1,\"index\":4,\"label\":\"Four\",\"iconPath\":\"uploads/icons/btn_4.png\","
                            "\"actionURL\":\"sys://workspace/restore?id=btn_4\"},"
                            "{\"page\":1,\"index\":14,\"label\":\"Fourteen\",\"iconPath\":\"uploads/icons/btn_14_auto_3.png\","
                            "\"actionURL\":\"sys://workspace/restore?id=btn_14&x=id=btn_4\"},"
                            "{\"page\":1,\"index\":30,\"label\":\"Outside\"},"
                            "{\"page\":1,\"index\":7,\"label\":\"First\"},"
                            "{\"page\":1,\"index\":7,\"label\":\"Second\",\"iconPath\":\"uploads/icons/missing.png\"}",
                            ",\"icons\":{\"uploads/icons/btn_4.png\":\"" + png + "\",\"uploads/icons/btn_4_base_9.png\":\""
                                + base + "\",\"uploads/icons/btn_14_auto_3.png\":\"" + png
                                + "\",\"uploads/icons/btn_14_base_1.png\":\"" + base + "\"}"
                                + ",\"workspaces\":{\"workspace_layout_btn_4.json\":\"[4]\","
                                  "\"workspace_layout_btn_14.json\":\"[14]\"}"));
    // Bank 3 loses its old layout files even where the file brings no pad for the slot, yet the
    // pad itself stays: see btn_75 below. Files and pads of bank 1 are left alone.
    writeFile(data() + "/workspace_layout_btn_75.json", "[old 75]"); // BANK 3, not covered by the file
    writeFile(data() + "/workspace_layout_btn_5.json", "[other bank]");
    setPad(75, [](ButtonConfig& b) { b.label = "Kept"; });
    setPad(5, [](ButtonConfig& b) { b.label = "Bank1"; });

    ASSERT_TRUE(store_->importBankFrom(3, file)) << store_->statusMessage().toStdString();
    EXPECT_TRUE(store_->statusMessage().startsWith("Saved: "));
    const auto& b = store_->buttons();
    const ButtonConfig& four = b[64];
    EXPECT_EQ(four.label, "Four");
    EXPECT_EQ(four.page, 3);
    EXPECT_EQ(four.actionURL, "sys://workspace/restore?id=btn_64");
    ASSERT_TRUE(four.iconPath);
    // The icon gets a new name with a further part after the identifier, so only the beginning can
    // be compared. "_auto_" is carried over for btn_14, which had it, and not added for btn_4.
    EXPECT_TRUE(four.iconPath->startsWith("uploads/icons/btn_64_")) << four.iconPath->toStdString();
    EXPECT_FALSE(four.iconPath->contains("_auto_"));
    EXPECT_EQ(readFile(data() + "/" + *four.iconPath), "icon4");
    // The number in a base image's name is chosen during the import, so the file is looked up by
    // pattern.
    const QStringList bases64 = entries(icons()).filter(QRegularExpression("^btn_64_base_\\d+\\.png$"));
    ASSERT_EQ(bases64.size(), 1);
    EXPECT_EQ(readFile(icons() + "/" + bases64[0]), "base4");
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_64.json"), "[4]");

    // "id=btn_14" is rewritten alone; the text "id=btn_4" inside another value is not an id item.
    const ButtonConfig& fourteen = b[74];
    EXPECT_EQ(fourteen.actionURL, "sys://workspace/restore?id=btn_74&x=id=btn_4");
    EXPECT_TRUE(fourteen.iconPath->startsWith("uploads/icons/btn_74_auto_"));
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_74.json"), "[14]");
    EXPECT_EQ(entries(icons()).filter(QRegularExpression("^btn_74_base_\\d+\\.png$")).size(), 1);

    EXPECT_EQ(b[67].label, "Second"); // the later of two PADs for one slot
    EXPECT_EQ(b[67].iconPath, "uploads/icons/missing.png"); // no icon in the file: left as read
    EXPECT_EQ(b[75].label, "Kept");
    EXPECT_FALSE(QFileInfo::exists(data() + "/workspace_layout_btn_75.json"));
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_5.json"), "[other bank]");
    EXPECT_EQ(b[5].label, "Bank1");
    // Searches the whole store, since a pad with a bad index might have landed in any bank.
    for (const auto& pad : b)
        ASSERT_NE(pad.label, "Outside");
    // The store has ten banks, so 11 is refused although the file itself is good.
    EXPECT_FALSE(store_->importBankFrom(11, file));
    EXPECT_TRUE(store_->statusMessage().startsWith("Import Failed: "));
}

} // namespace
} // namespace kestrune::test
