/*
 * Finds a picture for a local target in three steps. planLocalIcon resolves the target to an
 * existing path and gathers what the decoding needs; decodeLocalIcon reads the image or icon files
 * from that plan alone, so it can run on a worker; withGenericIcon fills a picture still missing,
 * on the GUI thread. The helpers hasUrlScheme and installedApplicationPath also help the search
 * tell web addresses from local targets.
 */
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
constexpr int localImageSide = 1024;

const QStringList& imageExtensions()
{
    static const QStringList list = {"png", "jpg", "jpeg", "heic", "tiff", "bmp", "gif", "webp"};
    return list;
}

// At most 256 points on its longer side, as the desktop hands icons out.
QImage atIconSize(QImage image)
{
    // Smaller images are not enlarged. One of 512 by 384 becomes 256 by 192.
    if (image.isNull() || (image.width() <= iconSide && image.height() <= iconSide))
        return image;
    return image.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isApplicationPath(const QString& path)
{
    // A bundle is a folder, so its path may end in a slash.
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
    // The dot is left out of the allowed characters, so "example.com:8080" has no scheme here and
    // can still become a web address, while "mailto:" and "sys:" match.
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

// Its entry's icon for an application, else the icon of its type, at
// most 256 points; null where only the generic file or folder icon is left.
static QImage fileIconImage(const LocalIconPlan& plan, const QString& themeName)
{
    // An application whose entry yields no icon falls through to the icons of its file type.
    if (plan.entry) {
        const QImage icon = preset_apps::entryIconFromFiles(*plan.entry, themeName);
        if (!icon.isNull())
            return atIconSize(icon);
    }
    static const QStringList contexts = {"mimetypes", "places", "devices", "apps"};
    // Tried in the plan's order, so the exact type's icon wins over the generic one.
    for (const QString& name : plan.typeIconNames) {
        const QImage icon = preset_apps::themeIconFromFiles(name, themeName, contexts);
        if (!icon.isNull())
            return atIconSize(icon);
    }
    return {};
}

void withGenericIcon(LocalIcon& icon)
{
    // A picture already decoded is kept; only a null one is replaced, with path and source
    // unchanged.
    if (!icon.candidate.image.isNull())
        return;
    const QIcon generic = QFileIconProvider().icon(QFileInfo(icon.path));
    icon.candidate = candidateFor(icon.path, icon.candidate.source,
                                  atIconSize(generic.pixmap(QSize(iconSide, iconSide)).toImage()));
}

std::optional<LocalIconPlan> planLocalIcon(const QString& target)
{
    QString path = target;
    if (!path.startsWith(u'/')) {
        // "Notes.app" becomes the path of its entry. A name the catalogue does not know stays as
        // it is and has to pass the existence test below.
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
    LocalIconPlan plan;
    plan.path = path;
    // Judged by the suffix alone, in any letter case: "photo.PNG" counts. Whether it really is an
    // image shows only when decodeLocalIcon reads it.
    plan.image = imageExtensions().contains(info.suffix().toLower());
    if (path.endsWith(u".desktop"))
        plan.entry = AppCatalog::shared().resolve(path);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // For a PNG file these are "image-png" and then "image-x-generic".
    plan.typeIconNames = {type.iconName(), type.genericIconName()};
    return plan;
}

LocalIcon decodeLocalIcon(const LocalIconPlan& plan, const QString& themeName)
{
    const QString& path = plan.path;
    if (plan.image) {
        // Enough pixels for the crops of a 256-point icon at ratio 2, and no
        // more: a suggestion of gigapixels is held while the drawer is open.
        const QImage image = ImageProcessingUtilities::decodeImageFile(path, QSize(localImageSide, localImageSide));
        // A file with an image suffix that cannot be decoded is not an error: it gets its type's
        // icon below and is reported as an app icon.
        if (!image.isNull())
            return LocalIcon {path, candidateFor(path, QStringLiteral("Local Image"), image), ImageSourceType::localFile};
    }
    // The image may still be null here; the caller passes the result to withGenericIcon before
    // showing it.
    return LocalIcon {path, candidateFor(path, QStringLiteral("App Icon"), fileIconImage(plan, themeName)),
                      ImageSourceType::appIcon};
}

} // namespace kestrune
