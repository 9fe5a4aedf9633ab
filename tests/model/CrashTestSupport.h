#pragma once
// Shared by the tests that kill a host child in the middle of a file
// transaction: the data folder as a map of files, the check that
// "config.json" names only files that are there, and the child's run.
#include "ConfigManagerTestSupport.h"

#include "model/JsonCoding.h"
#include "support/ChildProcess.h"

#include <QDirIterator>
#include <QProcess>

#include <map>

namespace kestrune::test {

using Files = std::map<QString, QByteArray>;

class CrashTest : public StoreTest {
protected:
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

    // The PADs' icons and window layouts are all there: what a crash must
    // never take.
    static void expectNamedIconsExist(const Files& files)
    {
        const auto pads = json::parse(files.count("config.json") ? files.at("config.json") : QByteArray());
        ASSERT_TRUE(pads && pads->is_array());
        for (const auto& pad : *pads) {
            const QString icon = QString::fromStdString(pad.value("iconPath", std::string()));
            if (!icon.isEmpty()) {
                EXPECT_TRUE(files.count(icon)) << icon.toStdString();
            }
            const QString action = QString::fromStdString(pad.value("actionURL", std::string()));
            const qsizetype id = action.indexOf("?id=");
            if (action.startsWith("sys://workspace/restore") && id > 0) {
                const QString layout = "workspace_layout_" + action.mid(id + 4) + ".json";
                EXPECT_TRUE(files.count(layout)) << layout.toStdString();
            }
        }
    }

    // Runs the child; the step it died in, or "" when it ran to the end.
    static QString runChild(const QString& program, const QStringList& args, bool* finished)
    {
        QProcess child;
        child.start(program, args);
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
};

} // namespace kestrune::test
