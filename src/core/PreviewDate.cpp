/*
 * Holds the date in a function-local static, so concurrent first calls wait for one initialisation
 * and share its value.
 */
#include "core/PreviewDate.h"

#include <QTimeZone>

namespace kestrune {

QDateTime previewReferenceDate()
{
    static const QDateTime date = [] {
        const QDateTime moment = QDateTime::currentDateTime();
        const QDateTime at941(moment.date(), QTime(9, 41, 0), QTimeZone::systemTimeZone());
        return at941.isValid() ? at941 : moment;
    }();
    return date;
}

} // namespace kestrune
