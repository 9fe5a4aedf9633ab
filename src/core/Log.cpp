/*
 * Sends each log line to stderr and to an optional sink, both under one mutex, so lines from
 * different threads never mix and the sink cannot be replaced while it runs.
 */
#include "core/Log.h"

#include <cstdio>
#include <mutex>

namespace kestrune {

namespace {
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}
LogSink& sinkRef()
{
    static LogSink s;
    return s;
}
} // namespace

void logLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::lock_guard lock(logMutex());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    // The mutex is still held here and is not recursive, so a sink must not call logLine or
    // setLogSink.
    if (sinkRef())
        sinkRef()(line);
}

QString loggable(const QString& text, qsizetype limit)
{
    const bool cut = limit >= 0 && text.size() > limit;
    QString out = cut ? text.left(limit) : text;
    // A cut inside a surrogate pair would leave half a character, so that half goes too.
    if (cut && !out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    for (QChar& c : out) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    if (cut)
        out += QString("… (%1 characters)").arg(text.size());
    return out;
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(logMutex());
    sinkRef() = std::move(sink);
}

} // namespace kestrune
