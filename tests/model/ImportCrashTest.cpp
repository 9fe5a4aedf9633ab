// An import killed with SIGKILL at every step of its file transaction, and
// the start-up that follows: "config.json" and the files it names always
// agree afterwards, as all of the old or all of the new, and no work folder
// is left behind.
#include "CrashTestSupport.h"

#include "model/FileTransaction.h"

namespace kestrune::test {
namespace {

QByteArray base64(const char* text) { return QByteArray(text).toBase64(); }

class ImportCrash : public CrashTest {
protected:
    // The store before the import: two icons, two layouts.
    void writeOldState()
    {
        QDir(data()).removeRecursively();
        ASSERT_TRUE(writeFile(data() + "/config.json",
                              R"({"type":"sync","version":"1.0.1","pads":[
            {"page":1,"index":0,"label":"Old0","iconPath":"uploads/icons/btn_0.png"},
            {"page":1,"index":5,"label":"Old5","iconPath":"uploads/icons/btn_5_custom.png"},
            {"page":1,"index":7,"label":"Old7","actionURL":"sys://workspace/restore?id=btn_7"}]})"));
        ASSERT_TRUE(writeFile(icons() + "/btn_0.png", "old 0"));
        ASSERT_TRUE(writeFile(icons() + "/btn_5_custom.png", "old 5"));
        ASSERT_TRUE(writeFile(data() + "/workspace_layout_btn_7.json", "[7]"));
        ASSERT_TRUE(writeFile(data() + "/workspace_layout_rehearsal.json", "[r]"));
    }

    // Replaces one icon under the same name, drops the others, adds one.
    QString writeExport()
    {
        const QString file = home_.root() + "/all.ks5";
        const QByteArray text = "{\"version\":\"v\",\"pads\":["
                                "{\"page\":1,\"index\":0,\"label\":\"New0\",\"iconPath\":\"uploads/icons/btn_0.png\"},"
                                "{\"page\":1,\"index\":1,\"label\":\"New1\",\"iconPath\":\"uploads/icons/btn_1.png\","
                                "\"actionURL\":\"sys://workspace/restore?id=btn_1\"}],"
                                "\"icons\":{\"uploads/icons/btn_0.png\":\"" + base64("new 0")
            + "\",\"uploads/icons/btn_1.png\":\"" + base64("new 1")
            + "\"},\"workspaces\":{\"workspace_layout_btn_1.json\":\"[1]\"}}";
        EXPECT_TRUE(writeFile(file, text));
        return file;
    }

    QString runChild(const QStringList& args, bool* finished)
    {
        return CrashTest::runChild(KESTRUNE_IMPORT_CHILD, args, finished);
    }

    // The data folder before the import and after one that ran to its end.
    void wholeImport(const QString& file, Files& before, Files& after)
    {
        writeOldState();
        before = state();
        bool finished = false;
        runChild({"import", file, "0"}, &finished);
        ASSERT_TRUE(finished);
        after = state();
        ASSERT_NE(before, after);
        expectNamedIconsExist(after);
    }
};

TEST_F(ImportCrash, EveryStepEndsAllOldOrAllNew)
{
    const QString file = writeExport();
    Files before, after;
    ASSERT_NO_FATAL_FAILURE(wholeImport(file, before, after));

    bool finished = false;
    QStringList seen;
    for (int n = 1; n < 100; ++n) {
        writeOldState();
        const QString died = runChild({"import", file, QString::number(n)}, &finished);
        if (finished) {
            EXPECT_EQ(state(), after);
            break;
        }
        SCOPED_TRACE(QString("killed at step %1 (%2)").arg(n).arg(died).toStdString());
        seen << died;
        // The next start.
        ConfigManager::recoverInterruptedImports();
        EXPECT_EQ(workFolders(), QStringList());
        const Files now = state();
        // Until the mark is written the old files stand; from then on the new.
        EXPECT_EQ(now, died == "finish" ? after : before);
        expectNamedIconsExist(now);
        ConfigManager store;
        EXPECT_FALSE(store.presetStandsIn());
        EXPECT_EQ(store.buttons()[0].label, died == "finish" ? "New0" : "Old0");
    }
    for (const char* step : {"journal", "aside", "place", "mark", "finish"})
        EXPECT_TRUE(seen.contains(step)) << step;
}

// The start-up itself may die while it puts the old files back or clears
// away the new ones; the start after it still ends in one whole state.
TEST_F(ImportCrash, RecoveryKilledHalfWayIsTakenUpByTheNextStart)
{
    const QString file = writeExport();
    Files before, after;
    ASSERT_NO_FATAL_FAILURE(wholeImport(file, before, after));
    bool finished = false;

    // Killed right before the mark (every file moved: the most to undo), and
    // right after it.
    struct Case {
        const char* importDiesAt;
        const Files* expected;
    };
    for (const Case& c : {Case {"mark", &before}, Case {"finish", &after}}) {
        SCOPED_TRACE(c.importDiesAt);
        int importKill = 0;
        for (int n = 1; n < 100 && !importKill; ++n) {
            writeOldState();
            if (runChild({"import", file, QString::number(n)}, &finished) == c.importDiesAt)
                importKill = n;
            ASSERT_FALSE(finished);
        }
        int recoveries = 0;
        for (int m = 1; m < 100; ++m) {
            writeOldState();
            runChild({"import", file, QString::number(importKill)}, &finished);
            const QString died = runChild({"recover", QString::number(m)}, &finished);
            if (finished)
                break;
            SCOPED_TRACE(QString("recovery killed at step %1 (%2)").arg(m).arg(died).toStdString());
            ++recoveries;
            ConfigManager::recoverInterruptedImports();
            EXPECT_EQ(workFolders(), QStringList());
            EXPECT_EQ(state(), *c.expected);
        }
        EXPECT_GT(recoveries, 0);
    }
}

// A work folder of an import that kept no journal cannot be put back by
// name: its old files stay where the user can find them.
TEST_F(ImportCrash, WorkFolderWithoutJournalKeepsItsOldFiles)
{
    writeOldState();
    ASSERT_TRUE(writeFile(data() + "/.import-1-a/new/0", "staged"));
    ASSERT_TRUE(writeFile(data() + "/.import-2-b/old/1", "an old icon"));
    ASSERT_TRUE(QDir().mkpath(data() + "/.import-2-b/new"));
    LogCapture log;
    ConfigManager::recoverInterruptedImports();
    EXPECT_EQ(workFolders(), QStringList {".import-2-b"});
    EXPECT_EQ(readFile(data() + "/.import-2-b/old/1"), "an old icon");
    EXPECT_TRUE(log.contains("without a journal was left as it is (.import-2-b)"));
}

// A journal that would move files outside the data folder is not followed.
TEST_F(ImportCrash, JournalNamingFilesOutsideTheDataFolderIsNotFollowed)
{
    writeOldState();
    ASSERT_TRUE(writeFile(home_.root() + "/outside.txt", "keep"));
    const QString work = data() + "/.import-3-c";
    ASSERT_TRUE(writeFile(work + "/old/0", "planted"));
    ASSERT_TRUE(writeFile(work + "/journal.json",
                          ("{\"moves\":[{\"path\":\"" + home_.root() + "/outside.txt\",\"aside\":\"old/0\"}]}").toUtf8()));
    ConfigManager::recoverInterruptedImports();
    EXPECT_EQ(readFile(home_.root() + "/outside.txt"), "keep");
    EXPECT_EQ(workFolders(), QStringList {".import-3-c"});
}

// Recovery follows only journals this host sealed, and only moves of the
// data folder's own files: a planted journal naming "config.json", one with
// the seal of another folder and a sealed one that would put back a file
// that is none of the data folder's are all left alone.
TEST_F(ImportCrash, JournalsTheHostDidNotWriteAreNotFollowed)
{
    writeOldState();
    const Files before = state();
    const QString root = QFileInfo(data()).canonicalFilePath();
    std::string seal;
    {
        FileTransaction tx(data());
        ASSERT_TRUE(tx.stage(data() + "/config.json", readFile(data() + "/config.json")));
        ASSERT_TRUE(tx.commitKeepingOld());
        ASSERT_EQ(workFolders().size(), 1);
        const auto real = json::parse(readFile(data() + "/" + workFolders()[0] + "/journal.json"));
        ASSERT_TRUE(real && real->contains("seal"));
        seal = (*real)["seal"].get<std::string>();
    }
    const QString work = data() + "/.import-1-forged";
    const auto moves = json::parse(("[{\"path\":\"" + root + "/config.json\",\"aside\":\"old/0\"}]").toUtf8());
    for (const std::string& forged : {std::string(), seal}) {
        SCOPED_TRACE(forged.empty() ? "unsealed" : "another folder's seal");
        ASSERT_TRUE(writeFile(work + "/old/0", "{}"));
        json::ordered_json doc = {{"moves", *moves}, {"folders", json::ordered_json::array()}};
        if (!forged.empty())
            doc["seal"] = forged;
        ASSERT_TRUE(writeFile(work + "/journal.json", json::dump(doc)));
        LogCapture log;
        ConfigManager::recoverInterruptedImports();
        EXPECT_TRUE(log.contains("An interrupted import was left as it is (.import-1-forged): the journal was not written by this host"));
        QDir(work).removeRecursively();
        EXPECT_EQ(state(), before);
    }

    ASSERT_TRUE(writeFile(data() + "/notes.txt", "n"));
    FileTransaction tx(data());
    tx.removeOnCommit(data() + "/notes.txt");
    ASSERT_TRUE(tx.commitKeepingOld());
    ASSERT_EQ(workFolders().size(), 1);
    ASSERT_TRUE(QFile::remove(data() + "/" + workFolders()[0] + "/committed")); // as in an undo cut short
    LogCapture log;
    ConfigManager::recoverInterruptedImports();
    EXPECT_TRUE(log.contains("a move the journal names is not one of this folder's"));
    EXPECT_FALSE(QFile::exists(data() + "/notes.txt"));
}

} // namespace
} // namespace kestrune::test
