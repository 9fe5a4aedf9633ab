#include "model/FileTransaction.h"

#include "core/Log.h"
#include "core/RegularFile.h"
#include "model/JsonCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace kestrune {

namespace {

using json::ordered_json;

const QString journalName = QStringLiteral("journal.json");
// Written after the last move: its presence alone says the transaction happened.
const QString markName = QStringLiteral("committed");

std::function<void(const char*)>& stepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool renamePath(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("Could not move %1: %2").arg(from, systemError());
    return false;
}

bool presentOnDisk(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Makes the renames inside a folder durable.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeDurably(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString temporary = path + QStringLiteral(".tmp");
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fdatasync(fd) == 0;
    if (!ok && error)
        *error = QStringLiteral("Could not write %1: %2").arg(path, systemError());
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        QFile::remove(temporary);
        return false;
    }
    if (!renamePath(temporary, path, error))
        return false;
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

// One file of a commit: a write has staged set, and aside when it replaces a
// file; a removal has aside alone. Both are names inside the work folder.
struct Move {
    QString path;
    QString staged;
    QString aside;
};

// A file's identity for matching removals against writes: its folder
// resolved through symlinks, so two spellings of one file meet.
QString identity(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

QByteArray journalBytes(const std::vector<Move>& moves)
{
    ordered_json list = ordered_json::array();
    for (const Move& m : moves) {
        ordered_json o = ordered_json::object();
        o["path"] = json::toJson(m.path);
        if (!m.staged.isEmpty())
            o["staged"] = json::toJson(m.staged);
        if (!m.aside.isEmpty())
            o["aside"] = json::toJson(m.aside);
        list.push_back(std::move(o));
    }
    return json::dump(ordered_json {{"moves", std::move(list)}}, true);
}

// The journal of a work folder, refused whole when any entry would move a
// file outside root or outside the work folder.
std::optional<std::vector<Move>> readJournal(const QString& work, const QString& root, QString* why)
{
    const auto bytes = readRegularFile(work + u'/' + journalName, maxReadableFileBytes, why);
    if (!bytes)
        return std::nullopt;
    const auto doc = json::parse(*bytes, why);
    const ordered_json* list = doc ? json::present(*doc, "moves") : nullptr;
    if (!list || !list->is_array()) {
        if (why && doc)
            *why = QStringLiteral("no list of moves");
        return std::nullopt;
    }
    const QString base = QFileInfo(root).canonicalFilePath();
    static const QRegularExpression workName(QStringLiteral("^(new|old)/[0-9]+$"));
    std::vector<Move> moves;
    for (const ordered_json& entry : *list) {
        Move m;
        const auto path = json::optionalField<QString>(entry, "path", json::asString);
        const auto staged = json::optionalField<QString>(entry, "staged", json::asString);
        const auto aside = json::optionalField<QString>(entry, "aside", json::asString);
        if (path.value)
            m.path = *path.value;
        m.staged = staged.value.value_or(QString());
        m.aside = aside.value.value_or(QString());
        const QFileInfo info(m.path);
        QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            folder = QDir::cleanPath(info.absolutePath());
        const bool inside = !base.isEmpty() && (folder == base || folder.startsWith(base + u'/'));
        const bool named = !info.fileName().isEmpty() && info.fileName() != u"." && info.fileName() != u"..";
        if (!staged.ok || !aside.ok || !info.isAbsolute() || !inside || !named
            || (m.staged.isEmpty() && m.aside.isEmpty()) || (!m.staged.isEmpty() && !workName.match(m.staged).hasMatch())
            || (!m.aside.isEmpty() && !workName.match(m.aside).hasMatch())) {
            if (why)
                *why = QStringLiteral("a move the journal names is not one of this folder's");
            return std::nullopt;
        }
        moves.push_back(std::move(m));
    }
    return moves;
}

// Puts back what one move changed, judged from what is on disk, so that
// running it again after a crash half-way through does no harm.
bool undoMove(const QString& work, const Move& m)
{
    const QString aside = m.aside.isEmpty() ? QString() : work + u'/' + m.aside;
    const bool placed = !m.staged.isEmpty() && !presentOnDisk(work + u'/' + m.staged);
    if (!aside.isEmpty() && presentOnDisk(aside)) {
        step("restore");
        return renamePath(aside, m.path, nullptr); // over the new file, when it was placed
    }
    if (placed && m.aside.isEmpty()) {
        step("restore");
        return QFile::remove(m.path) || !presentOnDisk(m.path);
    }
    return true; // not moved yet, or already put back
}

bool undoAll(const QString& work, const std::vector<Move>& moves)
{
    bool ok = true;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
        ok = undoMove(work, *it) && ok;
    return ok;
}

// The old files go first and the mark last, so a crash in between still
// finishes on the next start.
void finishFolder(const QString& work)
{
    step("finish");
    QDir(work + QStringLiteral("/old")).removeRecursively();
    QDir(work + QStringLiteral("/new")).removeRecursively();
    step("finish");
    QFile::remove(work + u'/' + journalName);
    QDir(work).removeRecursively();
}

// After a rollback: without its journal the folder holds nothing of value.
void dropRolledBackFolder(const QString& work)
{
    QFile::remove(work + u'/' + journalName);
    QDir(work).removeRecursively();
}

} // namespace

void FileTransaction::setStepHookForTesting(std::function<void(const char*)> hook)
{
    stepHook() = std::move(hook);
}

FileTransaction::FileTransaction(const QString& root) : root_(root) {}

FileTransaction::~FileTransaction()
{
    if (keepingOld_) {
        finish();
        return;
    }
    // A commit finishes or undoes itself; what is left is staged and unused.
    if (!work_.isEmpty() && !presentOnDisk(work_ + u'/' + journalName))
        QDir(work_).removeRecursively();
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

bool FileTransaction::stage(const QString& destination, const QByteArray& bytes, QString* error)
{
    if (!ensureWorkFolder(error))
        return false;
    const QString staged = QStringLiteral("new/") + QString::number(counter_++);
    QFile file(work_ + u'/' + staged);
    // Durable before a rename can make it visible.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fdatasync(file.handle()) != 0) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(destination, file.errorString());
        file.close();
        QFile::remove(file.fileName());
        return false;
    }
    file.close();
    for (auto& w : writes_)
        if (w.destination == destination) {
            QFile::remove(work_ + u'/' + w.staged);
            w.staged = staged;
            return true;
        }
    writes_.push_back({destination, staged});
    return true;
}

void FileTransaction::removeOnCommit(const QString& path)
{
    removals_.push_back(path);
}

bool FileTransaction::commit(QString* error) { return commitMoves(false, error); }

bool FileTransaction::commitKeepingOld(QString* error) { return commitMoves(true, error); }

bool FileTransaction::commitMoves(bool keepOld, QString* error)
{
    if (keepingOld_)
        return false;
    if (writes_.empty() && removals_.empty())
        return true;
    if (!ensureWorkFolder(error))
        return false;

    // The whole plan is fixed before anything moves. A removed file that is
    // also written goes aside once, as the file that write replaces.
    auto nextAside = [this] { return QStringLiteral("old/") + QString::number(counter_++); };
    QSet<QString> written;
    for (const Write& w : writes_)
        written.insert(identity(w.destination));
    QSet<QString> removed;
    std::vector<Move> moves;
    for (const QString& path : removals_) {
        const QString id = identity(path);
        if (!presentOnDisk(path) || written.contains(id) || removed.contains(id))
            continue;
        removed.insert(id);
        moves.push_back({path, {}, nextAside()});
    }
    QSet<QString> folders {work_ + QStringLiteral("/old"), work_ + QStringLiteral("/new")};
    for (const Write& w : writes_) {
        const QString folder = QFileInfo(w.destination).absolutePath();
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Could not create the folder %1").arg(folder);
            QDir(work_).removeRecursively();
            work_.clear();
            return false;
        }
        folders.insert(folder);
        moves.push_back({w.destination, w.staged, presentOnDisk(w.destination) ? nextAside() : QString()});
    }
    for (const Move& m : moves)
        folders.insert(QFileInfo(m.path).absolutePath());

    step("journal");
    bool ok = writeDurably(work_ + u'/' + journalName, journalBytes(moves), error);
    for (size_t i = 0; ok && i < moves.size(); ++i) {
        const Move& m = moves[i];
        if (!m.aside.isEmpty()) {
            step("aside");
            ok = renamePath(m.path, work_ + u'/' + m.aside, error);
        }
        if (ok && !m.staged.isEmpty()) {
            step("place");
            ok = renamePath(work_ + u'/' + m.staged, m.path, error);
        }
    }
    if (ok) {
        // Every rename is on disk before the mark that makes them final.
        for (const QString& folder : folders)
            syncFolder(folder);
        step("mark");
        ok = writeDurably(work_ + u'/' + markName, {}, error);
    }
    if (!ok) {
        if (undoAll(work_, moves))
            dropRolledBackFolder(work_);
        else
            logLine(QStringLiteral("❌ [ConfigManager] Files of a failed import could not all be put back; "
                                   "the next start tries again: ")
                    + work_);
        work_.clear();
        return false;
    }
    writes_.clear();
    removals_.clear();
    if (keepOld) {
        keepingOld_ = true;
        return true;
    }
    finishFolder(work_);
    work_.clear();
    return true;
}

bool FileTransaction::revert()
{
    if (!keepingOld_)
        return false;
    keepingOld_ = false;
    QString why;
    const auto moves = readJournal(work_, root_, &why);
    if (!moves) {
        logLine(QStringLiteral("⚠️ [FileTransaction] The files of %1 could not be put back: %2").arg(work_, why));
        finishFolder(work_);
        work_.clear();
        return false;
    }
    // Without its mark the folder is an unfinished transaction: a crash from
    // here on rolls it back at the next start, which is what this does.
    QFile::remove(work_ + u'/' + markName);
    syncFolder(work_);
    const bool ok = undoAll(work_, *moves);
    if (ok)
        dropRolledBackFolder(work_);
    else
        logLine(QStringLiteral("⚠️ [FileTransaction] Files of %1 could not all be put back; the next start tries again")
                    .arg(work_));
    work_.clear();
    return ok;
}

void FileTransaction::finish()
{
    if (!keepingOld_)
        return;
    keepingOld_ = false;
    finishFolder(work_);
    work_.clear();
}

void FileTransaction::recoverInterrupted(const QString& root)
{
    const QDir dir(root);
    const QStringList names =
        dir.entryList({QStringLiteral(".import-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString work = dir.filePath(name);
        if (QFileInfo(work).isSymLink())
            continue; // not one of ours
        if (presentOnDisk(work + u'/' + markName)) {
            finishFolder(work);
            logLine(QStringLiteral("✅ [ConfigManager] Finished an interrupted import (%1)").arg(name));
            continue;
        }
        if (presentOnDisk(work + u'/' + journalName)) {
            QString why;
            const auto moves = readJournal(work, root, &why);
            if (!moves) {
                logLine(QStringLiteral("⚠️ [ConfigManager] An interrupted import was left as it is (%1): %2")
                            .arg(name, why));
                continue;
            }
            if (!undoAll(work, *moves)) {
                logLine(QStringLiteral("⚠️ [ConfigManager] An interrupted import could not be rolled back yet (%1)")
                            .arg(name));
                continue;
            }
            dropRolledBackFolder(work);
            logLine(QStringLiteral("↩️ [ConfigManager] Rolled back an interrupted import (%1)").arg(name));
            continue;
        }
        // No journal: the import died while staging, before anything moved.
        // Old files without one come from a version that kept no journal and
        // cannot be put back by name, so they stay where the user can find them.
        if (!QDir(work + QStringLiteral("/old")).isEmpty()) {
            logLine(QStringLiteral("⚠️ [ConfigManager] An interrupted import without a journal was left as it is (%1)")
                        .arg(name));
            continue;
        }
        QDir(work).removeRecursively();
    }
}

} // namespace kestrune
