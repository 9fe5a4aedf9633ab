#pragma once
#include <atomic>

namespace kestrune {

// One tunnel descriptor, shared by the host, the tunnel's reader and the
// writer. Any of them may shut it down (once); it is closed exactly once,
// when the last holder lets go, so its number cannot be reused while anyone
// still reads or writes through it.
class TunnelSocket {
public:
    explicit TunnelSocket(int fd) : fd_(fd) {}
    ~TunnelSocket();
    TunnelSocket(const TunnelSocket&) = delete;
    TunnelSocket& operator=(const TunnelSocket&) = delete;

    int fd() const { return fd_; }
    void shutdown();
    bool isShutDown() const { return shut_.load(); }

private:
    const int fd_;
    std::atomic<bool> shut_{false};
};

} // namespace kestrune
