// The editor's save, swap, paste, undo and Clear killed with SIGKILL at
// every step of their file transaction and at random moments, and the
// start-up that follows (recovery, then the store with its clean-up):
// "config.json" and the files it names always agree, as all of the old or
// all of the new, and no work folder is left behind.
#include "CrashTestSupport.h"
#include "support/ChildProcess.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <random>

namespace kestrune::test {
namespace {

const char* const operations[] = {"save", "swap", "paste", "undo", "clear"};

class EditCrash : public CrashTest {
protected:
    // PAD 0 with a drawn icon over its base picture, PAD 5 with a picture of
    // the user's and a window layout.
    void writeOldState()
    {
        QDir(data()).removeRecursively();
        ASSERT_TRUE(writeFile(data() + "/config.json",
                              R"({"type":"sync","version":"1.0.1","pads":[
            {"page":1,"index":0,"label":"Zero","iconPath":"uploads/icons/btn_0_auto_100.png"},
            {"page":1,"index":5,"label":"Five","iconPath":"uploads/icons/btn_5_custom.png",
             "actionURL":"sys://workspace/restore?id=btn_5"}]})"));
        writePng(icons() + "/btn_0_base_50.png", Qt::blue);
        writePng(icons() + "/btn_0_auto_100.png", Qt::green);
        writePng(icons() + "/btn_5_custom.png", Qt::yellow);
        ASSERT_TRUE(writeFile(data() + "/workspace_layout_btn_5.json", "[5]"));
    }

    // The next start: recovery, then the store, which cleans up the icons.
    Files afterStart()
    {
        ConfigManager::recoverInterruptedImports();
        EXPECT_EQ(workFolders(), QStringList());
        {
            ConfigManager store;
            EXPECT_FALSE(store.presetStandsIn());
        }
        Files files = state();
        expectNamedIconsExist(files);
        return files;
    }

    QString run(const QStringList& args, bool* finished) { return runChild(KESTRUNE_EDIT_CHILD, args, finished); }

    // The folder after a start, before the operation (for an undo: after
    // the save it undoes) and after it ran to its end.
    void wholeRun(const QString& operation, Files& before, Files& after)
    {
        bool finished = false;
        writeOldState();
        if (operation == "undo") {
            run({"step", "save", "0"}, &finished);
            ASSERT_TRUE(finished);
        }
        before = afterStart();
        writeOldState();
        run({"step", operation, "0"}, &finished);
        ASSERT_TRUE(finished);
        after = afterStart();
        ASSERT_NE(before, after);
    }
};

TEST_F(EditCrash, EveryStepEndsAllOldOrAllNew)
{
    for (const QString operation : operations) {
        SCOPED_TRACE(operation.toStdString());
        Files before, after;
        ASSERT_NO_FATAL_FAILURE(wholeRun(operation, before, after));
        QStringList seen;
        bool finished = false;
        for (int n = 1; n < 200; ++n) {
            writeOldState();
            const QString died = run({"step", operation, QString::number(n)}, &finished);
            if (finished) {
                EXPECT_EQ(afterStart(), after);
                break;
            }
            SCOPED_TRACE(QString("killed at step %1 (%2)").arg(n).arg(died).toStdString());
            seen << died;
            // Until the mark the old files stand (for an undo: until the
            // mark goes); the kept old files are forgotten after it.
            const bool landed = died == "finish" || died == "restore";
            EXPECT_EQ(afterStart(), landed ? after : before);
        }
        EXPECT_TRUE(finished);
        const QStringList expected = operation == "undo" ? QStringList {"unmark", "restore"}
                                                         : QStringList {"journal", "aside", "place", "mark", "finish"};
        for (const QString& step : expected)
            EXPECT_TRUE(seen.contains(step)) << step.toStdString();
    }
}

// Killed from outside at any moment of a run of the same operation, again
// and again: whatever the moment, the start after it finds "config.json"
// readable and every file it names.
TEST_F(EditCrash, RandomKillsLoseNothing)
{
    std::mt19937 random(47);
    std::uniform_int_distribution<int> delayMs(0, 300);
    for (const QString operation : operations) {
        for (int round = 0; round < 20; ++round) {
            const int delay = delayMs(random);
            SCOPED_TRACE(QString("%1, killed %2 ms in").arg(operation).arg(delay).toStdString());
            writeOldState();
            QProcess child;
            child.start(KESTRUNE_EDIT_CHILD, {"loop", operation});
            QByteArray out;
            QElapsedTimer waited;
            waited.start();
            while (!out.contains("ready") && child.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
                child.waitForReadyRead(100);
                out += child.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains("ready")) << child.readAllStandardError().toStdString();
            EXPECT_FALSE(child.waitForFinished(delay)) << "the loop stopped: " << child.readAllStandardError().toStdString();
            test::signalChild(child, SIGKILL);
            ASSERT_TRUE(child.waitForFinished(10000));
            afterStart();
        }
    }
}

// On a full disk a save fails, changes nothing and says why in the OS's
// words. The data folder is a small file system of its own, filled up,
// in a user and mount namespace of the child's.
TEST_F(EditCrash, AFullDiskIsReportedWithItsCause)
{
    QProcess probe;
    probe.start("unshare", {"-rm", "true"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no user namespaces here to mount a small file system in";
    writeOldState();
    const QString script = R"(set -e
cp -a "$1/." "$2/"
mount -t tmpfs -o size=256k none "$1"
cp -a "$2/." "$1/"
head -c 1M /dev/zero > "$1/filler" 2>/dev/null || true
truncate -s -$5K "$1/filler"
"$3" step "$4" 0 || echo "exit $?"
cmp -s "$2/config.json" "$1/config.json" && echo "config unchanged"
)";
    // No room at all, and room for a part of the file: a short write too
    // has its cause.
    for (const char* operation : {"save", "clear"})
        for (const char* room : {"0", "16"}) {
            SCOPED_TRACE(std::string(operation) + ", room " + room + "K");
            const QString copy = home_.root() + "/copy";
            QDir(copy).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(copy));
            QProcess child;
            child.start("unshare", {"-rm", "sh", "-c", script, "sh", data(), copy, KESTRUNE_EDIT_CHILD, operation, room});
            ASSERT_TRUE(child.waitForFinished(30000));
            const QString out = QString::fromUtf8(child.readAllStandardOutput());
            const QString err = QString::fromUtf8(child.readAllStandardError());
            EXPECT_TRUE(out.contains("exit 1")) << out.toStdString() << err.toStdString();
            EXPECT_TRUE(out.contains("config unchanged")) << out.toStdString();
            EXPECT_TRUE(err.contains(QString(operation) + " failed: Save Error: ")) << err.toStdString();
            EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
            EXPECT_FALSE(err.contains("Unknown error")) << err.toStdString();
        }
}

} // namespace
} // namespace kestrune::test
