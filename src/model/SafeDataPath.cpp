/*
 * Joins a relative path to root and returns the absolute result, or nothing when it would leave
 * root. The text is checked first, then each part is followed on disk so that symbolic links are
 * resolved as they appear. The target itself need not exist.
 */
#include "model/SafeDataPath.h"

#include <QFileInfo>
#include <QStringList>

namespace kestrune {

std::optional<QString> safeDataPath(const QString& root, const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        // Refused even where it would stay inside, as in "a/../b".
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;

    // Empty when root does not exist, so root must be created first.
    const QString base = QFileInfo(root).canonicalFilePath();
    if (base.isEmpty())
        return std::nullopt;
    // The added slash keeps "/data2" from counting as inside "/data".
    auto inside = [&](const QString& path) { return path == base || path.startsWith(base + u'/'); };

    QString current = base;
    bool existing = true; // once a part is missing, nothing below it can exist
    for (const QString& part : parts) {
        const QString next = current + u'/' + part;
        if (existing) {
            const QFileInfo info(next);
            // exists() follows links and is false for a dangling one, so isSymLink is needed to
            // catch it.
            if (info.isSymLink() || info.exists()) {
                const QString resolved = info.canonicalFilePath();
                if (resolved.isEmpty() || !inside(resolved))
                    return std::nullopt; // dangling or pointing away
                current = resolved;
                continue;
            }
            existing = false;
        }
        current = next;
    }
    // A link inside root may resolve to root itself, which is not a path below it.
    if (current == base)
        return std::nullopt;
    return current;
}

} // namespace kestrune
