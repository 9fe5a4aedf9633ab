/*
 * Shuts a tunnel's descriptor down at most once, and closes it only on destruction.
 */
#include "link/usb/TunnelSocket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace kestrune {

TunnelSocket::~TunnelSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TunnelSocket::shutdown()
{
    if (fd_ >= 0 && !shut_.exchange(true))
        ::shutdown(fd_, SHUT_RDWR);
}

} // namespace kestrune
