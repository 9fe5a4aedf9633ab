/*
 * Decodes in one pass and drops the whole result at the first malformed escape; other bytes, '+'
 * included, are copied unchanged.
 */
#include "core/PercentEncoding.h"

namespace kestrune {

namespace {
int hexValue(char h)
{
    if (h >= '0' && h <= '9')
        return h - '0';
    if (h >= 'a' && h <= 'f')
        return h - 'a' + 10;
    if (h >= 'A' && h <= 'F')
        return h - 'A' + 10;
    return -1;
}
} // namespace

std::optional<QByteArray> percentDecodeStrict(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Both digits must lie inside the input: "%4" has i = 0 and size 2, so it is refused.
        if (i + 2 >= in.size())
            return std::nullopt;
        const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

} // namespace kestrune
