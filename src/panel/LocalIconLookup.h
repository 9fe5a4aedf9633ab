#pragma once
#include "icons/IconCandidate.h"
#include "icons/ImageSourceType.h"
#include "platform/AppCatalog.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrune {

// What a local target shows as its icon: the resolved path, the one
// suggestion ("Local Image" for an image file that loads, else "App Icon")
// and where it came from.
struct LocalIcon {
    QString path;
    IconCandidate candidate;
    ImageSourceType sourceType = ImageSourceType::appIcon;
};

// Where a local target's icon is to come from, found without reading an
// image: a target without a scheme that is not a path goes to the
// installed applications first (a bundle identifier, a name, "Name.app");
// a path ending in ".app" or ".desktop" to the entry the system would
// start. Nothing when nothing exists at the resolved path. Main thread.
struct LocalIconPlan {
    QString path;
    bool image = false; // named like a picture: tried as one first
    std::optional<AppEntry> entry; // a desktop entry's own icon comes first
    QStringList typeIconNames; // then the icons of its type in the theme
};
std::optional<LocalIconPlan> planLocalIcon(const QString& target);

// Reads and decodes the icon of a plan, the theme's from the files of the
// theme named (QIcon::themeName() of the main thread); any thread. Where
// only the platform's generic icon would do, the image stays null.
LocalIcon decodeLocalIcon(const LocalIconPlan& plan, const QString& themeName);
// The platform's icon for the file or folder where the image is missing.
// Main thread.
void withGenericIcon(LocalIcon& icon);

// The installed application a text names (a desktop entry file), or empty.
QString installedApplicationPath(const QString& text);

// Whether a text starts with a URL scheme ("sys:", "mailto:"): letters,
// digits, "+", "-" and "." after a first letter, no dot among them.
bool hasUrlScheme(const QString& text);

} // namespace kestrune
