#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

namespace kestrune {

// A set of file writes and removals inside one folder that lands whole or
// not at all: new contents are first written to a hidden work folder beside
// the data, old files are moved aside (same file system, so every step is a
// rename), and a failure at any step puts everything back. Main thread.
class FileTransaction {
public:
    explicit FileTransaction(const QString& root);
    ~FileTransaction(); // undoes a commit that was never finished
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // Writes bytes to the work folder now, to land at destination (an
    // absolute path inside root) on commit. A later stage of the same
    // destination replaces the earlier one.
    bool stage(const QString& destination, const QByteArray& bytes, QString* error = nullptr);
    // An existing file to take away on commit.
    void removeOnCommit(const QString& path);

    // Moves the removed and replaced files aside and the staged ones into
    // place; on failure undoes what it did and says why.
    bool commit(QString* error = nullptr);
    // After a commit: puts the old files back and the new ones away.
    void rollback();
    // After a commit: forgets the old files for good.
    void finish();

    int stagedCount() const { return int(writes_.size()); }

private:
    struct Write {
        QString destination;
        QString staged;
        QString aside; // where the file it replaced went, when there was one
        bool placed = false;
    };
    struct Removal {
        QString path;
        QString aside;
        bool moved = false;
    };

    bool ensureWorkFolder(QString* error);
    QString nextAsidePath();
    void undo();
    void dropWorkFolder();

    QString root_;
    QString work_;
    int counter_ = 0;
    bool committed_ = false;
    std::vector<Write> writes_;
    std::vector<Removal> removals_;
};

} // namespace kestrune
