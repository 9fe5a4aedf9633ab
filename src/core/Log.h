#pragma once
#include <QString>
#include <functional>

namespace kestrune {

// Console lines are written whole, exactly as given: the caller puts the
// emoji mark and the bracketed tag in the text ("✅ [TinyHTTPServer] ...").
void logLine(const QString& line);

// A peer's own text in a log line: one line with no control characters
// (each becomes a space), cut short when a limit is given.
QString loggable(const QString& text, qsizetype limit = -1);

// Tests observe the console through a sink; null restores stderr only.
using LogSink = std::function<void(const QString&)>;
void setLogSink(LogSink sink);

} // namespace kestrune
