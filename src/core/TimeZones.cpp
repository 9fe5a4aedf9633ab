/*
 * Decides whether a text names a time zone and turns it into a QTimeZone, falling back to the
 * system zone. resolveTimeZone settles "Local" and "UTC" itself and passes other texts to
 * timeZoneForId, which builds a zone from the name only after isTimeZoneId agrees. That answer
 * comes from a cache guarded by one mutex and filled through checkId on a miss.
 */
#include "core/TimeZones.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace kestrune {

namespace {

bool hasIdentifierShape(const QString& id)
{
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_+-]*(/[A-Za-z0-9_+-]+)*$"));
    return shape.match(id).hasMatch();
}

QByteArray realPath(const QByteArray& path)
{
    char buf[PATH_MAX];
    if (!::realpath(path.constData(), buf))
        return {};
    return QByteArray(buf);
}

// stat, not open: a FIFO or device under the root must not block us.
bool isRegularFileInside(const QString& id, const QString& root)
{
    const QByteArray realRoot = realPath(QFile::encodeName(root));
    if (realRoot.isEmpty())
        return false;
    const QByteArray target = realPath(QFile::encodeName(root + u'/' + id));
    // The added slash keeps a sibling such as "/usr/share/zoneinfo-old" from passing as inside
    // "/usr/share/zoneinfo".
    if (target.isEmpty() || !target.startsWith(realRoot + '/'))
        return false;
    struct stat st {};
    return ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isListedByQt(const QString& id)
{
    static const QList<QByteArray> listed = QTimeZone::availableTimeZoneIds();
    return listed.contains(id.toUtf8());
}

// The order matters: the shape test keeps ".." and a leading "/" out of the path
// isRegularFileInside builds, and QTimeZone is asked last.
bool checkId(const QString& id, const QString& root)
{
    if (!hasIdentifierShape(id))
        return false;
    if (!isRegularFileInside(id, root) && !isListedByQt(id))
        return false;
    return QTimeZone(id.toUtf8()).isValid();
}

// Clocks ask on every redraw; the answer for a name does not change while we run.
struct Verdicts {
    QMutex mutex;
    QHash<QString, bool> byKey;
};

Verdicts& verdicts()
{
    static Verdicts v;
    return v;
}

} // namespace

QString defaultZoneInfoRoot() { return QStringLiteral("/usr/share/zoneinfo"); }

bool isTimeZoneId(const QString& id, const QString& zoneInfoRoot)
{
    // The root is part of the key, since a name can be valid under one tree and not under another.
    const QString key = zoneInfoRoot + u'\n' + id;
    Verdicts& v = verdicts();
    {
        QMutexLocker lock(&v.mutex);
        const auto it = v.byKey.constFind(key);
        if (it != v.byKey.constEnd())
            return it.value();
    }
    // Checked without the lock, so file access does not hold up other threads; two may check the
    // same name and store it twice.
    const bool ok = checkId(id, zoneInfoRoot);
    QMutexLocker lock(&v.mutex);
    // Bounds the cache: at 1025 entries the next insert empties it first, and dropped names are
    // simply checked again.
    if (v.byKey.size() > 1024)
        v.byKey.clear();
    v.byKey.insert(key, ok);
    return ok;
}

QTimeZone timeZoneForId(const QString& id, const QString& zoneInfoRoot)
{
    if (isTimeZoneId(id, zoneInfoRoot))
        return QTimeZone(id.toUtf8());
    return QTimeZone::systemTimeZone();
}

QTimeZone resolveTimeZone(const std::optional<QString>& timezoneId, const QString& zoneInfoRoot)
{
    if (!timezoneId || *timezoneId == u"Local")
        return QTimeZone::systemTimeZone();
    if (*timezoneId == u"UTC")
        return QTimeZone::utc();
    return timeZoneForId(*timezoneId, zoneInfoRoot);
}

} // namespace kestrune
