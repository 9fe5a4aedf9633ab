#pragma once
#include "platform/AppCatalog.h"

#include <QImage>
#include <QString>
#include <optional>

namespace kestrune {

// The three applications of the preset PADs, found through the platform's
// application catalogue: the file manager, the web browser and the software
// centre. `path` is the desktop entry's file, or the fixed fallback path
// (which the catalogue still resolves by name) when the system has none.
struct PresetApp {
    QString path;
    std::optional<AppEntry> entry;
};

namespace preset_apps {

PresetApp fileManager();
PresetApp webBrowser();
PresetApp softwareCentre();

// The icon image of the application an action URL names (a desktop entry
// file, a name, "Finder.app" and the like), from its entry's icon: an
// absolute image file or a theme icon. Null when there is none.
QImage applicationIcon(const QString& actionURL);
QImage entryIcon(const AppEntry& entry);

// A theme icon by name: the current icon theme when the application has
// one, else the largest image under the XDG icon folders (hicolor) and
// /usr/share/pixmaps. Null when not found.
QImage themeIcon(const QString& name);

// The same from image files alone (the theme named, hicolor, then
// /usr/share/pixmaps), never through QIcon and QPixmap: for any thread.
QImage themeIconFromFiles(const QString& name, const QString& themeName);
QImage entryIconFromFiles(const AppEntry& entry, const QString& themeName);

} // namespace preset_apps

} // namespace kestrune
