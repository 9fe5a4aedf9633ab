#pragma once
#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace kestrune {

// Frames payloads for a USB tunnel and unframes the byte stream read from one:
// BE EF, a big-endian 32-bit length, a big-endian CRC-16/CCITT-FALSE of the
// payload, then the payload. One reader per tunnel, used on one thread.
class PacketFramer {
public:
    static constexpr uint32_t maxPayloadSize = 2097152;
    static constexpr int headerSize = 8;

    static QByteArray buildFrame(const QByteArray& payload);
    static QByteArray buildFrame(const char* data, size_t size);
    static uint16_t crc16(const char* data, size_t size);
    static uint16_t crc16(const QByteArray& data) { return crc16(data.constData(), size_t(data.size())); }

    // Every payload these bytes complete is delivered, in order, before this returns.
    void append(const QByteArray& bytes) { append(bytes.constData(), size_t(bytes.size())); }
    void append(const char* data, size_t size);
    void processBuffer();

    // Bytes received and not yet consumed.
    QByteArray buffer() const { return buffer_.mid(head_); }

    std::function<void(const QByteArray&)> onPacketReceived;
    // A header announced more than maxPayloadSize: the buffer was dropped and
    // the stream's framing can no longer be trusted; the owner may end the tunnel.
    std::function<void(uint32_t declaredLength)> onOversizedHeader;

    // The clock that paces the CRC warnings; tests step it.
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };

private:
    void compact();
    void warnCrcMismatch(uint16_t expected, uint16_t computed);

    QByteArray buffer_;
    qsizetype head_ = 0; // consumed prefix of buffer_, dropped lazily
    std::optional<std::chrono::steady_clock::time_point> lastCrcWarning_;
    uint64_t unloggedCrcMismatches_ = 0;
};

} // namespace kestrune
