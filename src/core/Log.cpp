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
    if (sinkRef())
        sinkRef()(line);
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(logMutex());
    sinkRef() = std::move(sink);
}

} // namespace kestrune
