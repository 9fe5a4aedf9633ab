// Start-up of the peer host, its identity, the build stamp, the preview
// date, advertising and pairing, the trigger history and the monitor period.
#include "HostTestFixture.h"
#include "core/PreviewDate.h"
#include "link/wifi/TinyHTTPServer.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace kestrune;
using namespace kestrune::test;

TEST_F(PeerHostTest, FirstLaunchStartsEverythingInOrder)
{
    EXPECT_EQ(MultipeerHostManager::shared(), nullptr);
    int asked = 0;
    // Built by hand and not by start(), since the links have to be set before the start-up steps
    // that are put off run.
    host = std::make_unique<MultipeerHostManager>(options());
    MultipeerHostManager::Links links;
    links.accessibilityTrusted = [&] { return ++asked > 0; };
    host->setLinks(links);

    EXPECT_EQ(MultipeerHostManager::shared(), host.get());
    EXPECT_TRUE(host->allowedPeers().isEmpty());
    EXPECT_TRUE(host->knownPeers().isEmpty());
    EXPECT_EQ(host->myPeerID().displayName(), "Studio");
    EXPECT_EQ(PeerID::unarchive(Settings::shared().value(MultipeerHostManager::peerIDKey).toByteArray()),
              host->myPeerID());
    ASSERT_TRUE(host->session());
    EXPECT_EQ(host->session()->encryptionPreference(), EncryptionPreference::Required);
    ASSERT_TRUE(host->serviceAdvertiser());
    EXPECT_EQ(host->serviceAdvertiser()->serviceType(), "kestrune-ctrl");
    EXPECT_FALSE(host->serviceAdvertiser()->discoveryInfo());
    ASSERT_TRUE(host->httpServer());
    EXPECT_TRUE(host->httpServer()->isRunning());
    EXPECT_EQ(host->lastSyncTime(), "Unsynced");
    EXPECT_EQ(host->sysVolume(), 50.0);
    EXPECT_DOUBLE_EQ(host->monitorTimerPeriod(), 0.2) << "no PAD cached yet";

    EXPECT_FALSE(host->isAdvertising()) << "set on the main queue after start-up";
    ASSERT_TRUE(waitFor([&] { return host->isAdvertising(); }, 3000));
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(waitFor([&] { return asked == 1; }, 3000)) << "accessibility is asked after 1.5 s";

    const QStringList lines = log.lines();
    auto at = [&](const QString& prefix) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                return i;
        return -1;
    };
    const int session = at("✅ Session Setup: Studio");
    const int stamp = at("🏷 Host source time: ");
    const int advertising = at("📡 Advertising: kestrune-ctrl");
    const int http = at(QString("[MultipeerHostManager] 🌐 TinyHTTPServer active on port %1")
                            .arg(host->httpServer()->activePort()));
    // The fresh home has no config.json, so this warning is the mark that the cache step was
    // reached.
    const int cache = at("⚠️ Failed to load config.json into memory cache.");
    // Only the first position is tested against 0. A later line that is missing gives -1 and fails
    // its own comparison, so the chain proves both that the lines exist and that they come in this
    // order.
    EXPECT_GE(session, 0);
    EXPECT_LT(session, stamp);
    EXPECT_LT(stamp, advertising);
    EXPECT_LT(advertising, http);
    EXPECT_LT(http, cache);
    EXPECT_EQ(lines[advertising], "📡 Advertising: kestrune-ctrl");

    host.reset();
    EXPECT_EQ(MultipeerHostManager::shared(), nullptr);
}

TEST_F(PeerHostTest, IdentitySurvivesALaunchAndFollowsARename)
{
    const PeerID first = start().myPeerID();
    EXPECT_EQ(restart().myPeerID(), first);

    computerName = "Renamed";
    // A stored identity is kept only while its display name matches the computer's; after the
    // rename a new one is made.
    const PeerID renamed = restart().myPeerID();
    EXPECT_NE(renamed, first);
    EXPECT_EQ(renamed.displayName(), "Renamed");
    EXPECT_EQ(restart().myPeerID(), renamed) << "stored in place of the old one";

    // Names no peer may carry fall back or are cut the same way every time.
    computerName = "";
    EXPECT_EQ(restart().myPeerID().displayName(), "Mac Host");
    // This letter takes two bytes in UTF-8 and a display name may have at most 63 bytes: 31
    // letters make 62, a 32nd would make 64.
    computerName = QString(70, QChar(0x00E9));
    const PeerID longName = restart().myPeerID();
    EXPECT_EQ(longName.displayName(), QString(31, QChar(0x00E9)));
    // The stored name must be compared with the cut form. Against the full 70 letters it would
    // never match, and each launch would make a new identity.
    EXPECT_EQ(restart().myPeerID(), longName);

    Settings::shared().setValue(MultipeerHostManager::peerIDKey, QByteArray("not an identity"));
    EXPECT_FALSE(restart().myPeerID().isNull());
}

TEST_F(PeerHostTest, PeerListsLoadOnlyFromArraysOfStrings)
{
    struct Case {
        QVariant stored;
        QSet<QString> expected;
    };
    // The list is taken as a whole or not at all: the 5 beside "iPad" voids the valid name too.
    // Maps, raw bytes and a missing value give an empty set.
    const QList<Case> cases {
        {QStringList {"iPad", "iPhone"}, {"iPad", "iPhone"}},
        {QStringList {"iPad"}, {"iPad"}}, // the INI file writes a one-element array as a bare string
        {QVariantList {QString("iPad")}, {"iPad"}},
        {QVariantList {QString("iPad"), 5}, {}},
        {QVariantMap {{"iPad", true}}, {}},
        {QByteArray("\x01\x02", 2), {}},
        {QVariant(), {}},
    };
    for (const Case& c : cases) {
        Settings::shared().setValue(MultipeerHostManager::allowedPeersKey, c.stored);
        // The value has to go through the file: sync() writes it, resetShared() drops the copy in
        // memory, and the new host then reads what the INI format made of it. Without these steps
        // the one-element case would not be tested.
        Settings::shared().sync();
        Settings::resetShared();
        host.reset();
        EXPECT_EQ(start().allowedPeers(), c.expected) << c.stored.typeName();
    }
}

TEST(PeerHostStampTest, FromStampFileOrExecutable)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QString exe = write("kestrune", "binary");
    {
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Set after the content is written, because writing would move the modification time
        // again. The stamp falls back on this time when the stamp file gives no usable one.
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), QFileDevice::FileModificationTime));
    }

    const qint64 seconds = 1700000000;
    // The expected text is worked out in the system's zone, so the test does not depend on where
    // it runs.
    const QString local = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::systemTimeZone())
                              .toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(MultipeerHostManager::buildSourceStampFrom(write("a.txt", "  1700000000\n"), exe), local);
    EXPECT_EQ(MultipeerHostManager::buildSourceStampFrom(write("b.txt", "yesterday"), exe), "2024-05-06 07:08:09 (exe)");
    // -5 is a number but no usable moment, so it falls back just as the word "yesterday" and the
    // missing file do.
    EXPECT_EQ(MultipeerHostManager::buildSourceStampFrom(write("c.txt", "-5"), exe), "2024-05-06 07:08:09 (exe)");
    EXPECT_EQ(MultipeerHostManager::buildSourceStampFrom(dir.path() + "/none.txt", exe), "2024-05-06 07:08:09 (exe)");
    EXPECT_EQ(MultipeerHostManager::buildSourceStampFrom(dir.path() + "/none.txt", dir.path() + "/gone"), "unknown");
    EXPECT_EQ(MultipeerHostManager::buildSourceStamp(), MultipeerHostManager::buildSourceStamp());
}

TEST(PeerHostPreviewDateTest, TodayAtNineFortyOneOnce)
{
    const QDateTime d = MultipeerHostManager::previewReferenceDate();
    EXPECT_EQ(d.time(), QTime(9, 41, 0));
    EXPECT_EQ(d.date(), QDate::currentDate());
    EXPECT_EQ(MultipeerHostManager::previewReferenceDate(), d);
    EXPECT_EQ(previewReferenceDate(), d) << "the widgets' moment is the same one";
}

TEST_F(PeerHostTest, PairingRequestsGoIntoTheDiscoveryInfo)
{
    start();
    struct Case {
        std::optional<QString> target;
        QString logged;
        std::optional<QString> advertisedTarget;
    };
    // With no target the request is meant for all and carries no "target_peer". An empty target is
    // logged as empty, not as "all", but leaves the key out as well.
    for (const Case& c : {Case {std::nullopt, "all", std::nullopt}, Case {QString("iPad"), "iPad", QString("iPad")},
             Case {QString(""), "", std::nullopt}}) {
        log.clear();
        // The token is the host's time in whole seconds, so one second more gives each round a
        // token of its own; otherwise a leftover beacon of the round before could pass as the new
        // one.
        advanceClock(1);
        const QString token = QString::number(host->now().toSecsSinceEpoch());
        host->broadcastPairingRequest(c.target);
        EXPECT_EQ(host->pairingToken(), token);
        EXPECT_TRUE(log.contains("🔔 Broadcasting Pairing Request for '" + c.logged + "' (Token: " + token + ")..."));

        // Stopped at once, restarted 0.1 s later with the new beacon.
        ASSERT_TRUE(waitFor([&] { return !host->isAdvertising(); }, 3000));
        ASSERT_TRUE(waitFor([&] { return log.contains("📡 Refreshed P2P Advertiser beacon for instant discovery."); }, 3000));
        ASSERT_TRUE(waitFor([&] { return host->isAdvertising(); }, 3000));
        EXPECT_TRUE(log.contains("📡 Advertising: kestrune-ctrl [PairRequest: " + token + ", Target: "
                                 + c.target.value_or("all") + "]"));

        InProcessRemote remote(*transport, "Browser");
        const auto found = remote.browse("kestrune-ctrl");
        ASSERT_EQ(found.size(), 1) << "the stopped advertiser is no longer seen";
        ASSERT_TRUE(found.front().discoveryInfo);
        EXPECT_EQ(found.front().discoveryInfo->value("pair_request"), token);
        EXPECT_EQ(found.front().discoveryInfo->contains("target_peer"), c.advertisedTarget.has_value());
        if (c.advertisedTarget) {
            EXPECT_EQ(found.front().discoveryInfo->value("target_peer"), *c.advertisedTarget);
        }
    }
}

TEST_F(PeerHostTest, AdvertiserFailureIsLoggedAndClearsTheFlag)
{
    start();
    PeerTransport::setShared(nullptr);
    // A transport whose advertisers cannot start.
    struct Broken final : PeerTransport {
        InProcessPeerTransport inner;
        bool reachesOtherDevices() const override { return false; }
        std::shared_ptr<PeerSession> makeSession(const PeerID& me, EncryptionPreference e) override
        {
            return inner.makeSession(me, e);
        }
        std::shared_ptr<PeerAdvertiser> makeAdvertiser(const PeerID& me, std::optional<DiscoveryInfo> i,
                                                       const QString&) override
        {
            // A service type may hold only letters, digits and hyphens, so the blanks make it
            // invalid. The advertiser can still be created; it fails when it is started, which is
            // the path under test.
            return inner.makeAdvertiser(me, std::move(i), "Not A Type");
        }
    };
    PeerTransport::setShared(std::make_unique<Broken>());
    host->refreshAdvertiser();
    ASSERT_TRUE(waitFor([&] { return log.contains("🚫 Failed to start advertising: Invalid service type"); }, 3000));
    ASSERT_TRUE(waitFor([&] { return !host->isAdvertising(); }, 3000));
    host.reset();
}

TEST_F(PeerHostTest, TriggerHistoryRowsAndLimit)
{
    ASSERT_TRUE(writeFile(home.dataFolder() + "/config.json",
        R"({"pads":[{"page":1,"index":0,"label":"Mail","actionURL":"","emoji":"","colorClass":""},
                   {"page":1,"index":1,"label":"","actionURL":"","emoji":"","colorClass":""}]})"));
    start();
    struct Case {
        QString id, shown;
    };
    // The number splits into pages of 30, both parts counted from 1: 45 is 1 * 30 + 15, so B2-P16.
    // A cached label is shown even when empty, as for btn_1; a PAD without a cached entry shows
    // its number. pad_x has no number and takes the first position, but not its label.
    for (const Case& c : {Case {"btn_0", "B1-P1: Mail"}, Case {"btn_1", "B1-P2: "}, Case {"btn_29", "B1-P30: PAD 30"},
             Case {"btn_30", "B2-P1: PAD 1"}, Case {"btn_45", "B2-P16: PAD 16"}, Case {"btn_299", "B10-P30: PAD 30"},
             Case {"pad_x", "B1-P1: PAD 1"}}) {
        host->logTrigger(c.id, "target", "[iPad] Open URL");
        EXPECT_EQ(host->triggerLogs().front().buttonId, c.shown) << c.id.toStdString();
    }
    EXPECT_EQ(host->triggerLogs().front().status, "[iPad] Open URL");
    // Forty rows numbered 0 to 39 go in at the front and only 30 are kept, so 39 is the first and
    // 10 the last.
    for (int i = 0; i < 40; ++i)
        host->logTrigger("btn_2", QString::number(i), "s");
    EXPECT_EQ(host->triggerLogs().size(), 30);
    EXPECT_EQ(host->triggerLogs().front().target, "39");
    EXPECT_EQ(host->triggerLogs().back().target, "10");
    EXPECT_EQ(host->totalTriggersCount(), 0);
}

TEST_F(PeerHostTest, MonitorPeriodFollowsThePads)
{
    struct Case {
        QStringList urls;
        double period;
    };
    // Each PAD contributes a period and the shortest wins: a monitor gives its interval, or 2.0 if
    // that is missing or unreadable, and another address gives 0.2. So 2.0 and 5 give 2.0, while 7
    // beside a volume PAD gives 0.2. The upper limit is 60.
    const QList<Case> cases {
        {{}, 0.2},
        {{"sys://monitor/cpu?interval=0.5"}, 0.5},
        {{"sys://monitor/cpu", "sys://monitor/mem?interval=5"}, 2.0},
        {{"sys://monitor/cpu?interval=abc"}, 2.0},
        {{"sys://monitor/cpu?interval=7", "sys://volume"}, 0.2},
        {{"sys://monitor/cpu?interval=90"}, 60.0},
        {{"https://example.com"}, 0.2},
    };
    for (const Case& c : cases) {
        QString pads;
        for (int i = 0; i < c.urls.size(); ++i)
            pads += QString(R"(%1{"page":1,"index":%2,"label":"","actionURL":"%3","emoji":"","colorClass":""})")
                        .arg(i ? "," : "")
                        .arg(i)
                        .arg(c.urls[i]);
        ASSERT_TRUE(writeFile(home.dataFolder() + "/config.json", ("{\"pads\":[" + pads + "]}").toUtf8()));
        host.reset();
        start();
        EXPECT_DOUBLE_EQ(host->monitorInterval(), c.period) << c.urls.join(" ").toStdString();
    }

    // The running timer follows a changed assignment at its next tick.
    ASSERT_TRUE(writeFile(home.dataFolder() + "/config.json",
        R"({"pads":[{"page":1,"index":0,"label":"","actionURL":"sys://monitor/cpu?interval=1","emoji":"","colorClass":""}]})"));
    // The last case left the timer at 0.2. Loading the cache changes the wanted interval; the
    // period in use follows later, hence the wait.
    host->loadConfigCache();
    ASSERT_TRUE(waitFor([&] { return host->monitorTimerPeriod() == 1.0; }, 3000));
}

TEST_F(PeerHostTest, NoPadMakesTheMonitorTimerTickFasterThanAFifthOfASecond)
{
    // The timer is picked by its "periodSeconds" property, so other timers under the host do not
    // get in the way.
    auto monitorTimer = [&] {
        QTimer* found = nullptr;
        for (QTimer* t : host->findChildren<QTimer*>())
            if (t->property("periodSeconds").isValid())
                found = t;
        return found;
    };
    // Zero, negative, tiny and infinite values, and 1e-400, which is too small for a double.
    // Without the lower limit of 0.2 some of them would make a timer that fires without pause.
    for (const char* interval : {"0", "-3", "0.000001", "1e-400", "0.15", "-inf"}) {
        SCOPED_TRACE(interval);
        ASSERT_TRUE(writeFile(home.dataFolder() + "/config.json",
            QString(R"({"pads":[{"page":1,"index":0,"label":"","actionURL":"sys://monitor/cpu?interval=%1","emoji":"","colorClass":""}]})")
                .arg(interval)
                .toUtf8()));
        host.reset();
        start();
        EXPECT_DOUBLE_EQ(host->monitorTimerPeriod(), 0.2);
        // A QPointer turns null when its object is deleted, so the check after the ticks shows
        // that this very timer still exists.
        const QPointer<QTimer> timer = monitorTimer();
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->interval(), ms(0.2));
        // Ticks go by without the timer being made anew at each of them.
        spin(ms(0.2) * 10);
        EXPECT_TRUE(timer);
        EXPECT_DOUBLE_EQ(host->monitorTimerPeriod(), 0.2);
    }
}

TEST_F(PeerHostTest, HeavyTaskLockIsHeldUntilTheLastHolderReleases)
{
    start();
    EXPECT_FALSE(host->isBusyWithHeavyTask());
    host->acquireHeavyTaskLock(); // a sync
    host->acquireHeavyTaskLock(); // a host script
    host->releaseHeavyTaskLock(); // the script finishes first
    EXPECT_TRUE(host->isBusyWithHeavyTask()) << "the sync still runs";
    host->releaseHeavyTaskLock();
    EXPECT_FALSE(host->isBusyWithHeavyTask());
    // The count must stop at 0. If it went to -1, the next acquire would only bring it back to 0
    // and the host would pass as idle during a task.
    host->releaseHeavyTaskLock(); // a stray release
    host->acquireHeavyTaskLock();
    EXPECT_TRUE(host->isBusyWithHeavyTask()) << "a stray release does not pre-pay the next task";
}
