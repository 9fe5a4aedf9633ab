#pragma once
// Internal to the editor model: the files one operation changes, staged in a
// transaction that lands with "config.json" or not at all.
#include "editor/EditorModel.h"
#include "model/FileTransaction.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace kestrune {

// Paths are relative to the data folder, as PAD records hold them; one that
// would lead outside it is never read, written or removed.
struct EditorModel::FilePlan {
    FilePlan();

    std::optional<QString> resolve(const QString& relative) const;
    // As the operation sees the folder: staged writes are there, staged
    // removals are not.
    bool exists(const QString& relative) const;
    // The file's bytes as the operation sees them, or its bytes on disk.
    std::optional<QByteArray> bytes(const QString& relative) const;
    std::optional<QByteArray> diskBytes(const QString& relative) const;
    // Decoded so that it covers side x side pixels, aspect kept: no larger.
    QImage image(const QString& relative, int side) const;
    // The newest base picture of a PAD, passing over staged removals.
    std::optional<QString> latestBase(const QString& padId) const;

    // A file that exists goes; a path also written keeps the write.
    void remove(const QString& relative);
    bool write(const QString& relative, const QByteArray& bytes, QString* error = nullptr);
    bool copy(const QString& from, const QString& to);
    // The file on disk moves to another name (in one commit with the rest).
    bool move(const QString& from, const QString& to);

    // After the commit: the image cache forgets what changed and keeps what was drawn.
    void updateImageCache() const;
    QStringList touchedKeys() const;

    QString root;
    std::unique_ptr<FileTransaction> files;
    QHash<QString, QByteArray> staged;
    QSet<QString> removed;
    QSet<QString> touched;
    QHash<QString, QImage> rendered;
};

} // namespace kestrune
