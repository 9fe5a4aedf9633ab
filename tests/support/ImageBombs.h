#pragma once
// Image bombs made without ever holding their pixels: small files that
// decode to huge images.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace kestrune::test {

// A PNG of w x h pixels of one colour, deflated by Python's zlib: a bomb of
// a few hundred kilobytes that never sits in this process at full size.
inline QByteArray solidPng(int w, int h)
{
    QProcess python;
    python.start("python3", {"-c", QStringLiteral(R"(
import struct, sys, zlib
w, h = %1, %2
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
c = zlib.compressobj(9)
row = b'\0' + b'\x20\x90\xff' * w
data = b''.join(c.compress(row) for _ in range(h)) + c.flush()
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                        + chunk(b'IDAT', data) + chunk(b'IEND', b''))
)").arg(w).arg(h)});
    python.waitForFinished(60000);
    return python.readAllStandardOutput();
}

// An ICO whose frames are the given PNGs (its directory says 256 x 256 of
// each, whatever they hold).
inline QByteArray icoOf(const QList<QByteArray>& pngs)
{
    QByteArray ico(6 + 16 * pngs.size(), '\0');
    auto put = [&](qsizetype at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            ico[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put(2, 1, 2);
    put(4, quint32(pngs.size()), 2);
    quint32 offset = quint32(ico.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        put(6 + 16 * i + 4, 1, 2);
        put(6 + 16 * i + 6, 32, 2);
        put(6 + 16 * i + 8, quint32(pngs[i].size()), 4);
        put(6 + 16 * i + 12, offset, 4);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        ico += png;
    return ico;
}

inline QByteArray icoOfPngs(const QByteArray& png, int frames) { return icoOf(QList<QByteArray>(frames, png)); }

} // namespace kestrune::test
