#include "model/FileTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrune {

namespace {

bool renamePath(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("Could not move %1: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool presentOnDisk(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

FileTransaction::FileTransaction(const QString& root) : root_(root) {}

FileTransaction::~FileTransaction()
{
    if (committed_)
        rollback();
    dropWorkFolder();
}

bool FileTransaction::ensureWorkFolder(QString* error)
{
    if (!work_.isEmpty())
        return true;
    const QString name = QStringLiteral(".import-%1-%2")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString path = root_ + u'/' + name;
    if (!QDir().mkpath(path + QStringLiteral("/new")) || !QDir().mkpath(path + QStringLiteral("/old"))) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1").arg(path);
        QDir(path).removeRecursively();
        return false;
    }
    work_ = path;
    return true;
}

QString FileTransaction::nextAsidePath()
{
    return work_ + QStringLiteral("/old/") + QString::number(counter_++);
}

bool FileTransaction::stage(const QString& destination, const QByteArray& bytes, QString* error)
{
    if (!ensureWorkFolder(error))
        return false;
    const QString staged = work_ + QStringLiteral("/new/") + QString::number(counter_++);
    QFile file(staged);
    // Durable before a rename can make it visible.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fdatasync(file.handle()) != 0) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(destination, file.errorString());
        file.close();
        QFile::remove(staged);
        return false;
    }
    file.close();
    for (auto& w : writes_)
        if (w.destination == destination) {
            QFile::remove(w.staged);
            w.staged = staged;
            return true;
        }
    writes_.push_back({destination, staged, {}, false});
    return true;
}

void FileTransaction::removeOnCommit(const QString& path)
{
    removals_.push_back({path, {}, false});
}

bool FileTransaction::commit(QString* error)
{
    if (!writes_.empty() || !removals_.empty())
        if (!ensureWorkFolder(error))
            return false;
    for (auto& r : removals_) {
        if (!presentOnDisk(r.path))
            continue;
        r.aside = nextAsidePath();
        if (!renamePath(r.path, r.aside, error)) {
            r.aside.clear();
            undo();
            return false;
        }
        r.moved = true;
    }
    for (auto& w : writes_) {
        const QString folder = QFileInfo(w.destination).absolutePath();
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Could not create the folder %1").arg(folder);
            undo();
            return false;
        }
        if (presentOnDisk(w.destination)) {
            w.aside = nextAsidePath();
            if (!renamePath(w.destination, w.aside, error)) {
                w.aside.clear();
                undo();
                return false;
            }
        }
        if (!renamePath(w.staged, w.destination, error)) {
            undo();
            return false;
        }
        w.placed = true;
    }
    committed_ = true;
    return true;
}

void FileTransaction::undo()
{
    for (auto it = writes_.rbegin(); it != writes_.rend(); ++it) {
        if (it->placed)
            QFile::remove(it->destination);
        it->placed = false;
        if (!it->aside.isEmpty())
            renamePath(it->aside, it->destination, nullptr);
        it->aside.clear();
    }
    for (auto it = removals_.rbegin(); it != removals_.rend(); ++it) {
        if (it->moved)
            renamePath(it->aside, it->path, nullptr);
        it->moved = false;
        it->aside.clear();
    }
}

void FileTransaction::rollback()
{
    if (!committed_)
        return;
    undo();
    committed_ = false;
    dropWorkFolder();
}

void FileTransaction::finish()
{
    committed_ = false;
    writes_.clear();
    removals_.clear();
    dropWorkFolder();
}

void FileTransaction::dropWorkFolder()
{
    if (!work_.isEmpty())
        QDir(work_).removeRecursively();
    work_.clear();
}

} // namespace kestrune
