#include "model/FileTransaction.h"

#include "core/Log.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "model/JsonCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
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

using Move = FileTransaction::Move;

// The bytes in a new file, on disk when it returns; errno says why not.
bool writeSynced(const QString& path, const QByteArray& bytes, mode_t mode = 0666)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fdatasync(fd) == 0;
    if (fd >= 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return ok;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, mode_t mode, QString* error)
{
    const QString temporary = path + QStringLiteral(".tmp");
    if (!writeSynced(temporary, bytes, mode)) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, systemError());
        QFile::remove(temporary);
        return false;
    }
    if (!renamePath(temporary, path, error)) {
        QFile::remove(temporary);
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

// The work folder's own files (journal, mark, key) are this user's alone.
bool writeDurably(const QString& path, const QByteArray& bytes, QString* error)
{
    return writeWholeFile(path, bytes, 0600, error);
}

// The key that seals this user's journals: beside the settings, outside the
// data folder, so that neither an import nor the HTTP server reaches it.
QString journalKeyPath() { return QFileInfo(Settings::filePath()).absolutePath() + QStringLiteral("/transactions.key"); }

constexpr qsizetype journalKeyBytes = 32;

std::optional<QByteArray> readJournalKey()
{
    auto key = readRegularFile(journalKeyPath(), 4096);
    if (!key || key->size() < journalKeyBytes)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> journalKey(QString* error)
{
    if (auto key = readJournalKey())
        return key;
    const QString path = journalKeyPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(journalKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), journalKeyBytes / 4);
    // Written aside and linked into place, so that two hosts starting at once
    // end up with the one key.
    const QString temporary =
        path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (writeDurably(temporary, key, error)) {
        if (::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0
            && errno != EEXIST)
            renamePath(temporary, path, nullptr); // a file system without hard links
        QFile::remove(temporary);
    }
    if (auto stored = readJournalKey())
        return stored;
    if (error && error->isEmpty())
        *error = QStringLiteral("Could not keep the key of the file transactions in %1").arg(path);
    return std::nullopt;
}

QByteArray seal(const QByteArray& key, const QString& folderName, const ordered_json& moves, const ordered_json& folders)
{
    const QByteArray message = folderName.toUtf8() + '\n' + json::dump(moves) + '\n' + json::dump(folders);
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool writeFileDurably(const QString& path, const QByteArray& bytes, QString* error)
{
    return writeWholeFile(path, bytes, 0666, error);
}

namespace {

// A file's identity for matching removals against writes: its folder
// resolved through symlinks, so two spellings of one file meet.
QString identity(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

QByteArray journalBytes(const QString& work, const std::vector<Move>& moves, const QStringList& folders,
                        const QByteArray& key)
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
    ordered_json made = ordered_json::array();
    for (const QString& folder : folders)
        made.push_back(json::toJson(folder));
    const QByteArray sealed = seal(key, QFileInfo(work).fileName(), list, made);
    ordered_json doc = ordered_json::object();
    doc["moves"] = std::move(list);
    doc["folders"] = std::move(made);
    doc["seal"] = sealed.toStdString();
    return json::dump(doc, true);
}

// The data folder's own files, the only ones a journal may move: a path
// relative to the data folder.
bool knownDataFile(const QString& relative)
{
    if (relative == u"config.json")
        return true;
    if (relative.startsWith(QLatin1String("uploads/")))
        return !relative.split(u'/').contains(QStringLiteral(".."));
    return !relative.contains(u'/') && relative.startsWith(QLatin1String("workspace_layout_"))
        && relative.endsWith(QLatin1String(".json"));
}

// Where path lies relative to base (a canonical folder), its folder
// resolved through symlinks; nothing when outside.
std::optional<QString> relativeInside(const QString& base, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || info.fileName().isEmpty() || info.fileName() == u"." || info.fileName() == u"..")
        return std::nullopt;
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    if (base.isEmpty() || (folder != base && !folder.startsWith(base + u'/')))
        return std::nullopt;
    const QString inner = folder == base ? QString() : folder.mid(base.size() + 1);
    return inner.isEmpty() ? info.fileName() : inner + u'/' + info.fileName();
}

struct Journal {
    std::vector<Move> moves;
    QStringList folders; // made by the commit, outermost first
};

// The journal of a work folder, refused whole unless this host sealed it
// and every entry moves a file of the data folder's own into or out of the
// work folder.
std::optional<Journal> readJournal(const QString& work, const QString& root, QString* why)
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
    const ordered_json* made = json::present(*doc, "folders");
    const ordered_json* sealed = json::present(*doc, "seal");
    const auto key = readJournalKey();
    const ordered_json noFolders = ordered_json::array();
    if (!key || !sealed || !sealed->is_string() || (made && !made->is_array())
        || !sameBytes(QByteArray::fromStdString(sealed->get<std::string>()),
                      seal(*key, QFileInfo(work).fileName(), *list, made ? *made : noFolders))) {
        if (why)
            *why = QStringLiteral("the journal was not written by this host");
        return std::nullopt;
    }
    const QString base = QFileInfo(root).canonicalFilePath();
    static const QRegularExpression workName(QStringLiteral("^(new|old)/[0-9]+$"));
    auto refuse = [why] {
        if (why)
            *why = QStringLiteral("a move the journal names is not one of this folder's");
        return std::nullopt;
    };
    Journal journal;
    for (const ordered_json& entry : *list) {
        Move m;
        const auto path = json::optionalField<QString>(entry, "path", json::asString);
        const auto staged = json::optionalField<QString>(entry, "staged", json::asString);
        const auto aside = json::optionalField<QString>(entry, "aside", json::asString);
        if (path.value)
            m.path = *path.value;
        m.staged = staged.value.value_or(QString());
        m.aside = aside.value.value_or(QString());
        const auto relative = relativeInside(base, m.path);
        if (!staged.ok || !aside.ok || !relative || !knownDataFile(*relative)
            || (m.staged.isEmpty() && m.aside.isEmpty()) || (!m.staged.isEmpty() && !workName.match(m.staged).hasMatch())
            || (!m.aside.isEmpty() && !workName.match(m.aside).hasMatch()))
            return refuse();
        journal.moves.push_back(std::move(m));
    }
    if (made)
        for (const ordered_json& entry : *made) {
            if (!entry.is_string())
                return refuse();
            const QString folder = QString::fromStdString(entry.get<std::string>());
            const auto relative = relativeInside(base, folder);
            if (!relative || (*relative != u"uploads" && !relative->startsWith(QLatin1String("uploads/"))))
                return refuse();
            journal.folders << folder;
        }
    return journal;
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

// The folders a commit made go too, innermost first, once they are empty.
bool undoAll(const QString& work, const std::vector<Move>& moves, const QStringList& folders)
{
    bool ok = true;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
        ok = undoMove(work, *it) && ok;
    if (ok)
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            ::rmdir(QFile::encodeName(*it).constData());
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

// After a rollback what is left in the folder was superseded (an undo's
// first old copy of "config.json", say); it goes before the journal, so a
// crash in between never leaves old files without one.
void dropRolledBackFolder(const QString& work)
{
    QDir(work + QStringLiteral("/old")).removeRecursively();
    QDir(work + QStringLiteral("/new")).removeRecursively();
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

QString FileTransaction::nextName(const char* folder)
{
    return QLatin1String(folder) + u'/' + QString::number(counter_++);
}

bool FileTransaction::stage(const QString& destination, const QByteArray& bytes, QString* error)
{
    if (!ensureWorkFolder(error))
        return false;
    const QString staged = nextName("new");
    // Durable before a rename can make it visible.
    if (!writeSynced(work_ + u'/' + staged, bytes)) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(destination, systemError());
        QFile::remove(work_ + u'/' + staged);
        return false;
    }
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
    const auto key = journalKey(error);
    if (!key)
        return false;

    // The whole plan is fixed before anything moves. A removed file that is
    // also written goes aside once, as the file that write replaces.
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
        moves.push_back({path, {}, nextName("old")});
    }
    // The folders a write needs that are not there yet, outermost first: a
    // rollback takes them away again.
    QStringList made;
    QSet<QString> folders {work_ + QStringLiteral("/old"), work_ + QStringLiteral("/new")};
    for (const Write& w : writes_) {
        const QFileInfo target(w.destination);
        if (target.isDir() && !target.isSymLink()) {
            // A folder in the way is not a file to replace.
            if (error)
                *error = QStringLiteral("Could not write %1: %2").arg(w.destination, QString::fromLocal8Bit(std::strerror(EISDIR)));
            QDir(work_).removeRecursively();
            work_.clear();
            return false;
        }
        const QString folder = target.absolutePath();
        QStringList missing;
        for (QString f = folder; !f.isEmpty() && !QFileInfo(f).exists() && !made.contains(f);
             f = QFileInfo(f).absolutePath()) {
            missing.prepend(f);
            if (f == QFileInfo(f).absolutePath())
                break;
        }
        made << missing;
        folders.insert(folder);
        moves.push_back({w.destination, w.staged, presentOnDisk(w.destination) ? nextName("old") : QString()});
    }
    for (const Move& m : moves)
        folders.insert(QFileInfo(m.path).absolutePath());

    step("journal");
    bool ok = writeDurably(work_ + u'/' + journalName, journalBytes(work_, moves, made, *key), error);
    for (qsizetype i = 0; ok && i < made.size(); ++i)
        if (!QDir().mkdir(made[i]) && !QFileInfo(made[i]).isDir()) {
            if (error)
                *error = QStringLiteral("Could not create the folder %1: %2").arg(made[i], systemError());
            ok = false;
        }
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
        if (undoAll(work_, moves, made))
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
        moves_ = std::move(moves);
        madeFolders_ = std::move(made);
        return true;
    }
    finishFolder(work_);
    work_.clear();
    return true;
}

bool FileTransaction::revert(const std::vector<std::pair<QString, QByteArray>>& contents, QString* error)
{
    if (!keepingOld_)
        return false;
    if (!presentOnDisk(work_ + u'/' + markName)) {
        // Settled by a recovery meanwhile: its old files are gone.
        keepingOld_ = false;
        work_.clear();
        moves_.clear();
        madeFolders_.clear();
        return false;
    }
    // The contents wait in the work folder as the old files of their paths,
    // under a journal that says so; until the mark goes, a crash finishes the
    // commit instead and leaves the undo undone.
    std::vector<Move> moves = moves_;
    for (const auto& [path, bytes] : contents) {
        const QString aside = nextName("old");
        if (!writeSynced(work_ + u'/' + aside, bytes)) {
            if (error)
                *error = QStringLiteral("Could not write %1: %2").arg(path, systemError());
            QFile::remove(work_ + u'/' + aside);
            return false;
        }
        const QString id = identity(path);
        auto it = std::find_if(moves.begin(), moves.end(), [&](const Move& m) { return identity(m.path) == id; });
        if (it == moves.end())
            moves.push_back({path, {}, aside});
        else
            it->aside = aside;
    }
    if (!contents.empty()) {
        syncFolder(work_ + QStringLiteral("/old"));
        const auto key = journalKey(error);
        if (!key || !writeDurably(work_ + u'/' + journalName, journalBytes(work_, moves, madeFolders_, *key), error))
            return false;
    }
    keepingOld_ = false;
    // Without its mark the folder is an unfinished transaction: a crash from
    // here on rolls it back at the next start, which is what this does.
    step("unmark");
    QFile::remove(work_ + u'/' + markName);
    syncFolder(work_);
    const bool ok = undoAll(work_, moves, madeFolders_);
    if (ok)
        dropRolledBackFolder(work_);
    else {
        if (error)
            *error = QStringLiteral("Files of %1 could not all be put back: %2").arg(work_, systemError());
        logLine(QStringLiteral("⚠️ [FileTransaction] Files of %1 could not all be put back; the next start tries again")
                    .arg(work_));
    }
    work_.clear();
    moves_.clear();
    madeFolders_.clear();
    return ok;
}

void FileTransaction::finish()
{
    if (!keepingOld_)
        return;
    keepingOld_ = false;
    finishFolder(work_);
    work_.clear();
    moves_.clear();
    madeFolders_.clear();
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
            const auto journal = readJournal(work, root, &why);
            if (!journal) {
                logLine(QStringLiteral("⚠️ [ConfigManager] An interrupted import was left as it is (%1): %2")
                            .arg(name, why));
                continue;
            }
            if (!undoAll(work, journal->moves, journal->folders)) {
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

QStringList FileTransaction::pendingPaths(const QString& root)
{
    const QDir dir(root);
    QStringList paths;
    const QStringList names =
        dir.entryList({QStringLiteral(".import-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // Unsealed journals too: keeping a file too many is harmless.
        const auto bytes = readRegularFile(dir.filePath(name) + u'/' + journalName);
        const auto doc = bytes ? json::parse(*bytes) : std::nullopt;
        const ordered_json* list = doc ? json::present(*doc, "moves") : nullptr;
        if (!list || !list->is_array())
            continue;
        for (const ordered_json& entry : *list)
            if (entry.is_object() && entry.contains("path") && entry["path"].is_string())
                paths << QString::fromStdString(entry["path"].get<std::string>());
    }
    return paths;
}

} // namespace kestrune
