#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrune {

// The largest file the host reads whole into memory.
inline constexpr qint64 maxReadableFileBytes = 64ll * 1024 * 1024;

// The whole content of a regular file (also reached through a symlink) of
// at most maxBytes. Nothing, and why in error, for a missing file, a FIFO,
// a device, a folder or a larger file: a FIFO would block the reader and
// /dev/zero would never end.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes = maxReadableFileBytes,
                                          QString* error = nullptr);

} // namespace kestrune
