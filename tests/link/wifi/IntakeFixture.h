/*
 * Lets a test feed packets to a real host and read what it did as plain strings. The spies turn
 * each call from the intake or the router into one line of a shared list, and messages leaving
 * over USB are kept apart by the name of their receiver. Start the host with startSpied before
 * joining remotes or feeding packets, since the helpers work on that host. Work may finish on
 * another thread or later on the main one, so call flush or flushMain before reading the results.
 */
#pragma once
// A started host whose intake services, executors and USB link are spies,
// with helpers to put a "config.json" in place and to join remotes.
#include "HostTestFixture.h"

#include "core/DataFolder.h"
#include "model/ButtonConfig.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <mutex>

namespace kestrune::test {

// The spies capture this fixture, and the inherited TearDown destroys the host before the members
// here go away. A subclass with its own TearDown must still call the inherited one.
class IntakeTest : public PeerHostTest {
protected:
    // ---- recorded calls, from any thread ----
    void record(const QString& call)
    {
        std::lock_guard lock(callsMutex);
        calls << call;
    }
    // Returns a copy made under the lock, so a test can compare it while the host goes on
    // recording.
    QStringList recorded()
    {
        std::lock_guard lock(callsMutex);
        return calls;
    }
    // Empties only the recorded calls. Messages in usbSent stay, so their counts run on through
    // the whole test.
    void clearRecorded()
    {
        std::lock_guard lock(callsMutex);
        calls.clear();
    }

    // A missing id is written as "-", so a right click without one reads "click - right".
    static QString opt(const std::optional<QString>& v) { return v.value_or("-"); }

    // The strings are the format the tests compare against, so a change here breaks their
    // expectations. Brightness has four fixed decimals: 0.5 on display 1 gives "brightness 0.5000
    // 1".
    IntakeServices spyServices()
    {
        IntakeServices s;
        s.mouseMove = [this](double dx, double dy, const auto& id) { record(QString("move %1 %2 %3").arg(dx).arg(dy).arg(opt(id))); };
        s.mouseScroll = [this](double dx, double dy, const auto& id) { record(QString("scroll %1 %2 %3").arg(dx).arg(dy).arg(opt(id))); };
        s.mouseSwipe = [this](double dx, double dy, const auto& id) { record(QString("swipe %1 %2 %3").arg(dx).arg(dy).arg(opt(id))); };
        s.mouseClick = [this](const auto& id, const QString& b) { record(QString("click %1 %2").arg(opt(id), b)); };
        s.mouseDragStart = [this] { record("dragStart"); };
        s.mouseDragEnd = [this] { record("dragEnd"); };
        s.controlCC = [this](int64_t cc, double v) { record(QString("cc %1 %2").arg(cc).arg(v)); };
        s.displayBrightness = [this](double v, uint8_t d) { record(QString("brightness %1 %2").arg(v, 0, 'f', 4).arg(d)); };
        s.displayBlackout = [this](uint8_t d) { record(QString("blackout %1").arg(d)); };
        s.workspaceRestore = [this](const QString& url, const QString& peer) { record("restore " + url + " " + peer); };
        s.shortcutGesture = [this](const QString& url) { record("gesture " + url); };
        return s;
    }

    RouterExecutors spyExecutors()
    {
        RouterExecutors e;
        e.control = [this](const ButtonConfig*, const QString& url) { record("control " + url); };
        e.workspace = [this](const ButtonConfig*, const QString& url, const QString& peer) { record("workspace " + url + " " + peer); };
        e.trackpad = [this](const ButtonConfig*, const QString& url) { record("trackpad " + url); };
        e.trigger = [this](const QString& id, const QString& url, const QString& peer) { record("trigger " + id + " " + url + " " + peer); };
        // Calls done at once, on the same thread, so whatever waits for the activation goes ahead
        // right after the "activate" line; without the call it would never run.
        e.activateTargetApp = [this](const QString& app, std::function<void()> done) {
            record("activate " + app);
            done();
        };
        return e;
    }

    // The USB link as a set of attached names and a record of what went over it.
    QSet<QString> usbAttached;
    QList<std::pair<QString, QByteArray>> usbSent;
    // Guards both usbAttached and usbSent. Release it before calling into the host: the link
    // functions take the same mutex, which is not recursive, and could be called on the same
    // thread.
    std::mutex usbMutex;

    void spyUSB()
    {
        // Works on a copy of the current links and replaces two functions, so the others stay as
        // they were.
        auto links = host->links();
        links.usbConnectedPeerNames = [this] {
            std::lock_guard lock(usbMutex);
            return usbAttached;
        };
        links.usbSendToPeerNamed = [this](const QString& name, const QByteArray& data) {
            std::lock_guard lock(usbMutex);
            usbSent.append({name, data});
        };
        host->setLinks(links);
    }
    // Keeps the order of sending. Data that is no JSON object still counts, as an empty object.
    QList<QJsonObject> usbMessagesTo(const QString& name)
    {
        std::lock_guard lock(usbMutex);
        QList<QJsonObject> out;
        for (const auto& [n, data] : usbSent)
            if (n == name)
                out << QJsonDocument::fromJson(data).object();
        return out;
    }

    // A host with every spy in place.
    MultipeerHostManager& startSpied()
    {
        // The host must exist before the spies can be set, and it is running by then, so let
        // remotes connect only after this method returns.
        start();
        host->setIntakeServices(spyServices());
        host->setRouterExecutors(spyExecutors());
        spyUSB();
        return *host;
    }

    // A permitted remote, connected, past both warm-ups.
    std::unique_ptr<FakeRemote> join(const QString& name, bool permitted = true)
    {
        if (permitted)
            host->setPeerAllowed(name, true);
        auto r = std::make_unique<FakeRemote>(*transport, name);
        EXPECT_TRUE(r->connect());
        // Being listed is not enough: the connection time must be recorded before the clock moves,
        // or the warm-up would be counted from the later time.
        EXPECT_TRUE(waitFor([&] {
            for (const auto& p : host->connectedPeers())
                if (p == r->peerID())
                    return host->peerConnectedTime(name).has_value();
            return false;
        }, 3000));
        advanceClock(2.0);
        // The connection answers with "auth_status" three times (at once and
        // twice later); let them land before the test starts counting.
        EXPECT_TRUE(r->waitForCount("auth_status", 3, 3000));
        // Discards the greeting, so a test's own counts start at zero.
        r->remote.takeReceived();
        return r;
    }

    // Waits until the host has handled everything the remote sent so far,
    // on the delegate queue and on the main thread.
    void flush(FakeRemote& r)
    {
        // Counts the pongs already received and waits for one more, so earlier flushes do not
        // satisfy this one. The ping is sent last, so its answer shows that the earlier messages
        // were taken up.
        const int before = int(r.messagesOfType("pong").size());
        ASSERT_TRUE(r.remote.send(R"({"type":"ping"})"));
        ASSERT_TRUE(r.waitForCount("pong", before + 1));
        spin(10);
    }
    // Gives the main thread 10 ms of real time, not scaled, to run what handleUSBData queued.
    void flushMain() { spin(10); }

    static QJsonObject j(std::initializer_list<QPair<QString, QJsonValue>> fields) { return QJsonObject(fields); }

    // "config.json" holding these PADs under "pads".
    static void writeConfig(const QList<ButtonConfig>& pads)
    {
        json::ordered_json doc;
        doc["version"] = 1;
        // Set explicitly so that an empty list is written as an empty array and not left out.
        doc["pads"] = json::ordered_json::array();
        for (const auto& p : pads)
            doc["pads"].push_back(p.toJson());
        writeConfigText(json::dump(doc, true));
    }
    static void writeConfigText(const QByteArray& text) { writeFile(storageRootPath() + "/config.json", text); }

    static ButtonConfig pad(int64_t page, int64_t index, const QString& url, const QString& label = "P")
    {
        ButtonConfig c;
        c.page = page;
        c.index = index;
        c.label = label;
        c.actionURL = url;
        c.colorClass = "standby-gray";
        return c;
    }

    std::mutex callsMutex;
    QStringList calls;
};

} // namespace kestrune::test
