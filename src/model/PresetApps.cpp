/*
 * Finds the applications for the preset PADs and loads icons for catalogue entries and icon names.
 * applicationIcon resolves a URL to an entry, entryIcon picks between an absolute file and a theme
 * name, and themeIcon asks QIcon before it falls back to themeIconFromFiles. The FromFiles
 * variants skip QIcon and QPixmap, so a worker thread can use them with a theme name fetched
 * earlier by currentThemeName on the main thread. Lookups that find nothing return a null image or
 * an empty optional.
 */
#include "model/PresetApps.h"

#include "icons/ImageProcessingUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>

namespace kestrune::preset_apps {

namespace {

// Software centres by desktop file id, most common first.
const char* const kSoftwareCentreIds[] = {
    "org.gnome.Software.desktop", "org.kde.discover.desktop", "plasma-discover.desktop",
    "io.elementary.appcenter.desktop", "snap-store_snap-store.desktop", "snap-store_ubuntu-software.desktop",
    "mintinstall.desktop", "pamac-manager.desktop", "org.opensuse.yast.Packager.desktop",
};

// The order matters: the user's folders come before the system ones, and largestThemeFile keeps
// the earlier folder when sizes are equal. Unset or empty XDG variables get the defaults of the
// XDG base directory specification.
QStringList iconBaseDirs()
{
    QStringList dirs;
    dirs << QDir::homePath() + QStringLiteral("/.icons");
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << dataHome + QStringLiteral("/icons");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& d : dataDirs.split(u':', Qt::SkipEmptyParts))
        dirs << d + QStringLiteral("/icons");
    return dirs;
}

// The size a theme folder holds ("48x48", "48x48@2", "scalable"); scalable counts as largest.
int folderSize(const QString& name)
{
    if (name == u"scalable")
        return 100000;
    // "48x48@2" is cut to "48x48" and read as 48, so the scale does not count. A name that does
    // not start with a number, such as "symbolic", gives -1.
    const QString head = name.section(u'@', 0, 0);
    bool ok = false;
    const int n = head.section(u'x', 0, 0).toInt(&ok);
    return ok ? n : -1;
}

// Expects a layout of theme, size, context and file name. It looks through all base folders before
// answering, so a larger image in a system folder beats a smaller one in the home folder.
QString largestThemeFile(const QString& theme, const QString& name, const QStringList& contexts)
{
    QString best;
    int bestSize = -1;
    for (const QString& base : iconBaseDirs()) {
        const QDir themeDir(base + u'/' + theme);
        if (!themeDir.exists())
            continue;
        for (const QString& sizeDir : themeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int size = folderSize(sizeDir);
            // bestSize starts at -1, so this also skips folders whose name gives no size. Folders
            // that cannot improve the result are passed over without touching their files.
            if (size <= bestSize)
                continue;
            for (const QString& context : contexts) {
                for (const char* ext : {".png", ".svg"}) {
                    const QString file = themeDir.filePath(sizeDir + u'/' + context + u'/' + name + QLatin1String(ext));
                    if (QFileInfo(file).isFile()) {
                        best = file;
                        bestSize = size;
                        // Leaves only the loop over extensions, which makes .png win over .svg in
                        // the same folder.
                        break;
                    }
                }
                // size was larger than bestSize on entry, so equality means that this folder has
                // just supplied the file; earlier contexts win over later ones.
                if (bestSize == size)
                    break;
            }
        }
    }
    return best;
}

// An application's icon is shown at 256 points: at most twice that is
// decoded, whatever the file declares.
const QSize appIconBox(512, 512);

// QIcon themes and pixmaps need a QGuiApplication; a plain QCoreApplication, or none at all, gives
// false and leads to the file search.
bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QString currentThemeName() { return hasGuiApplication() ? QIcon::themeName() : QString(); }

std::optional<AppEntry> fileManager() { return AppCatalog::shared().fileManager(); }

std::optional<AppEntry> webBrowser() { return AppCatalog::shared().webBrowser(); }

std::optional<AppEntry> softwareCentre()
{
    const QList<AppEntry> apps = AppCatalog::shared().installed();
    // The ids form the outer loop, so their order decides when several centres are installed, not
    // the order of the catalogue.
    for (const char* id : kSoftwareCentreIds)
        for (const AppEntry& e : apps)
            if (e.id == QLatin1String(id))
                return e;
    // Only when no known id is installed does the first entry in the "PackageManager" category
    // count.
    for (const AppEntry& e : apps)
        if (e.categories.contains(QStringLiteral("PackageManager")))
            return e;
    return std::nullopt;
}

QImage themeIcon(const QString& name, const QStringList& contexts)
{
    // The name becomes part of a file path, so one with a slash is refused; entryIcon deals with
    // absolute paths before it gets here.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    const QString theme = hasGuiApplication() ? QIcon::themeName() : QString();
    if (!theme.isEmpty()) {
        // contexts plays no part in this lookup, only in the file search below.
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            const QImage image = icon.pixmap(QSize(256, 256)).toImage();
            if (!image.isNull())
                return image;
        }
    }
    return themeIconFromFiles(name, theme, contexts);
}

QImage themeIconFromFiles(const QString& name, const QString& themeName, const QStringList& contexts)
{
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    // Without a desktop the platform names no theme, or only hicolor, which
    // has no icons for file types and folders.
    QStringList themes;
    if (!themeName.isEmpty())
        themes << themeName;
    themes << QStringLiteral("Adwaita") << QStringLiteral("hicolor");
    // Keeps a theme that is already Adwaita or hicolor from being searched twice.
    themes.removeDuplicates();
    for (const QString& theme : themes) {
        const QString file = largestThemeFile(theme, name, contexts);
        if (!file.isEmpty()) {
            const QImage image = ImageProcessingUtilities::decodeImageFile(file, appIconBox);
            // A file that cannot be decoded does not end the search; the next theme is tried,
            // though not a smaller image of the same theme.
            if (!image.isNull())
                return image;
        }
    }
    // The pixmaps folder is flat, without themes, sizes or contexts, so it is the last resort.
    for (const char* ext : {".png", ".svg", ".xpm"}) {
        const QString file = QStringLiteral("/usr/share/pixmaps/") + name + QLatin1String(ext);
        if (QFileInfo(file).isFile()) {
            const QImage image = ImageProcessingUtilities::decodeImageFile(file, appIconBox);
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

QImage entryIcon(const AppEntry& entry)
{
    if (entry.icon.startsWith(u'/'))
        return ImageProcessingUtilities::decodeImageFile(entry.icon, appIconBox);
    return themeIcon(entry.icon);
}

QImage entryIconFromFiles(const AppEntry& entry, const QString& themeName)
{
    if (entry.icon.startsWith(u'/'))
        return ImageProcessingUtilities::decodeImageFile(entry.icon, appIconBox);
    return themeIconFromFiles(entry.icon, themeName);
}

QImage applicationIcon(const QString& actionURL)
{
    if (actionURL.trimmed().isEmpty())
        return {};
    // An unresolved URL gives a null image, the same result as an entry whose icon cannot be
    // loaded.
    const auto entry = AppCatalog::shared().resolve(actionURL);
    return entry ? entryIcon(*entry) : QImage();
}

} // namespace kestrune::preset_apps
