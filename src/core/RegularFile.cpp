/*
 * Checks the file type by path, then again on the open descriptor, and reads until end of file
 * within the size limit. Every failure leaves through refuse(), which fills error if the caller
 * passed one; success leaves error untouched.
 */
#include "core/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {

namespace {

std::optional<QByteArray> refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// Call this straight after the failing call, before anything else can change errno.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("the file is larger than %1 MB").arg(maxBytes / (1024 * 1024));
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // Checked before opening: opening some devices already has effects.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return refuse(error, systemError());
    if (!S_ISREG(st.st_mode))
        return refuse(error, QStringLiteral("not a regular file"));
    // Non-blocking, so that a FIFO swapped in after the check cannot hang the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(error, systemError());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    // The path may by now lead to another file, so type and size are taken from the one actually
    // opened.
    if (::fstat(fd, &st) != 0)
        return refuse(error, systemError());
    if (!S_ISREG(st.st_mode))
        return refuse(error, QStringLiteral("not a regular file"));
    if (st.st_size > maxBytes)
        return refuse(error, tooLarge(maxBytes));

    // The file may grow while it is read: never take more than the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qint64 got = 0;
    for (;;) {
        // A full buffer does not prove end of file, so it grows by up to 64 KiB until read()
        // returns 0. The extra byte past maxBytes reveals an oversized file: with a limit of 100
        // and 100 bytes read, the buffer grows to 101, and a 101st byte causes the refusal.
        if (got == bytes.size()) {
            if (got > maxBytes)
                return refuse(error, tooLarge(maxBytes));
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, got + 64 * 1024)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refuse(error, systemError());
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return refuse(error, tooLarge(maxBytes));
    bytes.resize(qsizetype(got));
    return bytes;
}

} // namespace kestrune
