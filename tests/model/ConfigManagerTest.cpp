/*
 * Covers the life of config.json: the first launch, loading, setting an unusable file aside,
 * saving, and moving workspace layouts on load. A store test prepares the data folder, then
 * constructs a ConfigManager, whose constructor loads or generates the pads, and compares memory,
 * disk, log and status message. Where the constructor's own log lines are checked, the LogCapture
 * has to exist before the store. The last two tests call helpers for paths and query values
 * directly and need no store.
 */
#include "ConfigManagerTestSupport.h"

#include "model/FeedbackTiming.h"
#include "model/SafeDataPath.h"


namespace kestrune::test {
namespace {

using Store = StoreTest;

// Writes one pad as JSON: pad(2, 5) gives page 2, index 5 and label L2_5. Pages count from 1 and
// indexes from 0. The extra text goes in raw behind the label, so it has to start with its own
// comma.
QString pad(int page, int index, const QString& extra = {})
{
    return QString("{\"page\":%1,\"index\":%2,\"label\":\"L%1_%2\"%3}").arg(page).arg(index).arg(extra);
}

TEST_F(Store, FirstLaunchWritesThePresetSetAsPrettyJson)
{
    desktop_->writeRecorderEntry("kt-files.desktop", "Files", "%U", "MimeType=inode/directory;\n");
    desktop_->setDefault("inode/directory", "kt-files.desktop");
    ConfigManager store;
    EXPECT_TRUE(store.isLoaded());
    // Construction ends with the icon clean-up, which has the last word.
    EXPECT_EQ(store.statusMessage(), "✨ Icon directory is clean");
    ASSERT_EQ(store.buttons().size(), 300);
    EXPECT_EQ(store.buttons()[0].label, "Files");
    EXPECT_EQ(store.buttons()[2].label, "PAD3") << "no software centre here";
    EXPECT_EQ(store.buttons()[299].label, "PAD30");

    const QByteArray text = readFile(data() + "/config.json");
    EXPECT_TRUE(text.contains("\n  \"type\": \"sync\""));
    // A second JSON parser reads the file, so the writer is not judged by its own reader. Entry 35
    // is page 2, index 5, as (2 - 1) * 30 + 5 = 35.
    const QString out = python(
        "import json,sys,re\n"
        "d=json.load(open(sys.argv[1]))\n"
        "assert d['type']=='sync' and d['version']=='1.0.1'\n"
        "assert re.fullmatch(r'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ', d['updatedAt'])\n"
        "p=d['pads']\n"
        "print(len(p), p[0]['label'], p[0]['iconPath'], p[35]['page'], p[35]['index'], p[35]['fillColor'])",
        {data() + "/config.json"});
    EXPECT_EQ(out, "300 Files uploads/icons/btn_0.png 2 5 standby-gray");

    QFile::remove(data() + "/config.json");
    store.loadConfig();
    EXPECT_EQ(store.statusMessage(), "Generated initial 3-app presets");
    EXPECT_TRUE(QFileInfo::exists(data() + "/config.json"));
}

TEST_F(Store, LoadPutsPadsIntoTheirSlotsAndLeavesTheFileAlone)
{
    // Out of order on purpose, with one slot named twice and three places that do not exist. Page
    // 11, index 0 would land at 300, past the end. Page 1, index 30 would land at 30, the slot of
    // page 2, index 0, so page and index need separate range checks.
    writeConfig(pad(10, 29) + "," + pad(2, 5) + "," + pad(1, 0) + "," + pad(1, 0, ",\"emoji\":\"x\"") + ","
                + pad(0, 1) + "," + pad(11, 0) + "," + pad(1, 30));
    const QByteArray before = readFile(data() + "/config.json");
    ConfigManager store;
    // No icon folder yet: the clean-up only creates it and says nothing.
    EXPECT_EQ(store.statusMessage(), "Loaded config.json (300 buttons)");
    EXPECT_TRUE(QFileInfo(icons()).isDir());
    const auto& b = store.buttons();
    ASSERT_EQ(b.size(), 300);
    EXPECT_EQ(b[0].label, "L1_0");
    EXPECT_EQ(b[0].emoji, ""); // the first of two for one slot wins
    EXPECT_EQ(b[35].label, "L2_5");
    EXPECT_EQ(b[299].label, "L10_29");
    for (int k : {1, 29, 30, 298}) {
        EXPECT_EQ(b[k], ConfigManager::freshButton(k / 30 + 1, k % 30)) << k;
        EXPECT_EQ(b[k].label, "PAD" + QString::number(k % 30 + 1));
    }
    // Dropped and filled-in pads exist in memory only: loading by itself does not write this file.
    EXPECT_EQ(readFile(data() + "/config.json"), before);
}

TEST_F(Store, LegacyButtonsKeyAndPadsPrecedence)
{
    writeConfig(pad(1, 3), "buttons");
    {
        ConfigManager store;
        EXPECT_EQ(store.buttons()[3].label, "L1_3");
    }
    ASSERT_TRUE(writeFile(data() + "/config.json",
                          ("{\"buttons\":[" + pad(1, 3) + "],\"pads\":[" + pad(1, 4) + "]}").toUtf8()));
    // With both keys present, "pads" wins outright: slot 3, named only under "buttons", stays
    // fresh, so the lists are not merged.
    ConfigManager store;
    EXPECT_EQ(store.buttons()[3].label, "PAD4");
    EXPECT_EQ(store.buttons()[4].label, "L1_4");
}

TEST_F(Store, EmptyPadListGivesFreshPadsNotPresets)
{
    // An empty list is a valid file, unlike a missing or mistyped one below: having no pads is
    // respected and no presets appear.
    writeConfig("");
    ConfigManager store;
    EXPECT_EQ(store.buttons(), ConfigManager::normalizedButtons({}));
    EXPECT_FALSE(store.presetStandsIn());
}

// A file that exists but cannot be used is kept aside with the icons it may
// name, the presets stand in, and no clean-up runs over the user's icons.
TEST_F(Store, UnreadableConfigIsKeptAsideAndItsIconsSurvive)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool logsParseError;
    };
    // The texts fail at different depths: syntax, top-level type, pad list, single field. One
    // field of the wrong type, such as turboCount as a string, rejects the whole file instead of
    // silently dropping one pad.
    const Case cases[] = {
        {"not json", "{\"pads\": [", true},
        {"array at top", "[]", false},
        {"empty object", "{}", true},
        {"pads a number", "{\"pads\": 3}", true},
        {"pads null", "{\"pads\": null}", true},
        {"one bad pad", "{\"pads\": [{\"page\":1,\"index\":0,\"turboCount\":\"3\"}]}", true},
        // Every later copy and write of the document would recurse this deep.
        {"nested too deep", "{\"pads\": [], \"x\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        DesktopFixture desktop;
        const QString folder = home.dataFolder();
        ASSERT_TRUE(writeFile(folder + "/config.json", c.text));
        const QByteArray icon = writePng(folder + "/uploads/icons/btn_7_custom.png");
        LogCapture log;
        ConfigManager store;
        EXPECT_EQ(log.contains("[ID0500.002] Parse error: "), c.logsParseError);
        EXPECT_TRUE(store.presetStandsIn());
        EXPECT_TRUE(store.isLoaded());
        EXPECT_EQ(store.buttons()[0], ConfigManager::freshButton(1, 0)) << "no file manager here";
        EXPECT_TRUE(store.statusMessage().startsWith("Generated initial 3-app presets (config.json could not be read"))
            << store.statusMessage().toStdString();
        // Kept aside byte for byte, with a copy of the icons.
        const QString aside = store.unreadableConfigPath();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(QFileInfo(aside).fileName().startsWith("config.json.unreadable-"));
        EXPECT_EQ(readFile(aside), c.text);
        EXPECT_EQ(readFile(aside + "-icons/btn_7_custom.png"), icon);
        // No clean-up: the icon the unreadable file may name stays.
        EXPECT_EQ(readFile(folder + "/uploads/icons/btn_7_custom.png"), icon);
        // The presets live in memory only until the next save, so nothing has taken the place of
        // the user's file yet.
        EXPECT_FALSE(QFileInfo::exists(folder + "/config.json"));
        // Even when called directly, the clean-up removes nothing while the presets stand in,
        // since no readable list says which icons are in use.
        EXPECT_EQ(store.cleanupOrphanIcons(), 0);
        EXPECT_TRUE(QFileInfo::exists(folder + "/uploads/icons/btn_7_custom.png"));
    }
}

TEST_F(Store, UnreadableBecauseOfPermissionsIsKeptToo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    writeConfig(pad(1, 0));
    // The file exists but cannot be read, so it cannot be copied either; moving it needs rights on
    // the folder, not on the file.
    QFile::setPermissions(data() + "/config.json", QFileDevice::WriteOwner);
    ConfigManager store;
    EXPECT_TRUE(store.presetStandsIn());
    EXPECT_TRUE(QFileInfo::exists(store.unreadableConfigPath()));
}

// A FIFO would block the start-up and /dev/zero would never end: only a
// regular file is read, anything else is kept aside like an unreadable one.
TEST_F(Store, ConfigThatIsNoRegularFileIsKeptAside)
{
    const QString path = data() + "/config.json";
    for (const char* kind : {"fifo", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        QFile::remove(path);
        ASSERT_TRUE(placeIrregularFile(path, kind));
        ConfigManager store;
        EXPECT_TRUE(store.presetStandsIn());
        EXPECT_EQ(store.buttons()[0], ConfigManager::freshButton(1, 0)) << "no file manager here";
        const QFileInfo aside(store.unreadableConfigPath());
        EXPECT_TRUE(aside.fileName().startsWith("config.json.unreadable-"));
        // The link itself is moved, not the device behind it. Comparing with a std::string
        // compares the text, where two char pointers would compare addresses.
        EXPECT_EQ(aside.isSymLink(), kind == std::string("/dev/zero"));
        EXPECT_FALSE(QFileInfo::exists(path));
        // The next save writes a regular file again.
        ASSERT_TRUE(store.saveConfig());
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
    }
}

TEST_F(Store, SaveRecomputesTimingsAndSignalsTheWrite)
{
    ConfigManager store;
    QList<ButtonConfig> list = store.buttons();
    list[5].actionURL = "https://example.com";
    list[5].turboCount = 3;
    list[5].turboIntervalMs = 100;
    // Both timings are stale on purpose. Pad 5 has an action and turbo values from which a new one
    // is computed; pad 6 is otherwise left fresh and loses its value on saving.
    list[5].feedbackTiming = "9:9.0";
    list[6].feedbackTiming = "1:1.0";
    store.setButtons(list);
    int written = 0;
    QObject::connect(&store, &ConfigManager::configWritten, [&] { ++written; });
    LogCapture log;
    ASSERT_TRUE(store.saveConfig());
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(store.statusMessage().startsWith("Saved: "));
    EXPECT_TRUE(log.contains("[ID0500.005] Saved config.json successfully to " + data() + "/config.json"));
    // The recomputed values are put back into the pads in memory too, which is why the reloaded
    // store can equal this one below.
    EXPECT_EQ(store.buttons()[5].feedbackTiming, defaultFeedbackTiming("https://example.com", 3, 100));
    EXPECT_EQ(store.buttons()[6].feedbackTiming, std::nullopt);
    const QString out = python("import json,sys\np=json.load(open(sys.argv[1]))['pads']\n"
                               "print(p[5].get('feedbackTiming'), 'feedbackTiming' in p[6])",
                               {data() + "/config.json"});
    EXPECT_EQ(out, *defaultFeedbackTiming("https://example.com", 3, 100) + " False");

    // Reloads exactly what was saved.
    ConfigManager second;
    EXPECT_EQ(second.buttons(), store.buttons());
}

// A write that fails half-way (the file-size limit stands in for a full disk,
// and binds root too) leaves the old file whole.
TEST_F(Store, FailedSaveKeepsTheOldFile)
{
    ConfigManager store;
    const QByteArray before = readFile(data() + "/config.json");
    int written = 0;
    QObject::connect(&store, &ConfigManager::configWritten, [&] { ++written; });
    LogCapture log;
    bool saved = true;
    {
        // The limit holds for this block only: 300 pads take far more than 1000 bytes, so the
        // write breaks off part-way. The result is kept in a variable and checked outside, where
        // the test's own output is no longer limited.
        FileSizeLimit limit(1000);
        saved = store.saveConfig();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.statusMessage().startsWith("Save Error: ")) << store.statusMessage().toStdString();
    EXPECT_GT(store.statusMessage().size(), QString("Save Error: ").size());
    EXPECT_TRUE(log.contains("[ID0500.005] Save error: "));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(readFile(data() + "/config.json"), before);
    // The full listing shows that no half-written temporary file stays behind.
    EXPECT_EQ(entries(data()), QStringList({"config.json", "uploads"}));
}

TEST_F(Store, WorkspaceMigrationMovesLayoutsByParsedIdentifier)
{
    // A layout file carries the number of its pad, so an id has to match the slot: index 5 on page
    // 1 turns btn_40 into btn_5, and the layout file is renamed with it.
    writeConfig(pad(1, 5, ",\"actionURL\":\"sys://workspace/restore?id=btn_40&x=1\"") + ","
                + pad(1, 1, ",\"actionURL\":\"sys://workspace/restore?id=btn_12\"") + ","
                + pad(1, 6, ",\"actionURL\":\"sys://workspace/restore?id=btn_6\"") + ","
                + pad(1, 7, ",\"actionURL\":\"sys://workspace/restore\"") + ","
                + pad(1, 8, ",\"actionURL\":\"sys://workspace/restore?id=rehearsal\"") + ","
                + pad(1, 9, ",\"actionURL\":\"sys://workspace/restore?id=../../escape\""));
    writeFile(data() + "/workspace_layout_btn_40.json", "[40]");
    writeFile(data() + "/workspace_layout_btn_12.json", "[12]");
    writeFile(data() + "/workspace_layout_rehearsal.json", "[r]");
    writeFile(data() + "/workspace_layout_btn_8.json", "[8 already]");
    writeFile(home_.root() + "/escape.json", "[outside]");
    LogCapture log;
    ConfigManager store;
    const auto& b = store.buttons();
    // The address is rebuilt as a whole, so the extra x=1 is gone too.
    EXPECT_EQ(b[5].actionURL, "sys://workspace/restore?id=btn_5");
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_5.json"), "[40]");
    EXPECT_FALSE(QFileInfo::exists(data() + "/workspace_layout_btn_40.json"));
    // "id=btn_12" is not "id=btn_1".
    EXPECT_EQ(b[1].actionURL, "sys://workspace/restore?id=btn_1");
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_1.json"), "[12]");
    EXPECT_EQ(b[6].actionURL, "sys://workspace/restore?id=btn_6");
    EXPECT_EQ(b[7].actionURL, "sys://workspace/restore");
    // The target exists: nothing moves, the address changes all the same.
    EXPECT_EQ(b[8].actionURL, "sys://workspace/restore?id=btn_8");
    EXPECT_EQ(readFile(data() + "/workspace_layout_btn_8.json"), "[8 already]");
    EXPECT_TRUE(QFileInfo::exists(data() + "/workspace_layout_rehearsal.json"));
    // A name leading outside is never moved in.
    EXPECT_EQ(b[9].actionURL, "sys://workspace/restore?id=btn_9");
    EXPECT_FALSE(QFileInfo::exists(data() + "/workspace_layout_btn_9.json"));
    EXPECT_EQ(readFile(home_.root() + "/escape.json"), "[outside]");
    EXPECT_TRUE(log.contains("Skipped layout name outside the data folder: ../../escape"));
}

TEST(SafeDataPath, KeepsNamesInsideTheFolder)
{
    TempHome home;
    const QString root = storageRootPath();
    QDir().mkpath(root + "/uploads/icons");
    QDir().mkpath(home.root() + "/outside");
    // One link leads out of the folder, one stays inside it and one points nowhere; what counts is
    // where a link leads, not where it stands.
    QFile::link(home.root() + "/outside", root + "/uploads/away");
    QFile::link(root + "/uploads/icons", root + "/uploads/alias");
    QFile::link(home.root() + "/nowhere", root + "/dangling");
    // Results come back with links resolved, so the expected root is resolved too; the temporary
    // folder may itself lie behind a link.
    const QString canonical = QFileInfo(root).canonicalFilePath();
    EXPECT_EQ(safeDataPath(root, "uploads/icons/btn_1.png"), canonical + "/uploads/icons/btn_1.png");
    EXPECT_EQ(safeDataPath(root, "./uploads//icons/x.png"), canonical + "/uploads/icons/x.png");
    EXPECT_EQ(safeDataPath(root, "uploads/alias/x.png"), canonical + "/uploads/icons/x.png");
    EXPECT_EQ(safeDataPath(root, "new/folder/x.json"), canonical + "/new/folder/x.json");
    // From uploads/icons, two levels down, three steps up end one above the folder. The last two
    // names stay within it but mean the folder itself, not something in it. The dangling link is
    // refused too, though nothing exists at its target.
    for (const char* bad : {"", "/etc/passwd", "..", "../x", "uploads/../../x", "uploads/icons/../../../x",
                            "uploads/away/x.png", "dangling", ".", "uploads/.."})
        EXPECT_EQ(safeDataPath(root, bad), std::nullopt) << bad;
}

TEST(ReplaceQueryValue, ComparesWholeDecodedValues)
{
    EXPECT_EQ(replaceQueryValue("sys://workspace/restore?id=btn_4", "id", "btn_4", "btn_64"),
              "sys://workspace/restore?id=btn_64");
    // btn_45 only begins with btn_4, and the later id=btn_4 is the value of x, so a plain text
    // replacement would change both wrongly.
    EXPECT_EQ(replaceQueryValue("sys://workspace/restore?id=btn_45&x=id=btn_4", "id", "btn_4", "btn_64"),
              "sys://workspace/restore?id=btn_45&x=id=btn_4");
    // %5F is an encoded underscore, so the first id equals btn_4 once decoded. Both matching ids
    // are replaced, while the other parameter and the fragment stay.
    EXPECT_EQ(replaceQueryValue("sys://w?a=1&id=btn%5F4&id=btn_4#f", "id", "btn_4", "btn_64"),
              "sys://w?a=1&id=btn_64&id=btn_64#f");
    EXPECT_EQ(replaceQueryValue("sys://w?xid=btn_4", "id", "btn_4", "btn_64"), "sys://w?xid=btn_4");
    EXPECT_EQ(replaceQueryValue("no query id=btn_4", "id", "btn_4", "btn_64"), "no query id=btn_4");
}

} // namespace
} // namespace kestrune::test
