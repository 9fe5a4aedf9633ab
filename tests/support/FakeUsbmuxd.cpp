/*
 * Serves a UNIX socket with one accept thread and one thread per client. Each session reads a
 * 16-byte header and an XML plist, records the request and answers it according to behaviour_.
 * After a Listen, a session also receives the events that attach(), detach() and sendToListeners()
 * push from other threads; after a successful Connect, its socket passes to a FakeRemoteDevice and
 * the session thread ends. mutex_ guards the shared lists and records, while each client's
 * writeMutex keeps its messages whole. Where both are held, writeMutex is taken first.
 */
#include "FakeUsbmuxd.h"

#include "FakeRemoteDevice.h"
#include "SocketIO.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrune::test {

namespace {

// Consumes dict: it is freed here with everything inside it, so callers must not touch it
// afterwards.
QByteArray toXml(plist_t dict)
{
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(dict, &xml, &len);
    QByteArray out(xml, qsizetype(len));
    plist_to_xml_free(xml);
    plist_free(dict);
    return out;
}

// The caller owns the returned dict. Items set into a dict belong to it, so freeing the outermost
// one frees the whole tree.
plist_t deviceProperties(int64_t id, const QString& serial, const QString& type)
{
    plist_t props = plist_new_dict();
    plist_dict_set_item(props, "ConnectionSpeed", plist_new_uint(480000000));
    plist_dict_set_item(props, "ConnectionType", plist_new_string(type.toUtf8().constData()));
    plist_dict_set_item(props, "DeviceID", plist_new_uint(uint64_t(id)));
    plist_dict_set_item(props, "LocationID", plist_new_uint(0x1100000));
    plist_dict_set_item(props, "ProductID", plist_new_uint(0x12ab));
    plist_dict_set_item(props, "SerialNumber", plist_new_string(serial.toUtf8().constData()));
    return props;
}

plist_t attachedDict(int64_t id, const QString& serial, const QString& type)
{
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "MessageType", plist_new_string("Attached"));
    plist_dict_set_item(d, "DeviceID", plist_new_uint(uint64_t(id)));
    plist_dict_set_item(d, "Properties", deviceProperties(id, serial, type));
    return d;
}

// A stream socket may deliver less than asked for, hence the loop. False means the peer closed or
// an error came, with out possibly half filled; n = 0 succeeds without reading.
bool readExactly(int fd, char* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// Each byte is widened before its shift, so a top byte above 0x7F does not reach the sign bit of
// an int. 1C 00 00 00 reads as 28.
uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

FakeUsbmuxd::FakeUsbmuxd(QString socketPath)
    : socketPath_(std::move(socketPath))
{
}

FakeUsbmuxd::~FakeUsbmuxd()
{
    stop();
}

QByteArray FakeUsbmuxd::message(const QByteArray& xml, uint32_t tag)
{
    QByteArray out;
    // The length includes the header itself: 100 bytes of XML give 116, sent as 74 00 00 00.
    const uint32_t fields[4] = {uint32_t(16 + xml.size()), 1, 8, tag};
    for (uint32_t f : fields)
        for (int i = 0; i < 4; ++i)
            out.append(char((f >> (8 * i)) & 0xFF));
    return out + xml;
}

QByteArray FakeUsbmuxd::attachedEvent(int64_t deviceID, const QString& serial, const QString& connectionType)
{
    // Tag 0, since an event answers no request; replies carry the tag of their request.
    return message(toXml(attachedDict(deviceID, serial, connectionType)), 0);
}

QByteArray FakeUsbmuxd::detachedEvent(int64_t deviceID)
{
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "MessageType", plist_new_string("Detached"));
    plist_dict_set_item(d, "DeviceID", plist_new_uint(uint64_t(deviceID)));
    return message(toXml(d), 0);
}

QByteArray FakeUsbmuxd::resultMessage(uint64_t number, uint32_t tag)
{
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "MessageType", plist_new_string("Result"));
    plist_dict_set_item(d, "Number", plist_new_uint(number));
    return message(toXml(d), tag);
}

// Returns true at once when already running. The old socket file is unlinked first, because bind()
// fails on an existing path. Attached devices and recorded requests survive a stop() and start(),
// so a host that listens again is told of the same devices; listenSessions_ alone starts over.
bool FakeUsbmuxd::start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return true;
    ::unlink(socketPath_.toLocal8Bit().constData());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = socketPath_.toLocal8Bit();
    // The path must leave room for the terminating zero, which the zeroed addr supplies: with
    // Linux's 108-byte sun_path, 107 bytes is the longest that passes.
    if (size_t(p.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    listenFD_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFD_ < 0)
        return false;
    if (::bind(listenFD_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFD_, 64) != 0) {
        ::close(listenFD_);
        listenFD_ = -1;
        return false;
    }
    // acceptLoop() polls without a timeout; a byte in this pipe is how stop() wakes it.
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
        return false;
    running_ = true;
    listenSessions_ = 0;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Works in phases: mark as stopped and wake every thread under the lock, join them without it,
// then release the descriptors. A second call, such as the destructor's after an explicit stop,
// returns early. The remotes are borrowed pointers, so an attached device must outlive a running
// daemon or be detached first.
void FakeUsbmuxd::stop(bool dropTunnels)
{
    std::vector<std::thread> threads;
    std::vector<FakeRemoteDevice*> remotes;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], "x", 1);
        // shutdown() makes a session blocked in recv() return. A socket already handed over is
        // skipped, as its tunnel belongs to the device.
        for (auto& c : clients_)
            if (!c->handedOver)
                ::shutdown(c->fd, SHUT_RDWR);
        threads.swap(clientThreads_);
        for (auto& [id, d] : devices_)
            if (d.remote)
                remotes.push_back(d.remote);
    }
    // Joined without mutex_, which the accept thread and the sessions may still need to finish.
    if (acceptThread_.joinable())
        acceptThread_.join();
    for (auto& t : threads)
        t.join();
    {
        std::lock_guard lock(mutex_);
        clients_.clear(); // each session closed its own socket
        ::close(listenFD_);
        listenFD_ = -1;
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        wakePipe_[0] = wakePipe_[1] = -1;
    }
    ::unlink(socketPath_.toLocal8Bit().constData());
    // Comes after the joins, so a tunnel that a session was just handing to one of these devices
    // is closed as well.
    if (dropTunnels)
        for (auto* r : remotes)
            r->closeTunnels();
    changed_.notify_all();
}

bool FakeUsbmuxd::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void FakeUsbmuxd::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listenFD_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // After an interrupted poll both revents are still at their initial 0, so the loop simply
        // goes round again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Checked before the listening socket, so a stop wins over a waiting connection.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFD_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex_);
        // stop() may already have taken the thread list; a session started now would be missed by
        // its joins.
        if (!running_) {
            ::close(fd);
            return;
        }
        auto c = std::make_shared<Client>();
        c->fd = fd;
        clients_.push_back(c);
        // The handle of a finished session stays in clientThreads_ until stop() joins it.
        clientThreads_.emplace_back([this, c] { serve(c); });
    }
}

// Takes writeMutex so that an event from a test thread and a reply from the session cannot mix.
// serve() also holds it while closing the socket, so a late writer finds fd at -1 and not a number
// that another socket has taken over.
bool FakeUsbmuxd::write(Client& c, const QByteArray& bytes)
{
    std::lock_guard lock(c.writeMutex);
    return sendAll(c.fd, bytes);
}

// Runs one session until the peer leaves, a header is out of range or a Connect gives the socket
// away. The first two end in the cleanup at the bottom; the Connect path returns directly and
// skips it, because the socket is then no longer the session's to close.
void FakeUsbmuxd::serve(std::shared_ptr<Client> c)
{
    for (;;) {
        unsigned char header[16];
        if (!readExactly(c->fd, reinterpret_cast<char*>(header), 16))
            break;
        const uint32_t length = le32(header);
        const uint32_t tag = le32(header + 12);
        // The length counts the header, so anything under 16 is impossible and would wrap around
        // in the subtraction below. The upper limit is 1 MiB, 1048576 bytes.
        if (length < 16 || length > (1u << 20))
            break;
        QByteArray xml(qsizetype(length - 16), Qt::Uninitialized);
        if (!readExactly(c->fd, xml.data(), size_t(xml.size())))
            break;
        plist_t dict = nullptr;
        plist_from_xml(xml.constData(), uint32_t(xml.size()), &dict);
        // Stays empty when the body is no plist dict or has no MessageType string; Normal then
        // answers with ResultBadCommand.
        QString type;
        if (dict && plist_get_node_type(dict) == PLIST_DICT) {
            plist_t t = plist_dict_get_item(dict, "MessageType");
            if (t && plist_get_node_type(t) == PLIST_STRING)
                type = QString::fromUtf8(plist_get_string_ptr(t, nullptr));
        }
        Behaviour behaviour;
        {
            // Recorded before the behaviour is applied, so requests that NeverAnswer ignores show
            // up too. The copy of behaviour_ keeps one request under one mode even if a test
            // switches in between.
            std::lock_guard lock(mutex_);
            requestTypes_ << type;
            lastRequestXml_ = xml;
            behaviour = behaviour_;
        }
        // Looks into dict, so both uses must come before the plist_free() below. A missing key or
        // a value that is no integer gives nullopt.
        auto integer = [&](const char* key) -> std::optional<uint64_t> {
            plist_t n = dict ? plist_dict_get_item(dict, key) : nullptr;
            if (!n || plist_get_node_type(n) != PLIST_UINT)
                return std::nullopt;
            uint64_t v = 0;
            plist_get_uint_val(n, &v);
            return v;
        };
        const auto deviceID = integer("DeviceID");
        const auto portNumber = integer("PortNumber");
        if (dict)
            plist_free(dict);

        // Normal records its Connects in the branch further down; this covers the other modes, so
        // a Connect is recorded once either way. Missing fields are stored as -1 and 0.
        if (behaviour != Behaviour::Normal && type == QLatin1String("Connect")) {
            std::lock_guard lock(mutex_);
            connects_.append({deviceID ? int64_t(*deviceID) : -1, portNumber ? *portNumber : 0});
        }
        if (behaviour == Behaviour::NeverAnswer)
            continue;
        if (behaviour == Behaviour::Garbage) {
            // The size is given because the data contains zero bytes, at which a plain C string
            // would end. The first four bytes read as length 5, less than the header alone.
            write(*c, QByteArray("\x05\x00\x00\x00garbage!garbage!garbage!", 28));
            continue;
        }
        if (type == QLatin1String("Listen")) {
            // The Result and the devices present go out before any later event.
            std::lock_guard wl(c->writeMutex);
            QByteArray out = resultMessage(ResultOK, tag);
            {
                // The device list is read and listening set in one hold of mutex_, as attach()
                // stores a device and collects listeners in one hold. A new device is therefore
                // either in this batch or sent as an event, not both and not neither. Its event
                // then waits on writeMutex until the batch is out.
                std::lock_guard lock(mutex_);
                for (const auto& [id, d] : devices_)
                    out += attachedEvent(id, d.serial, d.connectionType);
                c->listening = true;
                ++listenSessions_;
            }
            // Not write(), which would lock the writeMutex already held here.
            sendAll(c->fd, out);
            changed_.notify_all();
            continue;
        }
        if (type == QLatin1String("ListDevices")) {
            plist_t reply = plist_new_dict();
            plist_t list = plist_new_array();
            {
                std::lock_guard lock(mutex_);
                for (const auto& [id, d] : devices_)
                    plist_array_append_item(list, attachedDict(id, d.serial, d.connectionType));
            }
            // reply takes over list, so the toXml() below frees both.
            plist_dict_set_item(reply, "DeviceList", list);
            write(*c, message(toXml(reply), tag));
            continue;
        }
        if (type == QLatin1String("ReadBUID")) {
            plist_t reply = plist_new_dict();
            plist_dict_set_item(reply, "BUID", plist_new_string("00000000-0000-0000-0000-000000000000"));
            write(*c, message(toXml(reply), tag));
            continue;
        }
        if (type == QLatin1String("Connect")) {
            FakeRemoteDevice* remote = nullptr;
            bool known = false;
            {
                std::lock_guard lock(mutex_);
                connects_.append({deviceID ? int64_t(*deviceID) : -1, portNumber ? *portNumber : 0});
                // A request without a DeviceID is treated like one for an unknown device.
                auto it = deviceID ? devices_.find(int64_t(*deviceID)) : devices_.end();
                if (it != devices_.end()) {
                    known = true;
                    remote = it->second.remote;
                }
            }
            changed_.notify_all();
            if (!known) {
                write(*c, resultMessage(ResultBadDevice, tag));
                continue;
            }
            // Swaps the two low bytes back: port 8120 is 0x1FB8, arrives as 0xB81F (47135) and
            // becomes 8120 again. A missing PortNumber gives 0.
            const uint16_t port = portNumber ? uint16_t(((*portNumber & 0xFF) << 8) | ((*portNumber >> 8) & 0xFF)) : 0;
            // An attached device without a remote, one that is not listening and a wrong port are
            // all refused alike. The session goes on, so the host may try again on the same
            // socket.
            if (!remote || !remote->isListening() || port != remote->port()) {
                write(*c, resultMessage(ResultConnRefused, tag));
                continue;
            }
            {
                // From here on stop() leaves this socket alone.
                std::lock_guard lock(mutex_);
                c->handedOver = true;
            }
            const int fd = c->fd;
            {
                std::lock_guard lock(mutex_);
                clients_.erase(std::find(clients_.begin(), clients_.end(), c));
            }
            // The Result has to be out before acceptTunnel(), which may send the handshake at
            // once; otherwise the host would find tunnel bytes where it expects the Result. If the
            // send fails, the device has not taken the socket yet, so it is closed here.
            if (!sendAll(fd, resultMessage(ResultOK, tag))) {
                ::close(fd);
                return;
            }
            remote->acceptTunnel(fd); // from here the socket is the device's
            return;
        }
        write(*c, resultMessage(ResultBadCommand, tag));
    }
    {
        // Waits for an event write in progress before the socket is closed under it.
        std::lock_guard wl(c->writeMutex);
        std::lock_guard lock(mutex_);
        c->listening = false;
        for (auto it = clients_.begin(); it != clients_.end(); ++it)
            if (*it == c) {
                clients_.erase(it);
                break;
            }
        ::close(c->fd);
        c->fd = -1;
    }
    changed_.notify_all();
}

// Attaching an ID that is already present replaces its entry and sends another Attached without a
// Detached. device is not owned and may be null, in which case Connects to it are refused.
void FakeUsbmuxd::attach(int64_t deviceID, const QString& serial, FakeRemoteDevice* device,
                         const QString& connectionType)
{
    std::vector<std::shared_ptr<Client>> listeners;
    {
        std::lock_guard lock(mutex_);
        devices_[deviceID] = Device{serial, connectionType, device};
        for (auto& c : clients_)
            if (c->listening)
                listeners.push_back(c);
    }
    // Written after mutex_ is released, so a host that does not read cannot block the whole
    // daemon. The shared pointers keep a client alive if its session ends meanwhile.
    for (auto& c : listeners)
        write(*c, attachedEvent(deviceID, serial, connectionType));
}

// The Detached event goes out before the tunnels close. An unknown ID still produces the event but
// closes nothing. closeTunnels() ends every tunnel of that device object, also those made under
// another ID.
void FakeUsbmuxd::detach(int64_t deviceID, bool dropTunnels)
{
    std::vector<std::shared_ptr<Client>> listeners;
    FakeRemoteDevice* remote = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(deviceID);
        if (it != devices_.end()) {
            remote = it->second.remote;
            devices_.erase(it);
        }
        for (auto& c : clients_)
            if (c->listening)
                listeners.push_back(c);
    }
    for (auto& c : listeners)
        write(*c, detachedEvent(deviceID));
    // The cable is gone: so are the tunnels through it.
    if (remote && dropTunnels)
        remote->closeTunnels();
}

// Applies from the next request on; one whose mode has already been copied finishes under the old
// one.
void FakeUsbmuxd::setBehaviour(Behaviour b)
{
    std::lock_guard lock(mutex_);
    behaviour_ = b;
}

// The bytes go out as they are, with no header added; a well-formed event has to be built with
// message() or the event helpers.
void FakeUsbmuxd::sendToListeners(const QByteArray& bytes)
{
    std::vector<std::shared_ptr<Client>> listeners;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : clients_)
            if (c->listening)
                listeners.push_back(c);
    }
    for (auto& c : listeners)
        write(*c, bytes);
}

int FakeUsbmuxd::activeListeners() const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& c : clients_)
        n += c->listening;
    return n;
}

// Counts ended sessions too: a host that listens, drops and listens again gives 2 here and 1 in
// activeListeners().
int FakeUsbmuxd::listenSessions() const
{
    std::lock_guard lock(mutex_);
    return listenSessions_;
}

bool FakeUsbmuxd::waitForListeners(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int n = 0;
        for (const auto& c : clients_)
            n += c->listening;
        return n >= count;
    });
}

// Waits on the running total, so a reconnect is noticed even if nobody saw the gap between the two
// sessions.
bool FakeUsbmuxd::waitForListenSessions(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return listenSessions_ >= count; });
}

// A copy of the Connects in order of arrival, refused ones included. The list is not emptied by a
// restart, so compare against an earlier size.
QList<FakeUsbmuxd::ConnectRecord> FakeUsbmuxd::connects() const
{
    std::lock_guard lock(mutex_);
    return connects_;
}

QStringList FakeUsbmuxd::requestTypes() const
{
    std::lock_guard lock(mutex_);
    return requestTypes_;
}

QByteArray FakeUsbmuxd::lastRequestXml() const
{
    std::lock_guard lock(mutex_);
    return lastRequestXml_;
}

} // namespace kestrune::test
