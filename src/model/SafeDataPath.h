#pragma once
#include <QString>
#include <optional>

namespace kestrune {

// Where a relative name taken from a file (an icon key, a layout name, an
// iconPath) lands inside root: the absolute path with every existing part
// resolved through its symlinks. Nothing when the name would leave root or
// is unusable: empty, absolute, naming root itself, holding a ".." part or a
// NUL, or passing through a symlink (also a dangling one) that points away.
std::optional<QString> safeDataPath(const QString& root, const QString& relative);

} // namespace kestrune
