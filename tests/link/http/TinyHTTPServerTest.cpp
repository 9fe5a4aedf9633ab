/*
 * Exercises a small file server over real loopback sockets: which paths it serves, which it
 * refuses, and how it copes with slow, silent, stalled or numerous clients. The fixture fills a
 * temporary folder with files, links and a FIFO, starts a server on ports found free, and its
 * tests send requests to the port that was bound. Short requests use a Qt socket helper, stalled
 * clients use plain descriptors, and heavy or independent clients run as curl or Python processes.
 * A derived fixture shortens the time limits so that drops happen quickly. The last test builds
 * its own servers to check port fallback.
 */
#include <sys/stat.h>
#include "link/wifi/TinyHTTPServer.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

#include "support/SocketIO.h"
#include "support/Wait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace kestrune;

namespace {

// Each test program starts from a port range of its own, and takes the
// first run of ports that are all free now: ranges of programs running side
// by side, or ports other programs hold, may still meet.
std::vector<uint16_t> testPorts(int count)
{
    // The probe closes when the lambda returns, so a port is known to be free only at that moment,
    // not reserved for the caller.
    auto free = [](uint16_t port) {
        QTcpServer probe;
        return probe.listen(QHostAddress::Any, port);
    };
    // Process 1000 gives 37000 % 30000 = 7000, so its search starts at port 27000.
    const int start = 20000 + (::getpid() * 37) % 30000;
    for (int step = 0; step < 200; ++step) {
        // Each step moves 16 ports on and wraps within 20000 to 49999: from 27000 the next base is
        // 27016. Even the highest base plus a small count still fits in 16 bits.
        const int base = 20000 + (start - 20000 + step * 16) % 30000;
        std::vector<uint16_t> ports;
        // The loop stops at the first busy port, which leaves the list shorter than count and
        // sends the search on to the next base.
        for (int i = 0; i < count && free(uint16_t(base + i)); ++i)
            ports.push_back(uint16_t(base + i));
        if (int(ports.size()) == count)
            return ports;
    }
    // This marks the test as failed but does not end it, so callers that index the result must
    // check its size first.
    ADD_FAILURE() << "no run of " << count << " free ports";
    return {};
}

// Loopback answers for all of 127/8, so each source address stands for another machine.
QByteArray rawRequest(uint16_t port, const QByteArray& bytes, int waitMs = 3000, const char* from = nullptr)
{
    QTcpSocket s;
    // The source address has to be bound before connecting, because the connection is identified
    // by it from the handshake on.
    if (from && !s.bind(QHostAddress(QString::fromLatin1(from))))
        return "BIND FAILED";
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(10000))
        return "CONNECT FAILED";
    s.write(bytes);
    s.waitForBytesWritten(1000);
    QByteArray out;
    // The loop ends when the server closes the connection or stays silent for waitMs, so a reply
    // is complete without parsing its length.
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(waitMs))
        out += s.readAll();
    // Bytes that arrived together with the close are still buffered after the state has changed,
    // and this read picks them up.
    out += s.readAll();
    return out;
}

// Without a line break indexOf gives -1 and left(-1) is empty, so the failure words of rawRequest
// can never pass for a status line.
QByteArray statusLine(const QByteArray& reply) { return reply.left(reply.indexOf("\r\n")); }

// A plain blocking socket from a given loopback address, with a small
// receive buffer so that a client that does not read stops the server soon.
int connectFrom(const char* from, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The size is set before connect because TCP settles its window scaling during the handshake.
    const int rcv = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
    // The port stays zero, so the kernel picks a free source port. On success the caller owns the
    // descriptor and must close it; a failed bind or connect gives -1.
    sockaddr_in a {};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &a.sin_addr);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has let go of the connection, seen without reading.
bool closedByServer(int fd)
{
    // A close by the server moves this end from ESTABLISHED to CLOSE_WAIT, and a reset moves it to
    // CLOSE. Reading instead would free buffer space and let a stalled transfer go on. A failing
    // getsockopt also counts as closed, so callers must rule out a descriptor of -1 first.
    tcp_info info {};
    socklen_t len = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || info.tcpi_state != TCP_ESTABLISHED;
}

QByteArray randomBytes(qsizetype n)
{
    // The fixed seed gives the same bytes on every run, so a failed transfer can be repeated.
    std::mt19937 gen(7);
    QByteArray b(n, Qt::Uninitialized);
    for (auto& c : b)
        c = char(gen());
    return b;
}

// Members are built in this order and destroyed in reverse: root needs home, and the server is
// gone before the folder object it reads from.
struct Served : ::testing::Test {
    test::TempHome home;
    QString root = home.dataFolder();
    std::unique_ptr<TinyHTTPServer> server;
    uint16_t port = 0;

    // SetUp calls this rather than a constructor, so an override in a derived fixture takes
    // effect.
    virtual TinyHTTPServer::Limits limits() const { return {}; }

    void SetUp() override
    {
        QDir().mkpath(root + "/uploads/icons");
        // The explicit length of 12 is the 8-byte PNG signature plus the four letters of "icon";
        // later tests expect exactly this count.
        test::writeFile(root + "/uploads/icons/btn_0.png", QByteArray("\x89PNG\r\n\x1a\nicon", 12));
        test::writeFile(root + "/config.json", "{\"configs\":[]}");
        test::writeFile(root + "/My Icon.PNG", "caps");
        test::writeFile(root + "/noext", "raw");
        // Files a transaction keeps for an undo are the host's own.
        test::writeFile(root + "/.import-1-a/old/0", "kept icon");
        // This link lies in the root and points to a kept file in the root, so containment alone
        // would let it through. The table expects 404 for it.
        QFile::link(root + "/.import-1-a/old/0", root + "/link-kept.png");
        test::writeFile(home.root() + "/secret.txt", "top secret");
        // One link leaves the root and the next stays inside. The table expects 403 for the first
        // and 200 for the second, so the target of a link decides, not its being a link.
        QFile::link(home.root() + "/secret.txt", root + "/link-out");
        QFile::link(root + "/config.json", root + "/link-in.json");
        // Opening a FIFO for reading normally blocks until a writer appears, so a server that
        // opened it like a file could hang here.
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.png").constData(), 0600), 0);
        server = std::make_unique<TinyHTTPServer>(root, testPorts(3), limits());
        server->start();
        // The port is read after start, since the server may have fallen back to the second or
        // third candidate.
        port = server->activePort();
        ASSERT_TRUE(server->isListening());
    }
};

struct ServedWithShortLimits : Served {
    static constexpr int headMs = 300;
    static constexpr int writeMs = 500;
    TinyHTTPServer::Limits limits() const override
    {
        // Limits not set here keep their defaults. Tests in this fixture wait far longer than 300
        // or 500 ms, so a busy machine does not fail them.
        TinyHTTPServer::Limits l;
        l.headTimeoutMs = headMs;
        l.writeTimeoutMs = writeMs;
        return l;
    }
};

} // namespace

// Each row pairs a raw request with the status and type it must get. The query string is not cut
// off, so "btn_0.png?v=3" names a file that does not exist. Broken escapes, an encoded zero byte
// and bytes that are not UTF-8 give 400. Encoded dots give the same 403 as plain ones, which shows
// that containment is judged on the decoded path, while a ".." that stays within the root gives
// 404 for a kept file.
TEST_F(Served, RepliesByTargetAsTable)
{
    struct Case {
        QByteArray request;
        QByteArray status;
        QByteArray contentType;
    } cases[] = {
        {"GET /uploads/icons/btn_0.png HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "image/png"},
        {"GET /config.json HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "application/json"},
        {"GET /My%20Icon.PNG HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "image/png"},
        {"GET /noext HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "application/octet-stream"},
        {"GET /link-in.json HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "application/json"},
        {"GET /uploads/icons/btn_0.png?v=3 HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        {"GET /uploads HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        {"GET /pipe.png HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        {"POST /config.json HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"HEAD /config.json HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"GET\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"GET /bad%2 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"GET /bad%zz HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"GET /config.json%00.png HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"GET /\xff\xfe HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "text/plain"},
        {"GET /../secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden", "text/plain"},
        {"GET /%2e%2e/secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden", "text/plain"},
        {"GET /uploads/%2E%2E/%2E%2E/secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden", "text/plain"},
        {"GET /link-out HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden", "text/plain"},
        {"GET /.import-1-a/old/0 HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        {"GET /uploads/../.import-1-a/old/0 HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        {"GET /link-kept.png HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
        // An absolute path in the target is still joined below the root.
        {"GET //etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "text/plain"},
    };
    for (const auto& c : cases) {
        const QByteArray reply = rawRequest(port, c.request);
        EXPECT_EQ(statusLine(reply), c.status) << c.request.constData();
        // The line end is part of the match, so a type with anything appended, such as a charset,
        // would fail.
        EXPECT_TRUE(reply.contains("Content-Type: " + c.contentType + "\r\n")) << c.request.constData();
        EXPECT_TRUE(reply.contains("Connection: close\r\n")) << c.request.constData();
        EXPECT_FALSE(reply.contains("Access-Control-Allow-Origin")) << c.request.constData();
        // These two look at the whole reply, so protected content is caught even when the status
        // line is right.
        EXPECT_FALSE(reply.contains("top secret")) << c.request.constData();
        EXPECT_FALSE(reply.contains("kept icon")) << c.request.constData();
    }
}

TEST_F(Served, FileReplyCarriesExactLengthAndBytes)
{
    const QByteArray reply = rawRequest(port, "GET /uploads/icons/btn_0.png HTTP/1.1\r\n\r\n");
    const qsizetype split = reply.indexOf("\r\n\r\n");
    // A missing separator gives -1, which would make the slices below meaningless, so the test
    // stops here.
    ASSERT_GT(split, 0);
    EXPECT_TRUE(reply.left(split).contains("Content-Length: 12"));
    EXPECT_EQ(reply.mid(split + 4), QByteArray("\x89PNG\r\n\x1a\nicon", 12));
    // "Bad Request" is 11 bytes long. Matching the end of the reply also fixes the order of the
    // last two headers and shows that nothing follows the body.
    const QByteArray err = rawRequest(port, "POST / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(err.endsWith("Content-Length: 11\r\nConnection: close\r\n\r\nBad Request")) << err.constData();
}

TEST_F(Served, IndependentClientsAgree)
{
    // curl keeps the dots as sent, so the server's own containment is what is tested.
    QProcess curl;
    // The body goes to /dev/null, so the standard output holds just the status code.
    curl.start("curl", {"-s", "--path-as-is", "-o", "/dev/null", "-w", "%{http_code}",
                           QString("http://127.0.0.1:%1/../secret.txt").arg(port)});
    ASSERT_TRUE(curl.waitForFinished(10000));
    EXPECT_EQ(curl.readAllStandardOutput(), "403");
    curl.start("curl", {"-s", QString("http://127.0.0.1:%1/config.json").arg(port)});
    ASSERT_TRUE(curl.waitForFinished(10000));
    EXPECT_EQ(curl.readAllStandardOutput(), "{\"configs\":[]}");

    QProcess py;
    // The Python client parses the reply with its own HTTP code; 12 is the number of body bytes it
    // read.
    py.start("python3", {"-c", QString("import http.client\n"
                                       "c=http.client.HTTPConnection('127.0.0.1',%1,timeout=5)\n"
                                       "c.request('GET','/uploads/icons/btn_0.png')\n"
                                       "r=c.getresponse();b=r.read()\n"
                                       "print(r.status,r.getheader('Content-Type'),len(b))")
                                   .arg(port)});
    ASSERT_TRUE(py.waitForFinished(10000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "200 image/png 12");
}

TEST_F(Served, SurvivesSilentSlowHugeAndManyClients)
{
    // A client that connects and closes without sending gets nothing, logs nothing.
    {
        test::LogCapture log;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(s.waitForConnected(2000));
        s.disconnectFromHost();
        // The pause gives the server time to notice the closed connection before the log is
        // examined.
        QThread::msleep(100);
        EXPECT_FALSE(log.contains("TinyHTTPServer"));
    }
    // A request line that trickles in is still answered.
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(s.waitForConnected(2000));
        // The pieces join to one valid request, but the first three end inside the request line.
        // The 30 ms gaps make it likely that the server sees them in separate reads.
        for (const char* piece : {"GE", "T /conf", "ig.json HTT", "P/1.1\r\n\r\n"}) {
            s.write(piece);
            s.waitForBytesWritten(500);
            QThread::msleep(30);
        }
        QByteArray out;
        while (s.waitForReadyRead(2000))
            out += s.readAll();
        EXPECT_EQ(statusLine(out), "HTTP/1.1 200 OK");
    }
    // A huge header: only the first 8 KiB are read, the reply still comes.
    {
        QByteArray req = "GET /config.json HTTP/1.1\r\nX-Big: " + QByteArray(200000, 'a') + "\r\n\r\n";
        EXPECT_EQ(statusLine(rawRequest(port, req)), "HTTP/1.1 200 OK");
        // These 20005 bytes contain no line end. The expected 404 rather than 400 means that the
        // truncated text is still taken as a GET, for a name that does not exist.
        QByteArray noLineEnd = "GET /" + QByteArray(20000, 'b');
        EXPECT_EQ(statusLine(rawRequest(port, noLineEnd)), "HTTP/1.1 404 Not Found");
    }
    // 200 concurrent clients from another process, 20 from each of ten addresses.
    QProcess py;
    // Of the numbers 0 to 199, the 40 divisible by five send junk and the other 160 send a valid
    // request, hence "160 40". QString::arg replaces the lowest marker, %1, with the port; "i%10"
    // in the script also reads as a marker, number 10, and survives because arg is called once. A
    // second arg call would overwrite it.
    py.start("python3", {"-c", QString("import socket,concurrent.futures as f\n"
                                       "def one(i):\n"
                                       "  s=socket.create_connection(('127.0.0.1',%1),timeout=10,source_address=('127.0.0.'+str(10+i%10),0))\n"
                                       "  s.sendall(b'GET /config.json HTTP/1.1\\r\\n\\r\\n' if i % 5 else b'\\x00\\xffjunk\\r\\n')\n"
                                       "  d=b''\n"
                                       "  while True:\n"
                                       "    c=s.recv(65536)\n"
                                       "    if not c: break\n"
                                       "    d+=c\n"
                                       "  return d.split(b'\\r\\n')[0]\n"
                                       "with f.ThreadPoolExecutor(200) as ex: r=list(ex.map(one,range(200)))\n"
                                       "print(sum(x==b'HTTP/1.1 200 OK' for x in r), sum(x==b'HTTP/1.1 400 Bad Request' for x in r))")
                                   .arg(port)});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "160 40") << py.readAllStandardError().constData();
    // One more ordinary request shows that the server still works after the burst.
    EXPECT_EQ(statusLine(rawRequest(port, "GET /config.json HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

// Holds argv[2] connections from 127.0.0.2, each with an unfinished request
// line, and opens each again as soon as the server drops it. Says "holding"
// once every one has been tried, and stops when its input closes.
const char* const kFloodScript = R"(
import selectors, socket, sys, threading
port, n = int(sys.argv[1]), int(sys.argv[2])
sel = selectors.DefaultSelector()
def open_one():
    s = socket.socket()
    s.setblocking(False)
    s.bind(('127.0.0.2', 0))
    try:
        s.connect(('127.0.0.1', port))
    except BlockingIOError:
        pass
    sel.register(s, selectors.EVENT_WRITE)
for _ in range(n):
    open_one()
done = threading.Event()
threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
tried = 0
while not done.is_set():
    for key, ev in sel.select(0.1):
        s = key.fileobj
        try:
            if ev & selectors.EVENT_WRITE:
                tried += 1
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                    s.send(b'GET /config.json')
                    sel.modify(s, selectors.EVENT_READ)
                    continue
            elif s.recv(4096):
                continue
        except OSError:
            pass
        sel.unregister(s)
        s.close()
        open_one()
    if tried >= n and tried < n + 10**9:
        print('holding', flush=True)
        tried = n + 10**9
)";

TEST_F(Served, APeerHoldingHundredsOfUnfinishedRequestsLocksNobodyOut)
{
    QProcess flood;
    flood.start("python3", {"-c", kFloodScript, QString::number(port), "520"});
    // The script prints its word after at least 520 connection attempts have finished, so the
    // requests below start under full load.
    ASSERT_TRUE(flood.waitForReadyRead(30000)) << flood.readAllStandardError().constData();
    ASSERT_EQ(flood.readLine().trimmed(), "holding");
    int served = 0;
    for (int i = 0; i < 30; ++i)
        served += statusLine(rawRequest(port, "GET /config.json HTTP/1.1\r\n\r\n", 10000, "127.0.0.3"))
            == "HTTP/1.1 200 OK";
    // If the flood had died early, thirty good replies would prove nothing.
    EXPECT_EQ(flood.state(), QProcess::Running) << flood.readAllStandardError().constData();
    // The script's thread is blocked reading its input; closing the channel ends that read and
    // lets the main loop finish.
    flood.closeWriteChannel();
    EXPECT_TRUE(flood.waitForFinished(10000));
    EXPECT_EQ(served, 30);
}

TEST_F(ServedWithShortLimits, ClientsThatNeverFinishTheirRequestLineAreDroppedUnanswered)
{
    const int silent = connectFrom("127.0.0.5", port);
    const int partial = connectFrom("127.0.0.5", port);
    // Without these checks a failed connection would count as closed by the server, and the test
    // would pass for nothing.
    ASSERT_GE(silent, 0);
    ASSERT_GE(partial, 0);
    // The request line is complete except for its line end, so it must still count as unfinished.
    ASSERT_TRUE(test::sendAll(partial, "GET /config.json HTTP/1.1"));
    EXPECT_TRUE(test::waitFor([&] { return closedByServer(silent) && closedByServer(partial); }, 5000));
    char c;
    // Zero means an orderly end and -1 an error or no data; a positive result would mean that the
    // server had sent a reply.
    EXPECT_LE(::recv(partial, &c, 1, MSG_DONTWAIT), 0);
    ::close(silent);
    ::close(partial);
}

TEST_F(ServedWithShortLimits, AClientThatStopsReadingABigFileIsDroppedAndOthersAreServed)
{
    // The 8 MiB are 128 times the 64 KiB asked for as receive buffer, so the server cannot hand
    // over the file while the client does not read.
    ASSERT_TRUE(test::writeFile(root + "/big.bin", randomBytes(8 << 20)));
    const int stalled = connectFrom("127.0.0.6", port);
    ASSERT_GE(stalled, 0);
    ASSERT_TRUE(test::sendAll(stalled, "GET /big.bin HTTP/1.1\r\n\r\n"));
    // This request uses the stalled client's own address, so one stuck transfer must not block its
    // neighbours there either.
    EXPECT_EQ(statusLine(rawRequest(port, "GET /config.json HTTP/1.1\r\n\r\n", 3000, "127.0.0.6")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(test::waitFor([&] { return closedByServer(stalled); }, 10000));
    ::close(stalled);
}

TEST_F(ServedWithShortLimits, AReaderSlowerThanTheWriteLimitStillGetsEveryByte)
{
    // The transfer lasts several write limits; every read takes some of it.
    const QByteArray big = randomBytes(16 << 20);
    ASSERT_TRUE(test::writeFile(root + "/big.bin", big));
    QProcess py;
    // Each read takes at most 64 KiB and is followed by a 10 ms pause, so 16 MiB need at least 256
    // reads and 2.56 seconds, over five times the 500 ms limit. The limit must therefore measure
    // lack of progress, not total time. The script splits at the first blank line, so a similar
    // byte pattern in the random body does no harm, and it prints the third header line, which has
    // to be Content-Length.
    py.start("python3", {"-c", QString("import hashlib,socket,time\n"
                                       "s=socket.socket()\n"
                                       "s.setsockopt(socket.SOL_SOCKET,socket.SO_RCVBUF,65536)\n"
                                       "s.connect(('127.0.0.1',%1))\n"
                                       "s.sendall(b'GET /big.bin HTTP/1.1\\r\\n\\r\\n')\n"
                                       "d=[]\n"
                                       "while True:\n"
                                       "  c=s.recv(65536)\n"
                                       "  if not c: break\n"
                                       "  d.append(c)\n"
                                       "  time.sleep(0.01)\n"
                                       "h,_,b=b''.join(d).partition(b'\\r\\n\\r\\n')\n"
                                       "print(h.split(b'\\r\\n')[2].decode(),len(b),hashlib.md5(b).hexdigest())")
                                   .arg(port)});
    ASSERT_TRUE(py.waitForFinished(120000));
    const QByteArray md5 = QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex();
    EXPECT_EQ(py.readAllStandardOutput().trimmed().toStdString(), "Content-Length: 16777216 16777216 " + md5.toStdString())
        << py.readAllStandardError().constData();
}

TEST(TinyHTTPServerPorts, TakesTheNextFreePortAndReportsWhenAllAreTaken)
{
    test::TempHome home;
    const auto ports = testPorts(3);
    ASSERT_EQ(ports.size(), 3u);
    QTcpServer blocker;
    // The blocker lives to the end of the test, so the first port stays taken for both servers.
    ASSERT_TRUE(blocker.listen(QHostAddress::Any, ports[0]));
    {
        test::LogCapture log;
        TinyHTTPServer server(home.dataFolder(), ports);
        server.start();
        EXPECT_EQ(server.activePort(), ports[1]);
        EXPECT_TRUE(server.isRunning());
        EXPECT_TRUE(log.contains(QString("[TinyHTTPServer] ⚠️ Port %1 failed: ").arg(ports[0])));
        EXPECT_TRUE(log.contains(QString("[TinyHTTPServer] 🚀 Successfully bound to port %1, root: %2")
                                     .arg(ports[1])
                                     .arg(home.dataFolder())));
        server.stop();
        EXPECT_FALSE(server.isRunning());
        EXPECT_FALSE(server.isListening());
        EXPECT_EQ(server.activePort(), ports[1]); // stop keeps the port
    }
    // The first server has stopped and gone out of scope, so its port can be bound here and all
    // three candidates are now taken.
    QTcpServer b2, b3;
    ASSERT_TRUE(b2.listen(QHostAddress::Any, ports[1]));
    ASSERT_TRUE(b3.listen(QHostAddress::Any, ports[2]));
    test::LogCapture log;
    TinyHTTPServer server(home.dataFolder(), ports);
    server.start();
    // The message is matched as literal text; its range does not come from the ports passed in.
    EXPECT_TRUE(log.contains("❌ [TinyHTTPServer] All candidate ports (8000-8010) failed to bind."));
    // After a failed start the server counts as running without listening, and activePort gives
    // the first candidate. isListening is therefore what tells whether clients can connect.
    EXPECT_TRUE(server.isRunning());
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(server.activePort(), ports[0]);
}
