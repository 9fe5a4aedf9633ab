#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kestrune::test {

// Private XDG application directories for one test (create it after a
// TempHome): entries under $XDG_DATA_HOME/applications, a temporary
// XDG_DATA_DIRS and XDG_CONFIG_DIRS, no desktop environment named, and a
// recorder program that writes the arguments of each start to a file of
// its own. The machine's MIME database stays visible (xdg-mime may ask it
// to tell a document's type), its applications and browsers do not: a
// document xdg-open cannot place goes to $BROWSER, which records
// "browser" and the address. Restores the environment on destruction.
class DesktopFixture {
public:
    DesktopFixture();
    ~DesktopFixture();
    QString userApps() const; // $XDG_DATA_HOME/applications
    QString systemApps() const; // the first XDG_DATA_DIRS entry's applications
    QString root() const { return dir_.path(); }
    QString recorder() const { return dir_.path() + "/bin/kt-recorder"; }

    // Writes "[Desktop Entry]" followed by the body lines; returns the path.
    QString writeEntry(const QString& appsDir, const QString& fileName, const QString& body);
    // An application entry whose Exec runs the recorder with the tail after it.
    QString writeRecorderEntry(const QString& fileName, const QString& name, const QString& execTail,
                               const QString& extraLines = {});
    // Adds a "[Default Applications]" line to $XDG_CONFIG_HOME/mimeapps.list.
    void setDefault(const QString& mimeType, const QString& desktopId);

    // The argument lists recorded so far (one per start, in no fixed order).
    QList<QStringList> records() const;
    // Waits (running the event loop) until at least count starts are recorded.
    QList<QStringList> waitForRecords(int count, int timeoutMs = 5000) const;

private:
    QTemporaryDir dir_;
    QByteArray oldDirs_, oldConfigDirs_, oldDesktop_, oldBrowser_;
    bool hadDirs_, hadConfigDirs_, hadDesktop_, hadBrowser_;
    QStringList defaults_;
};

} // namespace kestrune::test
