#pragma once
// A peer host on a fresh home, an in-process transport for its remotes, a
// movable clock and delays shortened twenty-fold.
#include "support/FakeRemote.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "core/Settings.h"
#include "link/wifi/MultipeerHostManager.h"
#include "platform/SleepWake.h"

#include <QTcpServer>
#include <atomic>
#include <gtest/gtest.h>

namespace kestrune::test {

class PeerHostTest : public ::testing::Test {
protected:
    // Design seconds to host seconds; a test that races two delays may slow it down before start().
    double scale = 0.05;

    void SetUp() override
    {
        auto t = std::make_unique<InProcessPeerTransport>();
        transport = t.get();
        PeerTransport::setShared(std::move(t));
    }

    void TearDown() override
    {
        host.reset();
        PeerTransport::setShared(nullptr);
    }

    MultipeerHostOptions options()
    {
        MultipeerHostOptions o;
        o.timeScale = scale;
        o.clock = [this] { return clockBase.addMSecs(offsetMs.load()); }; // stands still unless moved
        o.computerName = computerName;
        o.httpPorts = {freePort()};
        o.makeSleepWake = [] { return std::make_unique<SleepWake>(); };
        return o;
    }

    MultipeerHostManager& start()
    {
        host = std::make_unique<MultipeerHostManager>(options());
        waitFor([&] { return host->isAdvertising(); }, 3000);
        return *host;
    }

    // Ends the host and reopens the user defaults from the file, as a new launch would.
    MultipeerHostManager& restart()
    {
        host.reset();
        Settings::resetShared();
        return start();
    }

    static uint16_t freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Milliseconds of host time for that many seconds of the design.
    int ms(double seconds) const { return int(seconds * 1000 * scale); }

    void advanceClock(double seconds) { offsetMs += qint64(seconds * 1000); }

    TempHome home;
    LogCapture log;
    InProcessPeerTransport* transport = nullptr;
    const QDateTime clockBase = QDateTime::currentDateTime();
    std::atomic<qint64> offsetMs {0};
    QString computerName = "Studio";
    std::unique_ptr<MultipeerHostManager> host;
};

} // namespace kestrune::test
