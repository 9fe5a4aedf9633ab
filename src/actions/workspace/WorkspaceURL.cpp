/*
 * Turns workspace addresses into an action and a layout file, and builds the restore address for a
 * name. workspaceActionOf looks at the path, plus the preset item when the path is empty, while
 * resolveLayout looks at the query items and then the text. The two are independent, so
 * resolveLayout gives a layout even for an address whose action is Unknown. Names from the query
 * pass isUsableLayoutName before they become part of a path.
 */
#include "actions/workspace/WorkspaceURL.h"

#include "core/DataFolder.h"
#include "model/UrlQuery.h"

#include <QUrl>

namespace kestrune {

namespace {
const QString scheme = QStringLiteral("sys://workspace");
const QString filePrefix = QStringLiteral("workspace_layout_");
const QString fileSuffix = QStringLiteral(".json");
constexpr qsizetype maxFileNameBytes = 255; // NAME_MAX of Linux file systems

// Empty or absent values fall through to the next rule; a present value is
// final, usable or not.
enum class Pick { Missing, Usable, Unusable };
// Fills out for an unusable value too, so resolveLayout can still report the name it refused.
Pick pick(const QList<UrlQueryItem>& items, const QString& key, QString* out)
{
    auto value = firstQueryValue(items, key);
    if (!value || value->isEmpty())
        return Pick::Missing;
    *out = *value;
    return isUsableLayoutName(*value) ? Pick::Usable : Pick::Unusable;
}
} // namespace

WorkspaceAction workspaceActionOf(const QString& url)
{
    const QString u = url.trimmed();
    if (!u.startsWith(scheme))
        return WorkspaceAction::Unknown;
    QString rest = u.mid(scheme.size());
    // The path ends at the first '?' or '#', so a word in the query or fragment cannot choose the
    // action.
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    const QString path = rest.left(end);
    if (!path.isEmpty() && !path.startsWith(u'/'))
        return WorkspaceAction::Unknown; // "sys://workspacefoo"
    QString action = path;
    while (action.startsWith(u'/'))
        action.remove(0, 1);
    while (action.endsWith(u'/'))
        action.chop(1);
    if (action == u"save")
        return WorkspaceAction::Save;
    if (action == u"restore" || action == u"recall" || action == u"preset")
        return WorkspaceAction::Restore;
    // Only the presence of the item counts here, not whether its value is a usable name.
    if (action.isEmpty()) {
        auto items = urlQueryItems(u);
        if (items && firstQueryValue(*items, QStringLiteral("preset")))
            return WorkspaceAction::Restore;
    }
    return WorkspaceAction::Unknown;
}

bool isUsableLayoutName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u".." || !QStringView(name).isValidUtf16())
        return false;
    for (QChar c : name)
        if (c == u'/' || c.category() == QChar::Other_Control)
            return false;
    // Measured in UTF-8 bytes, not characters. The prefix and suffix take 22 bytes, which leaves
    // 233 for the name, or 77 characters of three bytes each.
    return (filePrefix + name + fileSuffix).toUtf8().size() <= maxFileNameBytes;
}

WorkspaceLayoutRef resolveLayout(const QString& url)
{
    const QString u = url.trimmed();
    auto file = [](const QString& name) {
        return WorkspaceLayoutRef {name, storageRootPath() + u'/' + filePrefix + name + fileSuffix};
    };
    if (auto items = urlQueryItems(u)) {
        // The order is the precedence: preset wins over id. With "?preset=&id=btn_12" the empty
        // preset is skipped and btn_12 is used, but an unusable preset ends the search without a
        // path.
        for (const char* key : {"preset", "id"}) {
            QString value;
            switch (pick(*items, QString::fromLatin1(key), &value)) {
            case Pick::Usable:
                return file(value);
            case Pick::Unusable:
                return {value, std::nullopt};
            case Pick::Missing:
                break;
            }
        }
    }
    // Reached only when neither item has a value; the word may stand anywhere in the address.
    if (u.contains(QStringLiteral("rehearsal")))
        return file(QStringLiteral("rehearsal"));
    return {QStringLiteral("workspace_layout"), storageRootPath() + QStringLiteral("/workspace_layout.json")};
}

std::optional<QString> layoutFilePath(const QString& url) { return resolveLayout(url).path; }

QString workspaceRestoreURL(const QString& name)
{
    return QStringLiteral("sys://workspace/restore?preset=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace kestrune
