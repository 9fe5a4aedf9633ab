// An import killed with SIGKILL at every step of its file transaction, and
// the start-up that follows: "config.json" and the files it names always
// agree afterwards, as all of the old or all of the new, and no work folder
// is left behind.
#include "ConfigManagerTestSupport.h"

#include "model/FileTransaction.h"
#include "model/JsonCoding.h"
#include "support/ChildProcess.h"

#include <QDirIterator>
#include <QProcess>

#include <map>

namespace kestrune::test {
namespace {

using Files = std::map<QString, QByteArray>;

QByteArray base64(const char* text) { return QByteArray(text).toBase64(); }

class ImportCrash : public StoreTest {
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

    // Every file of the data folder; for "config.json" its PADs alone, since
    // the time of the save differs from run to run.
    Files state() const
    {
        Files files;
        QDirIterator it(data(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(data()).relativeFilePath(path);
            QByteArray bytes = readFile(path);
            if (relative == "config.json") {
                const auto doc = json::parse(bytes);
                bytes = doc && doc->contains("pads") ? json::dump((*doc)["pads"]) : "unreadable: " + bytes;
            }
            files[relative] = bytes;
        }
        return files;
    }

    // The PADs' icons are all there: what the issue was about.
    void expectNamedIconsExist(const Files& files)
    {
        const auto pads = json::parse(files.count("config.json") ? files.at("config.json") : QByteArray());
        ASSERT_TRUE(pads && pads->is_array());
        for (const auto& pad : *pads) {
            const QString icon = QString::fromStdString(pad.value("iconPath", std::string()));
            if (!icon.isEmpty()) {
                EXPECT_TRUE(files.count(icon)) << icon.toStdString();
            }
        }
    }

    // Runs the child; the step it died in, or "" when it ran to the end.
    QString runChild(const QStringList& args, bool* finished)
    {
        QProcess child;
        child.start(KESTRUNE_IMPORT_CHILD, args);
        if (!child.waitForFinished(60000)) {
            ADD_FAILURE() << "the child hung at: " << child.readAllStandardOutput().toStdString();
            endChild(&child);
        }
        const QStringList steps = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        *finished = child.exitStatus() == QProcess::NormalExit;
        if (*finished) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
            return {};
        }
        EXPECT_EQ(child.error(), QProcess::Crashed);
        return steps.isEmpty() ? QStringLiteral("before the first step") : steps.last();
    }

    QStringList workFolders() const { return entries(data()).filter(".import-"); }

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

} // namespace
} // namespace kestrune::test
