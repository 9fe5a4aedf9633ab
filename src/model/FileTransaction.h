#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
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
class FileTransaction {
public:
    explicit FileTransaction(const QString& root);
    ~FileTransaction(); // drops the work folder of a transaction never committed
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

    int stagedCount() const { return int(writes_.size()); }

    // Finishes or rolls back every transaction in root that a crash
    // interrupted, and removes its work folder. Run at start-up, before
    // anything reads the files. A folder it cannot settle is left for the
    // next start and logged.
    static void recoverInterrupted(const QString& root);

    // Tests stop the process between steps: the hook runs before each one
    // ("journal", "aside", "place", "mark", "finish", "restore").
    static void setStepHookForTesting(std::function<void(const char* step)> hook);

private:
    struct Write {
        QString destination;
        QString staged; // inside the work folder
    };

    bool ensureWorkFolder(QString* error);

    QString root_;
    QString work_;
    int counter_ = 0;
    std::vector<Write> writes_;
    std::vector<QString> removals_;
};

} // namespace kestrune
