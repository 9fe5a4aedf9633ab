#pragma once
#include <QString>
#include <functional>

namespace kestrune {

// Console lines are written whole, exactly as given: the caller puts the
// emoji mark and the bracketed tag in the text ("✅ [TinyHTTPServer] ...").
void logLine(const QString& line);

// Tests observe the console through a sink; null restores stderr only.
using LogSink = std::function<void(const QString&)>;
void setLogSink(LogSink sink);

} // namespace kestrune
