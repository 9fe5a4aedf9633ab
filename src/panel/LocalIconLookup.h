#pragma once
#include "icons/IconCandidate.h"
#include "icons/ImageSourceType.h"

#include <QImage>
#include <QString>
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

// A target without a scheme that is not a path goes to the installed
// applications first (a bundle identifier, a name, "Name.app"); a path
// ending in ".app" or ".desktop" to the entry the system would start.
// Nothing when nothing exists at the resolved path.
std::optional<LocalIcon> lookUpLocalIcon(const QString& target);

// The installed application a text names (a desktop entry file), or empty.
QString installedApplicationPath(const QString& text);

// The icon the desktop shows for a file or folder, about 256 points: its
// desktop entry's icon for an application, else the icon of its type in
// the icon theme, else the generic file or folder icon.
QImage fileIconImage(const QString& path);

// Whether a text starts with a URL scheme ("sys:", "mailto:"): letters,
// digits, "+", "-" and "." after a first letter, no dot among them.
bool hasUrlScheme(const QString& text);

} // namespace kestrune
