#pragma once
#include <QString>
#include <QTemporaryDir>

namespace kestrune::test {

// A fresh XDG data and config home for one test: the data folder and the
// user defaults of the code under test live in it, and vanish after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString root() const { return dir_.path(); }
    QString dataHome() const { return dir_.path() + "/data"; }
    QString configHome() const { return dir_.path() + "/config"; }
    QString dataFolder() const { return dataHome() + "/Kestrune"; }

private:
    QTemporaryDir dir_;
    QByteArray oldData_, oldConfig_;
    bool hadData_, hadConfig_;
};

// Writes bytes to a file, creating parent folders.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Puts what is no regular file at path, creating parent folders: for "fifo"
// a named pipe, for any other kind a symlink to it (such as "/dev/zero").
bool placeIrregularFile(const QString& path, const QString& kind);

} // namespace kestrune::test
