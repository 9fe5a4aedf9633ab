/*
 * Turns hexadecimal colour text into a QColor by packing its digits into one 32-bit number and
 * then slicing that number into channel bytes.
 */
#include "model/HexColor.h"

namespace kestrune {

std::optional<QColor> colorFromHex(const QString& text)
{
    QString s = text.trimmed();
    s.remove(u'#');
    if (s.size() != 6 && s.size() != 8)
        return std::nullopt;
    uint32_t v = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return std::nullopt;
        v = (v << 4) | uint32_t(d);
    }
    // Eight digits fill all 32 bits, red on top and alpha lowest: "FF800040" gives 255, 128, 0 and
    // alpha 64.
    if (s.size() == 8)
        return QColor::fromRgb(int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return QColor::fromRgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
}

} // namespace kestrune
