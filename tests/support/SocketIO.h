#pragma once
#include <QByteArray>

#include <cerrno>
#include <sys/socket.h>

namespace kestrune::test {

// Writes all of bytes to a stream socket (no SIGPIPE when the peer has
// gone); false once the peer is gone or the socket failed.
inline bool sendAll(int fd, const QByteArray& bytes)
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

} // namespace kestrune::test
