/*
 * Talks to the usbmuxd daemon over a Unix socket, using XML plist messages behind a 16-byte
 * little-endian header. Monitoring runs monitorLoop on its own queue: it opens a socket, sends the
 * Listen request and hands each payload to handleMessage, which passes events to the main thread,
 * then pauses and reconnects until stopped. The mutex guards the monitoring flag, the pauses and
 * the session's descriptor, which the loop shares with start and stop. connectToDevice is
 * independent of that: it opens a fresh socket on the calling thread, and after a zero result the
 * same socket carries the device's raw bytes.
 */
#include "link/usb/USBMuxdClient.h"

#include "core/Log.h"
#include "core/MainThread.h"
#include "core/SerialQueue.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrune {

namespace {

constexpr uint32_t kHeaderSize = 16;

// Sole owner of one plist node. Moving empties the source, so a returned node is freed once; nodes
// looked up in a dictionary belong to that dictionary and must not be wrapped.
struct PlistPtr {
    plist_t p = nullptr;
    PlistPtr() = default;
    explicit PlistPtr(plist_t n) : p(n) {}
    ~PlistPtr()
    {
        if (p)
            plist_free(p);
    }
    PlistPtr(PlistPtr&& o) noexcept : p(o.p) { o.p = nullptr; }
    PlistPtr(const PlistPtr&) = delete;
    PlistPtr& operator=(const PlistPtr&) = delete;
};

// Gives an empty PlistPtr for null, empty or oversized input, for XML that does not parse and for
// a root that is not a dictionary, so callers need only test p.
PlistPtr parseDictionary(const char* data, size_t size)
{
    PlistPtr out;
    if (!data || size == 0 || size > USBMuxdClient::maxMessageLength)
        return out;
    plist_t node = nullptr;
    plist_from_xml(data, uint32_t(size), &node);
    out.p = node;
    if (out.p && plist_get_node_type(out.p) != PLIST_DICT) {
        // out still owns the node, so p must be cleared after this free or the destructor would
        // free it again.
        plist_free(out.p);
        out.p = nullptr;
    }
    return out;
}

std::optional<QString> stringItem(plist_t dict, const char* key)
{
    plist_t n = plist_dict_get_item(dict, key);
    if (!n || plist_get_node_type(n) != PLIST_STRING)
        return std::nullopt;
    uint64_t len = 0;
    const char* s = plist_get_string_ptr(n, &len);
    if (!s)
        return QString();
    return QString::fromUtf8(s, qsizetype(len));
}

std::optional<int64_t> integerItem(plist_t dict, const char* key)
{
    plist_t n = plist_dict_get_item(dict, key);
    if (!n || plist_get_node_type(n) != PLIST_UINT)
        return std::nullopt;
    uint64_t v = 0;
    plist_get_uint_val(n, &v);
    return int64_t(v);
}

// The first header field counts header and XML together: 400 bytes of XML give 416, sent as A0 01
// 00 00. An empty array means the plist could not be turned into XML.
QByteArray encodeMessage(plist_t dict)
{
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(dict, &xml, &len);
    if (!xml)
        return {};
    QByteArray msg;
    msg.reserve(qsizetype(kHeaderSize + len));
    const uint32_t fields[4] = {kHeaderSize + len, 1, 8, 1};
    for (uint32_t f : fields) {
        const char le[4] = {char(f & 0xFF), char((f >> 8) & 0xFF), char((f >> 16) & 0xFF), char((f >> 24) & 0xFF)};
        msg.append(le, 4);
    }
    msg.append(xml, qsizetype(len));
    plist_to_xml_free(xml);
    return msg;
}

PlistPtr baseRequest(const char* messageType)
{
    PlistPtr d(plist_new_dict());
    plist_dict_set_item(d.p, "MessageType", plist_new_string(messageType));
    plist_dict_set_item(d.p, "ClientVersionString", plist_new_string("1.0.0"));
    plist_dict_set_item(d.p, "ProgName", plist_new_string("KestruneMac"));
    plist_dict_set_item(d.p, "BundleID", plist_new_string("com.kestrune.mac"));
    return d;
}

// Bytes 10 01 00 00 give 0x110, which is 272. Each byte is widened to unsigned first, as shifting
// an int by 24 could reach the sign bit.
uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int openMuxSocket(const QString& path)
{
    const QByteArray p = path.toLocal8Bit();
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A path that fills sun_path would leave no room for the terminating zero, which the memset
    // provides for shorter ones.
    if (p.isEmpty() || size_t(p.size()) >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Linux has no SO_NOSIGPIPE: every send asks for no SIGPIPE instead.
bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + off, size_t(bytes.size() - off), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += n;
    }
    return true;
}

// Reads size bytes and not one more, so what follows stays in the socket for the next reader. End
// of stream, an error or an expired receive time-out gives false.
bool receiveExactly(int fd, char* out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// 1500 ms becomes 1 s and 500000 µs. The limit applies to each send or recv call, not to a whole
// message, and zero means no limit.
void setTimeouts(int fd, std::chrono::milliseconds t)
{
    timeval tv{};
    tv.tv_sec = time_t(t.count() / 1000);
    tv.tv_usec = suseconds_t((t.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

QString USBMuxdClient::defaultSocketPath()
{
    const QByteArray env = qgetenv("USBMUXD_SOCKET_ADDRESS");
    // UNIX:/tmp/mux gives /tmp/mux; a bare UNIX: or any other form falls back to the default path.
    if (env.startsWith("UNIX:") && env.size() > 5)
        return QString::fromLocal8Bit(env.mid(5));
    return QStringLiteral("/var/run/usbmuxd");
}

USBMuxdClient::USBMuxdClient(QString socketPath)
    : socketPath_(std::move(socketPath))
    , monitorQueue_(std::make_unique<SerialQueue>("com.kestrune.usbmuxd.monitor"))
{
}

USBMuxdClient::~USBMuxdClient()
{
    // The stop must come first: without it the loop would carry on and the join below would not
    // end.
    stopMonitoring();
    monitorQueue_.reset(); // joins the loop, which now returns at its next check
}

void USBMuxdClient::setPauses(std::chrono::milliseconds afterFailure, std::chrono::milliseconds afterSession)
{
    std::lock_guard lock(mutex_);
    pauseAfterFailure_ = afterFailure;
    pauseAfterSession_ = afterSession;
}

bool USBMuxdClient::isMonitoring() const
{
    std::lock_guard lock(mutex_);
    return isMonitoring_;
}

void USBMuxdClient::startMonitoring()
{
    {
        std::lock_guard lock(mutex_);
        if (isMonitoring_)
            return;
        // Set before the loop is queued, since the loop returns at once when it finds the flag
        // clear.
        isMonitoring_ = true;
    }
    monitorQueue_->async([this] { monitorLoop(); });
}

// Signals the loop and returns without waiting for it, so a message being handled may still queue
// its callback afterwards.
void USBMuxdClient::stopMonitoring()
{
    std::lock_guard lock(mutex_);
    isMonitoring_ = false;
    // The loop owns the descriptor and closes it; shutting it down here only
    // wakes its blocking read, so the number can never be closed twice.
    if (monitorSocketFD_ >= 0)
        ::shutdown(monitorSocketFD_, SHUT_RDWR);
    wake_.notify_all();
}

bool USBMuxdClient::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + duration;
    // A stop wakes the pause early; a start that follows before we look again
    // lets this loop carry on.
    wake_.wait_until(lock, until, [this] { return !isMonitoring_; });
    return isMonitoring_;
}

void USBMuxdClient::monitorLoop()
{
    for (;;) {
        std::chrono::milliseconds pauseFor;
        {
            std::lock_guard lock(mutex_);
            if (!isMonitoring_)
                return;
            pauseFor = pauseAfterFailure_;
        }
        const int fd = openMuxSocket(socketPath_);
        if (fd >= 0) {
            bool stillWanted;
            {
                std::lock_guard lock(mutex_);
                // A stop during the connect found no descriptor to shut down, so the flag is read
                // again in the same locked step that publishes fd.
                stillWanted = isMonitoring_;
                if (stillWanted)
                    monitorSocketFD_ = fd;
            }
            if (stillWanted && sendAll(fd, listenRequest())) {
                logLine(QStringLiteral("[USBMuxdClient] Listening for iOS USB attach/detach events..."));
                readMessages(fd);
            }
            {
                // Clearing and closing under one lock keeps stopMonitoring from shutting down a
                // number the system has since reused. Any opened socket leads to the session
                // pause, even if the Listen request could not be sent.
                std::lock_guard lock(mutex_);
                if (monitorSocketFD_ == fd)
                    monitorSocketFD_ = -1;
                ::close(fd);
                if (!isMonitoring_)
                    return;
                pauseFor = pauseAfterSession_;
            }
        }
        if (!pause(pauseFor))
            return;
    }
}

void USBMuxdClient::readMessages(int fd)
{
    unsigned char header[kHeaderSize];
    QByteArray payload;
    for (;;) {
        if (!isMonitoring())
            return;
        if (!receiveExactly(fd, reinterpret_cast<char*>(header), kHeaderSize))
            return;
        // The length includes the header. The unsigned subtraction below checks both bounds at
        // once: 16 wraps to 4294967295 and is refused, 17 is the smallest accepted and 1000015 the
        // largest, the same range connectToDevice allows.
        const uint32_t length = readLE32(header);
        // A length we will not read leaves its payload in the stream, and the
        // next "header" would be payload bytes: end the session instead.
        if (length - 17u >= 999999u)
            return;
        payload.resize(qsizetype(length - kHeaderSize));
        if (!receiveExactly(fd, payload.data(), size_t(payload.size())))
            return;
        // Messages that are neither attach nor detach yield no event and leave the session
        // running.
        handleMessage(payload);
    }
}

// An attach counts only when complete: id, Properties, serial number and connection type must all
// be there with the right plist types. A detach needs just the id.
std::optional<USBMuxdClient::Event> USBMuxdClient::parseEvent(const char* payload, size_t size)
{
    PlistPtr dict = parseDictionary(payload, size);
    if (!dict.p)
        return std::nullopt;
    const auto type = stringItem(dict.p, "MessageType");
    if (!type)
        return std::nullopt;
    const auto id = integerItem(dict.p, "DeviceID");
    if (*type == QLatin1String("Attached")) {
        plist_t props = plist_dict_get_item(dict.p, "Properties");
        if (!id || !props || plist_get_node_type(props) != PLIST_DICT)
            return std::nullopt;
        const auto serial = stringItem(props, "SerialNumber");
        const auto kind = stringItem(props, "ConnectionType");
        if (!serial || !kind)
            return std::nullopt;
        Event e;
        e.kind = Event::Kind::Attached;
        e.device = USBDevice{*id, *serial, *kind};
        return e;
    }
    if (*type == QLatin1String("Detached")) {
        if (!id)
            return std::nullopt;
        Event e;
        e.kind = Event::Kind::Detached;
        e.device.deviceID = *id;
        return e;
    }
    return std::nullopt;
}

std::optional<int64_t> USBMuxdClient::parseResultNumber(const char* payload, size_t size)
{
    PlistPtr dict = parseDictionary(payload, size);
    if (!dict.p)
        return std::nullopt;
    return integerItem(dict.p, "Number");
}

void USBMuxdClient::handleMessage(const QByteArray& payload)
{
    const auto event = parseEvent(payload.constData(), size_t(payload.size()));
    if (!event)
        return;
    // A callback still queued when the client is destroyed finds this expired and does not touch
    // the client. This relies on the destructor running on the main thread too, where it cannot
    // overlap a callback.
    std::weak_ptr<int> alive = alive_;
    if (event->kind == Event::Kind::Attached) {
        // Devices reached another way are dropped here, but a detach carries no connection type,
        // so onDeviceDetached can get an id that was not announced.
        if (event->device.connectionType != QLatin1String("USB"))
            return;
        const USBDevice device = event->device;
        logLine(QStringLiteral("[USBMuxdClient] USB Device Attached: %1 (ID: %2)")
                    .arg(device.serialNumber)
                    .arg(device.deviceID));
        runOnMain([this, alive, device] {
            if (alive.lock() && onDeviceAttached)
                onDeviceAttached(device);
        });
    } else {
        const int64_t id = event->device.deviceID;
        logLine(QStringLiteral("[USBMuxdClient] USB Device Detached: ID %1").arg(id));
        runOnMain([this, alive, id] {
            if (alive.lock() && onDeviceDetached)
                onDeviceDetached(id);
        });
    }
}

QByteArray USBMuxdClient::listenRequest()
{
    PlistPtr d = baseRequest("Listen");
    return encodeMessage(d.p);
}

QByteArray USBMuxdClient::connectRequest(int64_t deviceID, uint16_t port)
{
    PlistPtr d = baseRequest("Connect");
    plist_dict_set_item(d.p, "DeviceID", plist_new_uint(uint64_t(deviceID)));
    // swapPort exchanges the two bytes: port 80 (0x0050) goes out as the number 20480 (0x5000).
    plist_dict_set_item(d.p, "PortNumber", plist_new_uint(swapPort(port)));
    return encodeMessage(d.p);
}

std::optional<int> USBMuxdClient::connectToDevice(int64_t deviceID, uint16_t port) const
{
    return connectToDevice(socketPath_, deviceID, port, connectTimeout_);
}

std::optional<int> USBMuxdClient::connectToDevice(const QString& socketPath, int64_t deviceID, uint16_t port,
                                                  std::chrono::milliseconds timeout)
{
    const int fd = openMuxSocket(socketPath);
    if (fd < 0)
        return std::nullopt;
    auto fail = [fd] {
        ::close(fd);
        return std::optional<int>();
    };
    setTimeouts(fd, timeout);
    const QByteArray request = connectRequest(deviceID, port);
    if (request.isEmpty() || !sendAll(fd, request))
        return fail();
    unsigned char header[kHeaderSize];
    if (!receiveExactly(fd, reinterpret_cast<char*>(header), kHeaderSize))
        return fail();
    const uint32_t length = readLE32(header);
    if (length < 17 || length > maxMessageLength)
        return fail();
    QByteArray payload(qsizetype(length - kHeaderSize), Qt::Uninitialized);
    if (!receiveExactly(fd, payload.data(), size_t(payload.size())))
        return fail();
    const auto number = parseResultNumber(payload.constData(), size_t(payload.size()));
    if (!number || *number != 0)
        return fail();
    logLine(QStringLiteral("[USBMuxdClient] Connected to Device #%1 Port %2").arg(deviceID).arg(port));
    // Lifts the limits set for the handshake; otherwise reads on an idle tunnel would fail after
    // the time-out.
    setTimeouts(fd, std::chrono::milliseconds(0));
    return fd;
}

} // namespace kestrune
