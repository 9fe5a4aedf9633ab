#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kestrune::test {

// A private PulseAudio daemon for one test program, with a null sink named
// "test" (its monitor source is "test.monitor") as the default sink. While
// it lives, PULSE_SERVER points libpulse clients and pactl at it.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    bool ok() const { return ok_; }
    QString serverAddress() const { return address_; } // "unix:/.../native"
    // Runs pactl against this daemon; returns its stdout (empty on failure).
    QByteArray pactl(const QStringList& args) const;

private:
    bool ok_ = false;
    QTemporaryDir dir_;
    QString address_;
    QByteArray oldServer_;
    bool hadServer_ = false;
};

// Plays a full-scale 1 kHz sine (or a quieter one, or silence) into the
// null sink "test" through pacat, from a child process.
class TonePlayer {
public:
    explicit TonePlayer(double seconds, float amplitude = 1.0f);
    ~TonePlayer();
    // Waits for the end of the tone; true when pacat played it all.
    bool finish();

private:
    QProcess process_;
};

#define KESTRUNE_REQUIRE_PULSE(server)                                                       \
    do {                                                                                     \
        if (!(server).ok())                                                                  \
            GTEST_SKIP() << "PulseAudio could not be started";                               \
    } while (0)

} // namespace kestrune::test
