#pragma once
#include <QDateTime>

namespace kestrune {

// The moment every widget preview shows: today at 09:41:00 local time (the
// current time when that moment does not exist), fixed at the first call
// for the life of the process, across midnight too. Any thread.
QDateTime previewReferenceDate();

} // namespace kestrune
