/*
 * Fills 16 bytes from Qt's global generator and stamps the UUID marker bits.
 */
#include "pickers/CatalogueIds.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <array>

namespace kestrune {

QUuid freshCatalogueId()
{
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), qsizetype(words.size()));
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    // The low four bits stay random: 0xA7 becomes 0x47.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

} // namespace kestrune
