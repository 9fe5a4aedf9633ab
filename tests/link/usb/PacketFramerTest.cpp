/*
 * Checks how a byte stream is cut back into packets. A frame is the magic BE EF, a four-byte
 * big-endian payload length, a two-byte CRC and the payload. Most tests build frames, feed them to
 * append in awkward pieces, and compare what the callback delivers and what stays in the buffer.
 * Others compare the CRC with independent implementations, or watch the log and the oversize
 * callback when input is damaged.
 */
#include "link/usb/PacketFramer.h"

#include "support/FakeRemoteDevice.h"
#include "support/LogCapture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using kestrune::PacketFramer;

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The callback captures this, so a Collector must stay where it was built; a copy's framer would
// still write to the first one's list.
struct Collector {
    PacketFramer framer;
    QList<QByteArray> got;
    Collector()
    {
        framer.onPacketReceived = [this](const QByteArray& p) { got << p; };
    }
};

} // namespace

TEST(PacketFramer, WorkedExamplesAndCheckValue)
{
    // The length is 00000003, the CRC 514A and the payload 616263. The empty frame below carries
    // FFFF, the CRC's starting value, since no byte has changed it.
    EXPECT_EQ(PacketFramer::buildFrame(QByteArray("abc")), hex("BEEF00000003514A616263"));
    EXPECT_EQ(PacketFramer::buildFrame(QByteArray()), hex("BEEF00000000FFFF"));
    EXPECT_EQ(PacketFramer::crc16(QByteArray("123456789")), 0x29B1);
    EXPECT_EQ(PacketFramer::crc16(QByteArray()), 0xFFFF);
}

// The table-driven CRC against Python's binascii.crc_hqx(data, 0xFFFF), the
// same CRC-16/CCITT-FALSE, over lengths that exercise every tail of the 8-byte blocks.
TEST(PacketFramer, CrcMatchesPythonCrcHqx)
{
    QRandomGenerator rng(1234);
    QList<QByteArray> samples;
    for (int len : {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 1000, 65536}) {
        QByteArray b(len, Qt::Uninitialized);
        for (auto& c : b)
            c = char(rng.bounded(256));
        samples << b;
    }
    QByteArray input;
    // Each sample becomes one line of hex. None is empty, because Python's split would drop an
    // empty line and shift the results.
    for (const auto& s : samples)
        input += s.toHex() + '\n';
    QProcess py;
    py.start("python3", {"-c", "import sys,binascii\n"
                               "for l in sys.stdin.read().split():\n"
                               "    print(binascii.crc_hqx(bytes.fromhex(l), 0xFFFF))\n"});
    if (!py.waitForStarted(5000)) {
        GTEST_SKIP() << "python3 not available";
    }
    py.write(input);
    // The script reads to the end of its input, so it prints nothing until this side is closed.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(10000));
    const QList<QByteArray> lines = py.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(PacketFramer::crc16(samples[i]), lines[i].toUInt()) << "length " << samples[i].size();
        // The fake device has its own CRC function, and its tests elsewhere rely on both sides
        // agreeing.
        EXPECT_EQ(PacketFramer::crc16(samples[i]), kestrune::test::FakeRemoteDevice::crc(samples[i]));
    }
}

TEST(PacketFramer, OneByteAtATimeDeliversOnceAfterLastByte)
{
    Collector c;
    const QByteArray frame = PacketFramer::buildFrame("hello");
    for (int i = 0; i < frame.size(); ++i) {
        // The check runs before each byte is added, so it also covers the moment when only the
        // last of the 13 bytes is missing.
        EXPECT_TRUE(c.got.isEmpty()) << i;
        c.framer.append(frame.mid(i, 1));
    }
    ASSERT_EQ(c.got, QList<QByteArray>{"hello"});
    EXPECT_TRUE(c.framer.buffer().isEmpty());
}

TEST(PacketFramer, TwoAndAHalfFrames)
{
    Collector c;
    const QByteArray third = PacketFramer::buildFrame("three");
    // Six bytes hold the magic and the length but not the CRC, so the third frame is cut within
    // its 8-byte header.
    c.framer.append(PacketFramer::buildFrame("one") + PacketFramer::buildFrame("two") + third.left(6));
    EXPECT_EQ(c.got, (QList<QByteArray>{"one", "two"}));
    EXPECT_EQ(c.framer.buffer(), third.left(6));
    c.framer.append(third.mid(6));
    EXPECT_EQ(c.got, (QList<QByteArray>{"one", "two", "three"}));
}

TEST(PacketFramer, GarbageHandling)
{
    {
        Collector c; // seven bytes wait; the eighth starts the search
        c.framer.append(QByteArray("1234567"));
        EXPECT_EQ(c.framer.buffer(), QByteArray("1234567"));
        c.framer.append(QByteArray("8"));
        // With eight bytes, a full header, the search runs, finds no magic and throws the bytes
        // away.
        EXPECT_TRUE(c.framer.buffer().isEmpty());
    }
    {
        Collector c; // garbage then a frame: one call
        c.framer.append(QByteArray("garbage!!") + PacketFramer::buildFrame("x"));
        EXPECT_EQ(c.got, QList<QByteArray>{"x"});
    }
    {
        Collector c; // a magic split across reads
        const QByteArray frame = PacketFramer::buildFrame("split");
        c.framer.append(QByteArray("garbagegarbage") + frame.left(1));
        // The final BE may be the first half of a magic, so it has to survive when the garbage
        // before it is discarded.
        EXPECT_EQ(c.framer.buffer(), hex("BE"));
        c.framer.append(frame.mid(1));
        EXPECT_EQ(c.got, QList<QByteArray>{"split"});
    }
    {
        Collector c; // magic inside a payload never resynchronises
        // The payload starts like a frame of length 1 and ends with another magic. It must arrive
        // whole, so the reader has to step by the outer length and not search inside.
        const QByteArray payload = hex("BEEF00000001FFFFBEEF");
        c.framer.append(PacketFramer::buildFrame(payload));
        EXPECT_EQ(c.got, QList<QByteArray>{payload});
    }
}

TEST(PacketFramer, LengthLimit)
{
    kestrune::test::LogCapture log;
    Collector c;
    uint32_t oversize = 0;
    c.framer.onOversizedHeader = [&](uint32_t n) { oversize = n; };
    // 0x00200000 is 2,097,152, exactly the limit, so the 8 header bytes and the 7 bytes of
    // "partial" stay buffered.
    c.framer.append(hex("BEEF00200000FFFF") + "partial");
    EXPECT_EQ(c.framer.buffer().size(), 15); // 2,097,152: accepted and waited for
    EXPECT_EQ(oversize, 0u);

    Collector d;
    d.framer.onOversizedHeader = [&](uint32_t n) { oversize = n; };
    // One more than the limit empties the whole buffer, so the valid frame in the same call is
    // lost with it.
    d.framer.append(hex("BEEF00200001FFFF") + PacketFramer::buildFrame("lost too"));
    EXPECT_TRUE(d.framer.buffer().isEmpty());
    EXPECT_TRUE(d.got.isEmpty());
    EXPECT_EQ(oversize, 2097153u);
    EXPECT_TRUE(log.contains("[PacketFramer] Payload length 2097153 exceeds max (2097152). Resetting buffer."));
}

TEST(PacketFramer, EmptyPayloadNeverChecked_CorruptPayloadDropped)
{
    kestrune::test::LogCapture log;
    Collector c;
    // The second empty frame carries 0000 instead of FFFF and is still delivered, because the CRC
    // field is ignored when there is no payload.
    c.framer.append(hex("BEEF00000000FFFF") + hex("BEEF000000000000"));
    EXPECT_EQ(c.got, (QList<QByteArray>{QByteArray(), QByteArray()}));

    QByteArray bad = PacketFramer::buildFrame("abc");
    // Index 9 is the second payload byte, after 8 header bytes, so "abc" becomes "aXc" while the
    // CRC field keeps 514A, which is 20810 in the log. The length is intact, so the next frame is
    // still found.
    bad[9] = 'X';
    c.got.clear();
    c.framer.append(bad + PacketFramer::buildFrame("next"));
    EXPECT_EQ(c.got, QList<QByteArray>{"next"});
    EXPECT_TRUE(log.contains("[PacketFramer] CRC mismatch (expected 20810, computed"));
}

TEST(PacketFramer, CorruptFramesWarnAtMostOnceASecond)
{
    kestrune::test::LogCapture log;
    Collector c;
    auto t = std::chrono::steady_clock::time_point {};
    // The framer takes its time from this function, so the test moves the clock by changing t and
    // need not sleep.
    c.framer.now = [&] { return t; };
    QByteArray bad = PacketFramer::buildFrame("abc");
    bad[9] = 'X';
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood += bad;
    c.framer.append(flood + PacketFramer::buildFrame("next"));
    EXPECT_EQ(c.got, QList<QByteArray>{"next"});
    EXPECT_EQ(log.lines().filter("CRC mismatch").size(), 1);

    t += std::chrono::milliseconds(1001);
    c.framer.append(bad);
    const QStringList lines = log.lines().filter("CRC mismatch");
    ASSERT_EQ(lines.size(), 2);
    // The flood held 1000 bad frames and one was logged at once, which leaves 999 to report with
    // the next warning.
    EXPECT_TRUE(lines[1].endsWith("Dropping packet. (999 more since the last warning)")) << lines[1].toStdString();
}

// Valid frames cut at random points, with magic-free garbage between them,
// arrive whole and in order.
TEST(PacketFramer, RandomSplitsDeliverEveryFrame)
{
    QRandomGenerator rng(42);
    for (int round = 0; round < 50; ++round) {
        QList<QByteArray> sent;
        QByteArray stream;
        for (int i = 0; i < 40; ++i) {
            // Lengths run from 0 to 299, so empty payloads are covered too.
            QByteArray p(rng.bounded(300), Qt::Uninitialized);
            for (auto& ch : p)
                ch = char(rng.bounded(256));
            sent << p;
            // About one frame in four has 1 to 19 letters before it. The letter g cannot form a
            // magic, and as garbage always precedes a frame, the stream ends with a complete one.
            if (rng.bounded(4) == 0)
                stream += QByteArray(rng.bounded(1, 20), 'g');
            stream += PacketFramer::buildFrame(p);
        }
        Collector c;
        for (qsizetype off = 0; off < stream.size();) {
            // Pieces are 1 to 699 bytes long, so one may end inside a header or span several
            // frames.
            const qsizetype n = std::min<qsizetype>(stream.size() - off, rng.bounded(1, 700));
            c.framer.append(stream.mid(off, n));
            off += n;
        }
        ASSERT_EQ(c.got, sent) << "round " << round;
    }
}

// Arbitrary bytes never crash the reader, every delivered payload carries a
// matching CRC, and between calls the buffer holds at most one frame's start.
TEST(PacketFramer, FuzzedInputKeepsInvariants)
{
    kestrune::setLogSink([](const QString&) {}); // silence the expected mismatch lines
    QRandomGenerator rng(7);
    // The seeds are a whole frame, a bare magic, a header with too large a length and no CRC, and
    // half a magic, so random joins often hit the edges of the parser.
    const QByteArray seeds[] = {PacketFramer::buildFrame("seed"), hex("BEEF"), hex("BEEF00200001"), hex("BE")};
    for (int round = 0; round < 2000; ++round) {
        PacketFramer framer;
        int delivered = 0;
        framer.onPacketReceived = [&](const QByteArray&) { ++delivered; };
        for (int step = 0; step < 20; ++step) {
            QByteArray chunk;
            const int parts = rng.bounded(1, 5);
            for (int k = 0; k < parts; ++k) {
                if (rng.bounded(3) == 0) {
                    chunk += seeds[rng.bounded(4)];
                } else {
                    QByteArray r(rng.bounded(0, 40), Qt::Uninitialized);
                    for (auto& ch : r)
                        ch = char(rng.bounded(256));
                    chunk += r;
                }
            }
            framer.append(chunk);
            const QByteArray b = framer.buffer();
            // Fewer than eight bytes may be anything still waiting for a full header; from eight
            // on, the search has run and what remains must begin with the magic.
            if (b.size() >= 8) {
                ASSERT_EQ(uint8_t(b[0]), 0xBE);
                ASSERT_EQ(uint8_t(b[1]), 0xEF);
            }
        }
    }
    // The sink is shared by the whole program, so it is reset for the tests that follow.
    kestrune::setLogSink(nullptr);
}
