#pragma once
#include <QProcess>
#include <QString>
#include <memory>

namespace kestrune::test {

// A private Xvfb for one test program (and optionally openbox on it), so
// tests that need X never share pointer, focus or windows with another.
// Screens are given as Xvfb takes them, e.g. "1280x800x24"; each one given becomes an
// X screen of its own (":N.0", ":N.1", ...). Xvfb's Xinerama stacks heads at
// the origin, so it is not used.
class XServer {
public:
    struct Options {
        QStringList screens = {"1280x800x24"};
        bool windowManager = false;
    };
    XServer();
    explicit XServer(Options options);
    ~XServer();
    bool ok() const { return ok_; }
    QString display() const { return display_; } // ":N"
    // Sets DISPLAY for the code under test (and restores it on destruction).
    void exportDisplay();

private:
    bool ok_ = false;
    QString display_;
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> wm_;
    QByteArray oldDisplay_;
    bool exported_ = false;
};

// Skips the current test when no X server could be started.
#define KESTRUNE_REQUIRE_X(server)                                                           \
    do {                                                                                     \
        if (!(server).ok())                                                                  \
            GTEST_SKIP() << "Xvfb could not be started";                                     \
    } while (0)

} // namespace kestrune::test
