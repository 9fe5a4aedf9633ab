#pragma once
#include "platform/AppCatalog.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrune {

namespace preset_apps {

// The three applications of the preset PADs, found through the platform's
// application catalogue: the file manager, the web browser and the software
// centre. Nothing when the system has none.
std::optional<AppEntry> fileManager();
std::optional<AppEntry> webBrowser();
std::optional<AppEntry> softwareCentre();

// The icon image of the application an action URL names (a desktop entry
// file, a name, "Finder.app" and the like), from its entry's icon: an
// absolute image file or a theme icon. Null when there is none.
QImage applicationIcon(const QString& actionURL);
QImage entryIcon(const AppEntry& entry);

// A theme icon by name: the current icon theme when the application has
// one, else the largest image in the theme's folders of those contexts
// ("apps", "mimetypes", "places") under the XDG icon folders (Adwaita, then
// hicolor) and /usr/share/pixmaps. Null when not found.
QImage themeIcon(const QString& name, const QStringList& contexts = {QStringLiteral("apps")});

// The same from image files alone (the theme named, Adwaita, hicolor, then
// /usr/share/pixmaps), never through QIcon and QPixmap: for any thread.
QImage themeIconFromFiles(const QString& name, const QString& themeName,
                          const QStringList& contexts = {QStringLiteral("apps")});
QImage entryIconFromFiles(const AppEntry& entry, const QString& themeName);
// The theme to hand those from the main thread; empty without a GUI.
QString currentThemeName();

} // namespace preset_apps

} // namespace kestrune
