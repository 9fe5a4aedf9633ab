#pragma once
#include "model/UrlQuery.h"

#include <QString>

namespace kestrune {

// Whether an action URL text is a well-formed URL: printable ASCII of the
// URL character set only, every "%" followed by two hex digits, at most one
// "#". Blanks, quotes, angle brackets, braces, "|", "\", "^", "`" and
// non-ASCII text must arrive percent-encoded.
bool isWellFormedActionUrl(QStringView url);

} // namespace kestrune
