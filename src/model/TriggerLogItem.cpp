/*
 * Builds trigger-history rows, joining the caller's texts and time with a new random UUID.
 */
#include "model/TriggerLogItem.h"

namespace kestrune {

TriggerLogItem TriggerLogItem::make(const QString& buttonId, const QString& target,
                                    const QString& status, const QDateTime& timestamp)
{
    return TriggerLogItem{QUuid::createUuid(), timestamp, buttonId, target, status};
}

} // namespace kestrune
