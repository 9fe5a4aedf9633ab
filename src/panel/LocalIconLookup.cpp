#include "panel/LocalIconLookup.h"

#include "icons/ImageProcessingUtilities.h"
#include "model/PresetApps.h"
#include "platform/AppCatalog.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace kestrune {

namespace {

constexpr int iconSide = 256;

const QStringList& imageExtensions()
{
    static const QStringList list = {"png", "jpg", "jpeg", "heic", "tiff", "bmp", "gif", "webp"};
    return list;
}

// At most 256 points on its longer side, as the desktop hands icons out.
QImage atIconSize(QImage image)
{
    if (image.isNull() || (image.width() <= iconSide && image.height() <= iconSide))
        return image;
    return image.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isApplicationPath(const QString& path)
{
    return path.endsWith(u".app", Qt::CaseInsensitive) || path.endsWith(u".app/", Qt::CaseInsensitive)
        || path.endsWith(u".desktop");
}

IconCandidate candidateFor(const QString& path, const QString& source, const QImage& image)
{
    IconCandidate c;
    c.url = IconAddress::absolute(QUrl::fromLocalFile(path));
    c.source = source;
    c.image = image;
    const QSizeF size = ImageProcessingUtilities::sizeInPoints(image);
    c.width = qint64(size.width());
    c.height = qint64(size.height());
    return c;
}

} // namespace

bool hasUrlScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+\\-]*:"));
    return scheme.match(text).hasMatch();
}

QString installedApplicationPath(const QString& text)
{
    if (text.isEmpty() || hasUrlScheme(text))
        return {};
    const auto entry = AppCatalog::shared().resolve(text);
    return entry ? entry->path : QString();
}

QImage fileIconImage(const QString& path)
{
    if (path.endsWith(u".desktop"))
        if (const auto entry = AppCatalog::shared().resolve(path)) {
            const QImage icon = preset_apps::entryIcon(*entry);
            if (!icon.isNull())
                return atIconSize(icon);
        }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    static const QStringList contexts = {"mimetypes", "places", "devices", "apps"};
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        const QImage icon = preset_apps::themeIcon(name, contexts);
        if (!icon.isNull())
            return atIconSize(icon);
    }
    const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    return atIconSize(icon.pixmap(QSize(iconSide, iconSide)).toImage());
}

std::optional<LocalIcon> lookUpLocalIcon(const QString& target)
{
    QString path = target;
    if (!path.startsWith(u'/')) {
        const QString app = installedApplicationPath(path);
        if (!app.isEmpty())
            path = app;
    }
    // A copy of an application resolves to the entry the system would start.
    if (path.startsWith(u'/') && isApplicationPath(path)) {
        const QString app = installedApplicationPath(path);
        if (!app.isEmpty())
            path = app;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;

    if (imageExtensions().contains(info.suffix().toLower())) {
        const QImage image = ImageProcessingUtilities::decodeImageFile(path);
        if (!image.isNull())
            return LocalIcon {path, candidateFor(path, QStringLiteral("Local Image"), image), ImageSourceType::localFile};
    }
    return LocalIcon {path, candidateFor(path, QStringLiteral("App Icon"), fileIconImage(path)), ImageSourceType::appIcon};
}

} // namespace kestrune
