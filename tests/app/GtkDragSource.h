#pragma once
// Another program's drag under the test's X server: a GTK window at the
// screen's top-left corner offering one address, dragged by XTest onto a
// point of the editor.
#include "platform/InputSynth.h"
#include "support/Wait.h"

#include <QCursor>
#include <QProcess>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace kestrune::test {

class GtkDragSource {
public:
    explicit GtkDragSource(const QString& uri)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NO_AT_BRIDGE", "1");
        gtk_.setProcessEnvironment(env);
        gtk_.setProcessChannelMode(QProcess::MergedChannels);
        gtk_.start("/usr/bin/python3", {QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/editor/gtk_drag_source.py"), "0", "0", uri});
    }
    ~GtkDragSource()
    {
        gtk_.kill();
        gtk_.waitForFinished(5000);
    }

    bool heard(const char* line)
    {
        said_ += gtk_.readAll();
        return said_.contains(line);
    }
    const QByteArray& said() const { return said_; }

    // Presses on the GTK window, moves onto target until over() holds (a GTK
    // drag can let a motion pass without a position for the target), and
    // releases there.
    ::testing::AssertionResult dropAt(QPoint target, const std::function<bool()>& over)
    {
        if (!waitFor([&] { return heard("ready"); }, 15000))
            return ::testing::AssertionFailure() << "no GTK window: " << said_.constData();
        InputSynth& pointer = InputSynth::shared();
        const QPoint source(40, 40);
        pointer.movePointer(source, false);
        if (!waitFor([&] { return (QCursor::pos() - source).manhattanLength() <= 1; }, 3000))
            return ::testing::AssertionFailure() << "the pointer did not move";
        pointer.postButton(MouseButton::Left, true, source, 1);
        for (int step = 1; step <= 4 && !heard("begin"); ++step) {
            pointer.movePointer(source + QPoint(8 * step, 8 * step), true);
            waitFor([&] { return heard("begin"); }, 500);
        }
        if (!heard("begin"))
            return ::testing::AssertionFailure() << "no drag began: " << said_.constData();
        pointer.movePointer((source + target) / 2, true);
        for (int step = 0; step < 20 && !over(); ++step) {
            pointer.movePointer(target + QPoint(step % 2, 0), true);
            waitFor(over, 1000);
        }
        if (!over())
            return ::testing::AssertionFailure() << "the drag never reached its target";
        pointer.movePointer(target + QPoint(2, 2), true);
        waitFor([&] { return (QCursor::pos() - (target + QPoint(2, 2))).manhattanLength() <= 1; }, 3000);
        pointer.postButton(MouseButton::Left, false, target, 1);
        return ::testing::AssertionSuccess();
    }

private:
    QProcess gtk_;
    QByteArray said_;
};

} // namespace kestrune::test
