/*
 * Tests the usbmuxd client from the bytes of its requests up to whole sessions. Most tests run it
 * against a fake daemon on a socket in a temporary folder: the monitoring loop holds a Listen
 * session there and turns the daemon's events into callbacks on the main thread, while each
 * Connect yields a socket that becomes the tunnel to a device. The last two tests check the fake
 * against iproxy and the client against a real usbmuxd, and are skipped where those tools cannot
 * run.
 */
#include "link/usb/USBMuxdClient.h"

#include "UsbTestUtil.h"

#include "core/MainThread.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <plist/plist.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kestrune;
using namespace kestrune::test;
using namespace std::chrono_literals;

namespace {

// The daemon is created but not started, so each test decides whether the client meets a missing
// or a running one. The log capture exists before the client and therefore sees its first line.
struct ClientHarness {
    QTemporaryDir dir;
    LogCapture log;
    FakeUsbmuxd daemon{dir.path() + "/usbmuxd"};
    std::unique_ptr<USBMuxdClient> client;
    QList<USBMuxdClient::USBDevice> attached;
    QList<int64_t> detached;

    ClientHarness()
    {
        client = std::make_unique<USBMuxdClient>(daemon.socketPath());
        // Short pauses let several retries fit into the tests' waits of two to four seconds.
        client->setPauses(50ms, 50ms);
        client->setConnectTimeout(300ms);
        // Callbacks arrive on the main thread, so the lists need no lock, but they fill only while
        // the test lets the event loop run, as waitFor() does.
        client->onDeviceAttached = [this](const USBMuxdClient::USBDevice& d) {
            EXPECT_TRUE(isMainThread());
            attached << d;
        };
        client->onDeviceDetached = [this](int64_t id) { detached << id; };
    }
};

} // namespace

TEST(USBMuxdClient, SocketPathFromEnvironment)
{
    const QByteArray saved = qgetenv("USBMUXD_SOCKET_ADDRESS");
    qunsetenv("USBMUXD_SOCKET_ADDRESS");
    EXPECT_EQ(USBMuxdClient::defaultSocketPath(), "/var/run/usbmuxd");
    // The UNIX: prefix marks the kind of address and must not end up in the path.
    qputenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/tmp/other-muxd");
    EXPECT_EQ(USBMuxdClient::defaultSocketPath(), "/tmp/other-muxd");
    // A null value means the variable was not set at all, so it is removed again instead of being
    // left behind empty for later tests.
    if (saved.isNull())
        qunsetenv("USBMUXD_SOCKET_ADDRESS");
    else
        qputenv("USBMUXD_SOCKET_ADDRESS", saved);
}

TEST(USBMuxdClient, RequestsOnTheWire)
{
    const QByteArray listen = USBMuxdClient::listenRequest();
    ASSERT_GT(listen.size(), 16);
    // Reads a 32-bit little-endian number. Each char goes through uint8_t first, since a signed
    // char above 7F would otherwise spread its sign into the higher bytes.
    auto le = [&](const QByteArray& m, int at) {
        return uint32_t(uint8_t(m[at])) | uint32_t(uint8_t(m[at + 1])) << 8 | uint32_t(uint8_t(m[at + 2])) << 16
            | uint32_t(uint8_t(m[at + 3])) << 24;
    };
    // The length counts the 16-byte header as well as the payload. The version, message type and
    // tag follow it.
    EXPECT_EQ(le(listen, 0), uint32_t(listen.size()));
    EXPECT_EQ(le(listen, 4), 1u);
    EXPECT_EQ(le(listen, 8), 8u);
    EXPECT_EQ(le(listen, 12), 1u);
    EXPECT_TRUE(listen.contains("<string>Listen</string>"));
    EXPECT_TRUE(listen.contains("<string>KestruneMac</string>"));
    EXPECT_TRUE(listen.contains("<string>com.kestrune.mac</string>"));
    EXPECT_FALSE(listen.contains("DeviceID"));
    // The port travels with its two bytes swapped: 8120 is 1FB8 in hex, and B81F is 47135.
    EXPECT_EQ(USBMuxdClient::swapPort(8120), 47135);
    const QByteArray connect = USBMuxdClient::connectRequest(7, 8120);
    EXPECT_TRUE(connect.contains("<key>PortNumber</key>\n\t<integer>47135</integer>")) << connect.constData();
}

TEST(USBMuxdClient, MonitoringTurnsEventsIntoCallbacks)
{
    ClientHarness h;
    ASSERT_TRUE(h.daemon.start());
    FakeRemoteDevice dev;
    // Attached before monitoring starts: a device already plugged in must be reported too.
    h.daemon.attach(3, "AAA", &dev);
    h.client->startMonitoring();
    ASSERT_TRUE(waitFor([&] { return h.attached.size() == 1; }, 4000));
    EXPECT_EQ(h.attached[0], (USBMuxdClient::USBDevice{3, "AAA", "USB"}));
    EXPECT_TRUE(h.log.contains("[USBMuxdClient] Listening for iOS USB attach/detach events..."));
    EXPECT_TRUE(h.log.contains("[USBMuxdClient] USB Device Attached: AAA (ID: 3)"));

    h.daemon.attach(4, "NET", &dev, "Network"); // not USB: no callback, no line
    // An Attached event with a number but no properties, so there is no connection type to accept
    // it by. It must be dropped without ending the session.
    h.daemon.sendToListeners(FakeUsbmuxd::message(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>MessageType</key><string>Attached</string>"
        "<key>DeviceID</key><integer>5</integer></dict></plist>"));
    // Sent last on purpose: once this event has come through, the two before it have been handled,
    // and the count of one attached device below means something.
    h.daemon.detach(99); // unknown numbers are passed on
    ASSERT_TRUE(waitFor([&] { return h.detached.size() == 1; }, 4000));
    EXPECT_EQ(h.detached[0], 99);
    EXPECT_EQ(h.attached.size(), 1);
    EXPECT_FALSE(h.log.contains("NET"));
    EXPECT_TRUE(h.log.contains("[USBMuxdClient] USB Device Detached: ID 99"));
}

TEST(USBMuxdClient, RetriesUntilTheDaemonAppearsAndReopensEndedSessions)
{
    ClientHarness h;
    h.client->startMonitoring(); // no daemon yet
    // Long enough for about three pauses of 50 ms.
    QThread::msleep(150);
    EXPECT_TRUE(h.log.lines().isEmpty()); // silent retries
    ASSERT_TRUE(h.daemon.start());
    ASSERT_TRUE(h.daemon.waitForListenSessions(1, 2000));
    EXPECT_EQ(h.log.count("Listening for iOS USB"), 1);

    h.daemon.stop(); // the daemon dies mid-session, then comes back
    ASSERT_TRUE(h.daemon.start());
    ASSERT_TRUE(h.daemon.waitForListenSessions(1, 2000));
    // One line per opened session, so the second line proves that the client came back by itself.
    EXPECT_TRUE(waitFor([&] { return h.log.count("Listening for iOS USB") == 2; }, 4000));
}

// A header whose length is out of range ends the session (its payload would
// otherwise be read as headers); a new session follows.
TEST(USBMuxdClient, OutOfRangeHeaderReopensTheSession)
{
    // A length of 16 leaves no payload at all, and 1000016 announces 1,000,000 bytes. Both lie
    // outside the accepted range.
    for (uint32_t length : {16u, 1000016u}) {
        ClientHarness h;
        ASSERT_TRUE(h.daemon.start());
        h.client->startMonitoring();
        ASSERT_TRUE(h.daemon.waitForListenSessions(1, 2000));
        QByteArray header(16, '\0');
        // Lowest byte first: 1000016 is 000F4250 in hex and goes out as 50 42 0F 00.
        for (int i = 0; i < 4; ++i)
            header[i] = char((length >> (8 * i)) & 0xFF);
        // Payload bytes that would parse as a Detached event if read as the next message.
        h.daemon.sendToListeners(header + FakeUsbmuxd::detachedEvent(42));
        // A second session can only mean that the client gave up the first.
        ASSERT_TRUE(h.daemon.waitForListenSessions(2, 2000)) << length;
        FakeRemoteDevice dev;
        h.daemon.attach(8, "AFTER", &dev);
        ASSERT_TRUE(waitFor([&] { return !h.attached.isEmpty(); }, 4000));
        // Runs callbacks still queued, so a stray detach of 42 would show up in the check below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.detached.isEmpty()) << length;
    }
}

TEST(USBMuxdClient, GarbageFromTheDaemonIsIgnored)
{
    ClientHarness h;
    ASSERT_TRUE(h.daemon.start());
    h.client->startMonitoring();
    ASSERT_TRUE(h.daemon.waitForListenSessions(1, 2000));
    // Both messages have a sound header and only a useless payload: one is no plist, the other has
    // an array where a dictionary is needed. The stream stays in step, so the session goes on,
    // unlike after a bad length.
    h.daemon.sendToListeners(FakeUsbmuxd::message("not a plist at all"));
    h.daemon.sendToListeners(FakeUsbmuxd::message("<plist><array/></plist>"));
    FakeRemoteDevice dev;
    h.daemon.attach(2, "OK", &dev);
    ASSERT_TRUE(waitFor([&] { return h.attached.size() == 1; }, 4000));
    EXPECT_EQ(h.daemon.listenSessions(), 1);
}

TEST(USBMuxdClient, StopWakesABlockedReadAndEndsTheLoop)
{
    ClientHarness h;
    ASSERT_TRUE(h.daemon.start());
    h.client->startMonitoring();
    // Stopping must hit a loop that is already inside a session, not one still connecting.
    ASSERT_TRUE(h.daemon.waitForListeners(1, 2000));
    h.client->stopMonitoring();
    EXPECT_TRUE(waitFor([&] { return h.daemon.activeListeners() == 0; }, 2000));
    h.client.reset(); // joins the loop
    // Checked after the join, when no loop is left that could open another session.
    EXPECT_EQ(h.daemon.listenSessions(), 1);
}

TEST(USBMuxdClient, ConnectResults)
{
    ClientHarness h;
    EXPECT_FALSE(h.client->connectToDevice(1, 8120)); // no daemon
    ASSERT_TRUE(h.daemon.start());
    FakeRemoteDevice dev;
    // Keeps the device from sending a handshake of its own into the tunnel.
    dev.setAutoHandshake(false);
    h.daemon.attach(1, "S1", &dev);

    EXPECT_FALSE(h.client->connectToDevice(77, 8120)); // unknown device: Number 2
    dev.setListening(false);
    EXPECT_FALSE(h.client->connectToDevice(1, 8120)); // refused: Number 3
    dev.setListening(true);
    // On success the caller owns the descriptor and has to close it.
    const auto fd = h.client->connectToDevice(1, 8120);
    ASSERT_TRUE(fd);
    EXPECT_EQ(h.daemon.connects().last().portNumber, 47135u);
    EXPECT_TRUE(h.log.contains("[USBMuxdClient] Connected to Device #1 Port 8120"));
    // The socket is now the raw tunnel.
    const QByteArray frame = FakeRemoteDevice::frame("{\"type\":\"ping\"}");
    // MSG_NOSIGNAL turns a tunnel closed by the other side into a failed check instead of a
    // SIGPIPE that ends the whole test run.
    ASSERT_EQ(::send(*fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL), frame.size());
    EXPECT_TRUE(dev.waitForMessage("ping", 2000));
    ::close(*fd);

    h.daemon.setBehaviour(FakeUsbmuxd::Behaviour::Garbage);
    EXPECT_FALSE(h.client->connectToDevice(1, 8120));
    h.daemon.setBehaviour(FakeUsbmuxd::Behaviour::NeverAnswer);
    // The harness sets this to 300 ms; without a limit the call would wait for an answer that
    // never comes.
    EXPECT_FALSE(h.client->connectToDevice(1, 8120)); // after the time-out
}

// The plist reader on mutated events: never crashes, and whatever it accepts
// is a well-formed event.
TEST(USBMuxdClient, FuzzedEventsNeverCrashTheReader)
{
    // The parser takes the bare plist, so the 16-byte header is cut off.
    const QByteArray base = FakeUsbmuxd::attachedEvent(12, "SERIAL", "USB").mid(16);
    const QByteArray detach = FakeUsbmuxd::detachedEvent(12).mid(16);
    // If the unchanged event were refused, the loop below would only exercise the rejection path.
    ASSERT_TRUE(USBMuxdClient::parseEvent(base.constData(), size_t(base.size())));
    // A fixed seed gives the same mutations on every run, so a failure can be repeated.
    QRandomGenerator rng(99);
    for (int i = 0; i < 3000; ++i) {
        QByteArray b = (i % 2) ? base : detach;
        // The upper bound is exclusive: one to five edits. Removing up to nine bytes each time
        // takes away 45 at most, so the buffer does not run empty.
        const int edits = rng.bounded(1, 6);
        for (int e = 0; e < edits; ++e) {
            const int at = rng.bounded(int(b.size()));
            switch (rng.bounded(3)) {
            case 0:
                b[at] = char(rng.bounded(256));
                break;
            case 1:
                b.remove(at, rng.bounded(1, 10));
                break;
            default:
                // Copies a piece of the event into itself, which yields doubled keys and tags that
                // are broken or wrongly nested.
                b.insert(at, b.mid(rng.bounded(int(b.size())), rng.bounded(1, 30)));
            }
        }
        const auto ev = USBMuxdClient::parseEvent(b.constData(), size_t(b.size()));
        if (ev && ev->kind == USBMuxdClient::Event::Kind::Attached) {
            EXPECT_FALSE(ev->device.connectionType.isNull());
        }
        // The result does not matter here; the call only has to survive the same bytes.
        USBMuxdClient::parseResultNumber(b.constData(), size_t(b.size()));
    }
    for (int i = 0; i < 500; ++i) {
        // Lengths run from 0 to 199, so empty input is covered as well.
        QByteArray r(rng.bounded(0, 200), Qt::Uninitialized);
        for (auto& c : r)
            c = char(rng.bounded(256));
        EXPECT_FALSE(USBMuxdClient::parseEvent(r.constData(), size_t(r.size())));
    }
}

// libusbmuxd's iproxy, which nobody here wrote, reaches the fake device
// through the fake daemon: the fake speaks the daemon's protocol.
TEST(USBMuxdClient, FakeDaemonServesIproxy)
{
    const QString iproxy = QStandardPaths::findExecutable("iproxy");
    if (iproxy.isEmpty()) {
        GTEST_SKIP() << "iproxy (libusbmuxd-tools) not installed";
    }
    ClientHarness h;
    ASSERT_TRUE(h.daemon.start());
    FakeRemoteDevice dev("Iproxy iPad");
    h.daemon.attach(21, "IPROXYSERIAL", &dev);

    QTcpServer probe; // a free loopback port
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Port 0 lets the system choose. The probe has to close before iproxy can listen on the same
    // port.
    const quint16 port = probe.serverPort();
    probe.close();

    QProcess proc;
    auto env = QProcessEnvironment::systemEnvironment();
    // Set for the child process alone; this process keeps its own environment.
    env.insert("USBMUXD_SOCKET_ADDRESS", QString::fromLatin1(h.daemon.socketAddress()));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(iproxy, {QStringLiteral("%1:8120").arg(port)});
    ASSERT_TRUE(proc.waitForStarted(3000));

    QTcpSocket sock;
    bool connected = false;
    // A started process need not be listening yet, hence the repeated attempts. abort() resets the
    // socket, which must be unconnected before the next try.
    for (int i = 0; i < 100 && !connected; ++i) {
        sock.connectToHost(QHostAddress::LocalHost, port);
        connected = sock.waitForConnected(200);
        if (!connected) {
            sock.abort();
            QThread::msleep(20);
        }
    }
    ASSERT_TRUE(connected) << proc.readAll().constData();
    // iproxy accepts the local connection by itself, so a connected socket does not yet prove a
    // tunnel to the device.
    ASSERT_TRUE(dev.waitForTunnels(1, 3000)) << proc.readAll().constData();
    // The device's handshake arrives framed through iproxy...
    QByteArray got;
    const QByteArray expected = FakeRemoteDevice::frame("{\"displayName\":\"Iproxy iPad\",\"type\":\"usb_handshake\"}");
    // The frame may arrive in pieces. The loop ends when enough bytes are there or nothing has
    // come for three seconds.
    while (got.size() < expected.size() && sock.waitForReadyRead(3000))
        got += sock.readAll();
    EXPECT_EQ(got, expected);
    // ...and an answer goes back the other way.
    sock.write(FakeRemoteDevice::frame("{\"type\":\"auth_status\",\"isAllowed\":true}"));
    // write() only fills Qt's buffer; flush() passes the bytes on without needing the event loop.
    sock.flush();
    EXPECT_TRUE(dev.waitForMessage("auth_status", 3000));
    const auto connects = h.daemon.connects();
    ASSERT_FALSE(connects.isEmpty());
    EXPECT_EQ(connects.last().deviceID, 21);
    // An independent client sends the same swapped number, which confirms swapPort().
    EXPECT_EQ(connects.last().portNumber, 47135u);
    sock.close();
    proc.terminate();
    if (!proc.waitForFinished(2000)) {
        proc.kill();
        proc.waitForFinished(2000);
    }
}

// Debian's own usbmuxd, started in a private mount namespace whose /run is a
// temporary folder (the daemon has no option to move its socket): Listen is
// answered with Result 0, and Connect to a device it does not have fails.
TEST(USBMuxdClient, RealDaemonListensAndRefusesUnknownDevice)
{
    // The sbin folders are named because they are often not in an ordinary user's PATH.
    const QString usbmuxd = QStandardPaths::findExecutable("usbmuxd", {"/usr/sbin", "/sbin", "/usr/bin"});
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (usbmuxd.isEmpty() || unshare.isEmpty() || ::geteuid() != 0) {
        GTEST_SKIP() << "needs root, unshare and usbmuxd";
    }
    QTemporaryDir run;
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // Private propagation keeps the mount over /run out of the rest of the system, while the
    // socket still appears in the temporary folder. exec replaces the shell, so terminate()
    // reaches the daemon itself.
    daemon.start(unshare, {"-m", "--propagation", "private", "sh", "-c",
                           QStringLiteral("mount --bind '%1' /run && exec '%2' -f -n -p").arg(run.path(), usbmuxd)});
    if (!daemon.waitForStarted(3000)) {
        GTEST_SKIP() << "cannot start usbmuxd";
    }
    const QString socket = run.path() + "/usbmuxd";
    // Also ends when the process exits, so a daemon that cannot run here leads to a skip at once
    // and not after five seconds.
    const bool up = waitFor([&] { return QFile::exists(socket) || daemon.state() == QProcess::NotRunning; }, 5000);
    if (!up || daemon.state() == QProcess::NotRunning) {
        const QByteArray out = daemon.readAll();
        daemon.kill();
        daemon.waitForFinished(2000);
        GTEST_SKIP() << "usbmuxd did not come up here: " << out.constData();
    }

    // Listen: the same request the monitor sends, answered with Result 0.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = socket.toLocal8Bit();
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Limits each recv to two seconds, so a silent daemon fails the test instead of hanging it.
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const QByteArray listen = USBMuxdClient::listenRequest();
    ASSERT_EQ(::send(fd, listen.constData(), size_t(listen.size()), MSG_NOSIGNAL), listen.size());
    unsigned char header[16];
    // MSG_WAITALL asks for the full 16 bytes, as a stream may deliver fewer at a time.
    ASSERT_EQ(::recv(fd, header, 16, MSG_WAITALL), 16);
    // Three bytes are enough for a reply below 16 MiB. The length includes the header, so the body
    // is 16 bytes shorter.
    const uint32_t len = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16;
    QByteArray body(qsizetype(len - 16), '\0');
    ASSERT_EQ(::recv(fd, body.data(), size_t(body.size()), MSG_WAITALL), body.size());
    EXPECT_EQ(USBMuxdClient::parseResultNumber(body.constData(), size_t(body.size())), 0);
    ::close(fd);

    // The monitor keeps a session with it, and Connect to a device it lacks fails cleanly.
    LogCapture log;
    USBMuxdClient client(socket);
    client.startMonitoring();
    EXPECT_TRUE(waitFor([&] { return log.contains("Listening for iOS USB attach/detach events"); }, 4000));
    EXPECT_FALSE(client.connectToDevice(4242, 8120));
    // Stopped before the daemon goes away, so the loop does not start retrying against a missing
    // socket.
    client.stopMonitoring();

    daemon.terminate();
    if (!daemon.waitForFinished(3000)) {
        daemon.kill();
        daemon.waitForFinished(2000);
    }
}
