/*
 * Builds length-prefixed, checksummed frames and recovers payloads from a byte stream that may
 * arrive in pieces of any size. append adds received bytes to buffer_ and processBuffer walks it
 * from head_, handing each finished payload to onPacketReceived. A partial frame stays buffered
 * until a later append completes it. Lost framing is regained by searching for the next magic
 * pair, while an announced length over the limit discards the buffer. All reading state lives in
 * buffer_ and head_, without a lock, so one reader needs one thread.
 */
#include "link/usb/PacketFramer.h"

#include "core/Log.h"

#include <array>
#include <cstring>

namespace kestrune {

namespace {

constexpr uint16_t kPoly = 0x1021;
constexpr uint8_t kMagic0 = 0xBE;
constexpr uint8_t kMagic1 = 0xEF;

// Slicing-by-8 tables: row k holds the register contribution of a byte that
// is followed by k more bytes of the same block.
struct CrcTables {
    std::array<std::array<uint16_t, 256>, 8> t{};
    constexpr CrcTables()
    {
        // Row 0 is the plain bytewise table: each byte enters at the top of the register and is
        // shifted out through eight polynomial steps. Byte 1, for example, gives 0x1021.
        for (int b = 0; b < 256; ++b) {
            uint16_t c = uint16_t(b << 8);
            for (int i = 0; i < 8; ++i)
                c = (c & 0x8000) ? uint16_t((c << 1) ^ kPoly) : uint16_t(c << 1);
            t[0][size_t(b)] = c;
        }
        for (size_t k = 1; k < 8; ++k)
            for (size_t b = 0; b < 256; ++b) {
                // Pushing the previous row's value through one further zero byte gives the
                // contribution of the same input standing one place earlier in the block.
                const uint16_t prev = t[k - 1][b];
                t[k][b] = uint16_t((prev << 8) ^ t[0][prev >> 8]);
            }
    }
};
constexpr CrcTables kTables;

inline uint32_t readBE32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a promoted int could not hold a high byte of
    // 0x80 or more moved up by 24 bits.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

uint16_t PacketFramer::crc16(const char* data, size_t size)
{
    const auto& t = kTables.t;
    auto* p = reinterpret_cast<const uint8_t*>(data);
    uint16_t c = 0xFFFF;
    while (size >= 8) {
        // The 16-bit register overlaps just the first two bytes of a block, so p[0] takes its high
        // half, p[1] its low half, and the other six are looked up unchanged.
        c = uint16_t(t[7][uint8_t(p[0] ^ (c >> 8))] ^ t[6][uint8_t(p[1] ^ c)] ^ t[5][p[2]] ^ t[4][p[3]]
                     ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        size -= 8;
    }
    // The remaining zero to seven bytes go one at a time. Empty input falls through both loops and
    // returns the initial 0xFFFF.
    while (size--) {
        c = uint16_t((c << 8) ^ t[0][uint8_t((c >> 8) ^ *p++)]);
    }
    return c;
}

QByteArray PacketFramer::buildFrame(const QByteArray& payload)
{
    return buildFrame(payload.constData(), size_t(payload.size()));
}

QByteArray PacketFramer::buildFrame(const char* data, size_t size)
{
    // The length field is 32 bits wide, and processBuffer refuses anything above maxPayloadSize,
    // so callers must stay within that. A 300-byte payload yields length bytes 00 00 01 2C and a
    // 308-byte frame.
    const auto n = uint32_t(size);
    const uint16_t c = crc16(data, size);
    QByteArray frame(qsizetype(headerSize + size), Qt::Uninitialized);
    auto* out = reinterpret_cast<uint8_t*>(frame.data());
    out[0] = kMagic0;
    out[1] = kMagic1;
    out[2] = uint8_t(n >> 24);
    out[3] = uint8_t(n >> 16);
    out[4] = uint8_t(n >> 8);
    out[5] = uint8_t(n);
    out[6] = uint8_t(c >> 8);
    out[7] = uint8_t(c);
    if (size)
        std::memcpy(out + headerSize, data, size);
    return frame;
}

void PacketFramer::append(const char* data, size_t size)
{
    if (size)
        buffer_.append(data, qsizetype(size));
    processBuffer();
}

void PacketFramer::compact()
{
    if (head_ == 0)
        return;
    // Runs once per pass rather than once per frame, so a burst of small frames moves the unread
    // tail to the front a single time.
    if (head_ >= buffer_.size())
        buffer_.clear();
    else
        buffer_.remove(0, head_);
    head_ = 0;
}

void PacketFramer::processBuffer()
{
    for (;;) {
        const qsizetype count = buffer_.size() - head_;
        if (count < headerSize)
            break;
        // Derived afresh from buffer_ and head_ in each round, because a callback may have called
        // append and so moved or compacted the storage.
        auto* p = reinterpret_cast<const uint8_t*>(buffer_.constData()) + head_;
        if (!(p[0] == kMagic0 && p[1] == kMagic1)) {
            // Resynchronise on the first magic pair after position 0.
            qsizetype k = -1;
            const uint8_t* from = p + 1;
            const uint8_t* end = p + count - 1; // the last byte cannot start a pair
            while (from < end) {
                auto* hit = static_cast<const uint8_t*>(std::memchr(from, kMagic0, size_t(end - from)));
                if (!hit)
                    break;
                // Reading hit[1] stays in bounds because the search ends one byte early. With ten
                // bytes 00 BE 11 BE EF and five more, the BE at 1 fails, the one at 3 matches and
                // k is 3; the seven bytes left are too few for a header and wait for more.
                if (hit[1] == kMagic1) {
                    k = hit - p;
                    break;
                }
                from = hit + 1;
            }
            if (k < 0) {
                // A trailing BE may be the first half of a pair split between two reads, so it
                // survives the clearing.
                const bool keepHalf = p[count - 1] == kMagic0;
                buffer_.clear();
                head_ = 0;
                if (keepHalf)
                    buffer_.append(char(kMagic0));
                return;
            }
            head_ += k;
            if (count - k < headerSize)
                break;
            p += k;
        }
        const uint32_t n = readBE32(p + 2);
        const uint16_t expected = uint16_t((uint16_t(p[6]) << 8) | p[7]);
        if (n > maxPayloadSize) {
            logLine(QStringLiteral("[PacketFramer] Payload length %1 exceeds max (%2). Resetting buffer.")
                        .arg(n)
                        .arg(maxPayloadSize));
            // State is reset before the callback runs, so the owner sees an empty buffer. A length
            // of exactly 2097152 still passes.
            buffer_.clear();
            head_ = 0;
            if (onOversizedHeader)
                onOversizedHeader(n);
            return;
        }
        // An unfinished frame leaves head_ on its header, which is parsed again on the next
        // append.
        if (buffer_.size() - head_ < qsizetype(headerSize) + qsizetype(n))
            break;
        // This constructor copies the bytes, so the payload stays valid when buffer_ is later
        // changed. head_ moves past the frame before checking and delivery, so a bad frame is
        // skipped whole and buffer() no longer includes it.
        QByteArray payload(reinterpret_cast<const char*>(p) + headerSize, qsizetype(n));
        head_ += headerSize + qsizetype(n);
        // An empty payload is delivered without comparing the checksum field.
        if (n > 0) {
            const uint16_t computed = crc16(payload);
            if (computed != expected) {
                warnCrcMismatch(expected, computed);
                continue;
            }
        }
        if (onPacketReceived)
            onPacketReceived(payload);
    }
    compact();
}

// A remote sending nothing but corrupt frames would otherwise write a log
// line per frame at the cable's rate: one line a second at most, with the
// count of those left out since.
void PacketFramer::warnCrcMismatch(uint16_t expected, uint16_t computed)
{
    const auto t = now();
    // Suppressed mismatches leave lastCrcWarning_ alone, so the second runs from the last line
    // written. Mismatches at 0.0, 0.4, 0.9 and 1.0 s log at 0.0 and again at 1.0 with "2 more".
    if (lastCrcWarning_ && t - *lastCrcWarning_ < std::chrono::seconds(1)) {
        ++unloggedCrcMismatches_;
        return;
    }
    QString line = QStringLiteral("[PacketFramer] CRC mismatch (expected %1, computed %2). Dropping packet.")
                       .arg(expected)
                       .arg(computed);
    if (unloggedCrcMismatches_ > 0)
        line += QStringLiteral(" (%1 more since the last warning)").arg(unloggedCrcMismatches_);
    logLine(line);
    lastCrcWarning_ = t;
    unloggedCrcMismatches_ = 0;
}

} // namespace kestrune
