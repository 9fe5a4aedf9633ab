/*
 * Plays the app at the far end of the tunnels: each accepted socket gets a reader thread that cuts
 * the byte stream into frames, checks their checksums and collects the payloads, while test
 * threads send frames back and wait for results. mutex_ guards the tunnel list, the flags and the
 * collected payloads, and changed_ wakes readers and waiters. Writes are serialised apart, on
 * writeMutex_. A reader marks its tunnel as no longer open, but the descriptor stays allocated
 * until closeTunnels() has joined that reader.
 */
#include "FakeRemoteDevice.h"

#include "SocketIO.h"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrune::test {

FakeRemoteDevice::FakeRemoteDevice(QString displayName, uint16_t port)
    : displayName_(std::move(displayName))
    , port_(port)
{
}

FakeRemoteDevice::~FakeRemoteDevice()
{
    closeTunnels();
}

// CRC-16 with polynomial 0x1021, start value 0xFFFF, high bit first and no final XOR. Empty input
// gives 0xFFFF, and the text "123456789" gives 0x29B1.
uint16_t FakeRemoteDevice::crc(const QByteArray& data)
{
    uint16_t c = 0xFFFF;
    for (char ch : data) {
        c ^= uint16_t(uint8_t(ch) << 8);
        for (int i = 0; i < 8; ++i)
            c = (c & 0x8000) ? uint16_t((c << 1) ^ 0x1021) : uint16_t(c << 1);
    }
    return c;
}

// Both numbers in the header are big-endian and cover the payload alone: "{}" becomes BE EF, 00 00
// 00 02, two CRC bytes and the two characters, 10 bytes in all.
QByteArray FakeRemoteDevice::frame(const QByteArray& payload)
{
    const auto n = uint32_t(payload.size());
    const uint16_t c = crc(payload);
    QByteArray out;
    out.append(char(0xBE)).append(char(0xEF));
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(char(c >> 8)).append(char(c));
    out.append(payload);
    return out;
}

// Consulted by the daemon at each Connect; tunnels already open are left alone.
void FakeRemoteDevice::setListening(bool listening)
{
    std::lock_guard lock(mutex_);
    listening_ = listening;
}

bool FakeRemoteDevice::isListening() const
{
    std::lock_guard lock(mutex_);
    return listening_;
}

void FakeRemoteDevice::setAutoHandshake(bool on)
{
    std::lock_guard lock(mutex_);
    autoHandshake_ = on;
}

// A reader already blocked in recv() still handles the next chunk it gets before it pauses.
void FakeRemoteDevice::setReading(bool reading)
{
    {
        std::lock_guard lock(mutex_);
        reading_ = reading;
    }
    changed_.notify_all();
}

void FakeRemoteDevice::acceptTunnel(int fd)
{
    auto t = std::make_shared<Tunnel>();
    t->fd = fd;
    bool handshake;
    {
        std::lock_guard lock(mutex_);
        tunnels_.push_back(t);
        ++accepted_;
        handshake = autoHandshake_;
        // Started under the lock, so the reader cannot get past its first lock before the tunnel
        // is listed and its thread handle stored. The handshake waits until the lock is gone,
        // because sendRaw() takes the same non-recursive mutex.
        t->reader = std::thread([this, t] { readLoop(t); });
    }
    changed_.notify_all();
    if (handshake)
        sendHandshake();
}

void FakeRemoteDevice::readLoop(std::shared_ptr<Tunnel> t)
{
    QByteArray buf;
    char chunk[65536];
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // stop also ends a paused reader; otherwise the join in closeTunnels() would hang
            // while reading is off.
            changed_.wait(lock, [&] { return reading_ || t->stop; });
            if (t->stop)
                break;
        }
        const ssize_t n = ::recv(t->fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buf.append(chunk, qsizetype(n));
        // One chunk may hold several frames or a piece of one; an unfinished tail stays in buf for
        // the next recv().
        for (;;) {
            if (buf.size() < 8)
                break;
            // Resynchronises one byte at a time, and each dropped byte counts: three stray bytes
            // ahead of a good frame add 3 to badFrames_.
            if (uint8_t(buf[0]) != 0xBE || uint8_t(buf[1]) != 0xEF) {
                std::lock_guard lock(mutex_);
                ++badFrames_;
                buf.remove(0, 1);
                continue;
            }
            // The step through uint8_t keeps bytes above 0x7F from being sign-extended into the
            // higher bits.
            auto b = [&](int i) { return uint32_t(uint8_t(buf[i])); };
            const uint32_t len = (b(2) << 24) | (b(3) << 16) | (b(4) << 8) | b(5);
            const uint16_t expected = uint16_t((b(6) << 8) | b(7));
            if (buf.size() < 8 + qsizetype(len))
                break;
            QByteArray payload = buf.mid(8, qsizetype(len));
            buf.remove(0, 8 + qsizetype(len));
            std::lock_guard lock(mutex_);
            if (crc(payload) != expected)
                ++badFrames_;
            else
                received_.append(payload);
            changed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    // The entry stays in tunnels_ with its descriptor until closeTunnels().
    t->open = false;
    changed_.notify_all();
}

int FakeRemoteDevice::tunnelsAccepted() const
{
    std::lock_guard lock(mutex_);
    return accepted_;
}

bool FakeRemoteDevice::hasOpenTunnel() const
{
    std::lock_guard lock(mutex_);
    for (const auto& t : tunnels_)
        if (t->open)
            return true;
    return false;
}

// Needs count tunnels accepted over the device's lifetime and one open now: a closed first tunnel
// and an open second one satisfy a count of 2.
bool FakeRemoteDevice::waitForTunnels(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        if (accepted_ < count)
            return false;
        for (const auto& t : tunnels_)
            if (t->open)
                return true;
        return false;
    });
}

// An empty list also counts as no open tunnel.
bool FakeRemoteDevice::waitForNoOpenTunnel(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& t : tunnels_)
            if (t->open)
                return false;
        return true;
    });
}

bool FakeRemoteDevice::sendRaw(const QByteArray& bytes)
{
    // The descriptor is copied out so that a write blocked on a full socket does not hold mutex_,
    // which the readers need.
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        for (auto it = tunnels_.rbegin(); it != tunnels_.rend(); ++it)
            if ((*it)->open) {
                fd = (*it)->fd;
                break;
            }
    }
    if (fd < 0)
        return false;
    std::lock_guard lock(writeMutex_); // frames from several threads never interleave
    return sendAll(fd, bytes);
}

bool FakeRemoteDevice::sendPayload(const QByteArray& payload)
{
    return sendRaw(frame(payload));
}

bool FakeRemoteDevice::sendJson(const nlohmann::json& message)
{
    return sendPayload(QByteArray::fromStdString(message.dump()));
}

bool FakeRemoteDevice::sendHandshake()
{
    return sendJson({{"type", "usb_handshake"}, {"displayName", displayName_.toStdString()}});
}

// The order matters: stop frees paused readers, shutdown() frees those in recv(), and close()
// follows the join so that the descriptor number cannot be reused under a running reader. The join
// runs without mutex_, which each reader takes on its way out. Must not be called from a reader
// thread.
void FakeRemoteDevice::closeTunnels()
{
    std::vector<std::shared_ptr<Tunnel>> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(tunnels_);
    }
    {
        std::lock_guard lock(mutex_);
        for (auto& t : all)
            t->stop = true;
    }
    changed_.notify_all();
    for (auto& t : all)
        ::shutdown(t->fd, SHUT_RDWR);
    for (auto& t : all) {
        if (t->reader.joinable())
            t->reader.join();
        ::close(t->fd);
    }
    changed_.notify_all();
}

QList<QByteArray> FakeRemoteDevice::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void FakeRemoteDevice::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

// pred runs with mutex_ held, so it must not call back into this object. The oldest match is
// returned as a copy and stays in the list, so the same wait succeeds again until clearReceived().
std::optional<QByteArray> FakeRemoteDevice::waitForPayload(const std::function<bool(const QByteArray&)>& pred,
                                                           int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    std::optional<QByteArray> found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& p : received_)
            if (pred(p)) {
                found = p;
                return true;
            }
        return false;
    });
    return found;
}

namespace {
bool hasType(const QByteArray& p, const std::string& type)
{
    // Parsing with exceptions off turns a payload that is not JSON into a plain "no match".
    const auto j = nlohmann::json::parse(p.constData(), p.constData() + p.size(), nullptr, false);
    return j.is_object() && j.contains("type") && j["type"] == type;
}
} // namespace

std::optional<nlohmann::json> FakeRemoteDevice::waitForMessage(const std::string& type, int timeoutMs) const
{
    const auto p = waitForPayload([&](const QByteArray& b) { return hasType(b, type); }, timeoutMs);
    if (!p)
        return std::nullopt;
    // This parse cannot throw: hasType() has already parsed the same bytes.
    return nlohmann::json::parse(p->constData(), p->constData() + p->size());
}

int FakeRemoteDevice::countMessages(const std::string& type) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& p : received_)
        n += hasType(p, type);
    return n;
}

int FakeRemoteDevice::badFrames() const
{
    std::lock_guard lock(mutex_);
    return badFrames_;
}

} // namespace kestrune::test
