#pragma once
#include <QDateTime>
#include <QString>
#include <QUuid>

namespace kestrune {

// One row of the trigger history; rows are told apart by id only (no equality).
struct TriggerLogItem {
    QUuid id;
    QDateTime timestamp;
    QString buttonId; // display text "B<bank>-P<pad>: <label>", not the PAD identifier
    QString target;
    QString status;

    // A new row with a fresh random id, made now unless a time is given.
    static TriggerLogItem make(const QString& buttonId, const QString& target,
                               const QString& status,
                               const QDateTime& timestamp = QDateTime::currentDateTime());

    bool operator==(const TriggerLogItem&) const = delete;
};

} // namespace kestrune
