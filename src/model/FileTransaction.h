#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace kestrune {

// A set of file writes and removals inside one folder that lands whole or
// not at all, also when the process dies half-way. New contents are first
// written to a hidden work folder beside the data (".import-*"); the commit
// then writes a journal of every move it is about to make, moves the old
// files aside and the new ones into place (same file system, so every step
// is a rename) and, last, writes a mark. A work folder found at start-up
// (recoverInterrupted) is finished when it holds the mark and rolled back
// from its journal when it does not. Main thread.
//
// A transaction committed with commitKeepingOld() keeps the old files in its
// work folder instead, so that revert() can put them back later (an undo
// step); they go when it is finished or destroyed, or at the next start.
//
// Every journal is sealed with a key of this user's that lives outside the
// data folder: recovery follows only journals this host wrote, and only
// moves of the data folder's own files ("config.json", "uploads/" and the
// window layouts), never a file planted by an import.
class FileTransaction {
public:
    explicit FileTransaction(const QString& root);
    // Drops the work folder of a transaction never committed, and finishes
    // one committed with commitKeepingOld().
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // Writes bytes to the work folder now, to land at destination (an
    // absolute path inside root) on commit. A later stage of the same
    // destination replaces the earlier one.
    bool stage(const QString& destination, const QByteArray& bytes, QString* error = nullptr);
    // An existing file to take away on commit.
    void removeOnCommit(const QString& path);

    // Moves the removed and replaced files aside and the staged ones into
    // place, and forgets the old files; on failure puts everything back and
    // says why.
    bool commit(QString* error = nullptr);
    // The same, but the old files stay in the work folder until finish().
    bool commitKeepingOld(QString* error = nullptr);
    // After commitKeepingOld: puts back the files it replaced and removed
    // and takes away the ones it wrote. Whatever happened to them since, a
    // path ends as it was before the commit, except the paths of contents,
    // which end holding those bytes, in the same step (an undo writes the
    // "config.json" of that moment with the files). False when a file could
    // not be put back: while isKeepingOld() still holds nothing changed,
    // otherwise the work folder stays and the next start finishes the job.
    bool revert(const std::vector<std::pair<QString, QByteArray>>& contents = {}, QString* error = nullptr);
    // After commitKeepingOld: forgets the old files.
    void finish();
    bool isKeepingOld() const { return keepingOld_; }

    int stagedCount() const { return int(writes_.size()); }

    // Finishes or rolls back every transaction in root that a crash
    // interrupted, and removes its work folder. Run at start-up, before
    // anything reads the files. A folder it cannot settle is left for the
    // next start and logged.
    static void recoverInterrupted(const QString& root);

    // The work folders ("/.import-*") of root that are still there, settled
    // or not, and the paths their journals name (to keep them from clean-ups).
    static QStringList pendingPaths(const QString& root);

    // Tests stop the process between steps: the hook runs before each one
    // ("journal", "aside", "place", "mark", "finish", "restore",
    // "unmark").
    static void setStepHookForTesting(std::function<void(const char* step)> hook);

    // One file of a commit: a write has staged set, and aside when it
    // replaces a file; a removal has aside alone. Both name files inside the
    // work folder.
    struct Move {
        QString path;
        QString staged;
        QString aside;
    };

private:
    struct Write {
        QString destination;
        QString staged; // inside the work folder
    };

    bool ensureWorkFolder(QString* error);
    QString nextName(const char* folder);
    bool commitMoves(bool keepOld, QString* error);

    QString root_;
    QString work_;
    int counter_ = 0;
    std::vector<Write> writes_;
    std::vector<QString> removals_;
    bool keepingOld_ = false; // committed by commitKeepingOld, not finished
    // What the kept commit did: its moves and the folders it made.
    std::vector<Move> moves_;
    QStringList madeFolders_;
};

// Writes a whole file through a temporary beside it, on disk before the
// rename; the error names the system's cause ("No space left on device").
bool writeFileDurably(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace kestrune
