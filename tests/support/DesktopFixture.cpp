/*
 * Builds a throwaway XDG layout, points the process environment at it and reads back what the
 * recorder script was started with. The constructor saves the old variables before it changes
 * them, and the destructor puts them back. Between the two, tests write desktop entries and
 * defaults, and each start of the script leaves one file that records() parses. The folder comes
 * from dir_, while the user paths are read from the environment at each call, so XDG_DATA_HOME and
 * XDG_CONFIG_HOME must stay set.
 */
#include "DesktopFixture.h"

#include "TempHome.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrune::test {

namespace {
// A variable that was unset and one that was empty both give empty bytes, so the flag decides
// whether to set or remove it.
void restoreVar(const char* name, bool had, const QByteArray& value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}
} // namespace

DesktopFixture::DesktopFixture()
    : oldDirs_(qgetenv("XDG_DATA_DIRS"))
    , oldConfigDirs_(qgetenv("XDG_CONFIG_DIRS"))
    , oldDesktop_(qgetenv("XDG_CURRENT_DESKTOP"))
    , oldBrowser_(qgetenv("BROWSER"))
    , hadDirs_(qEnvironmentVariableIsSet("XDG_DATA_DIRS"))
    , hadConfigDirs_(qEnvironmentVariableIsSet("XDG_CONFIG_DIRS"))
    , hadDesktop_(qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP"))
    , hadBrowser_(qEnvironmentVariableIsSet("BROWSER"))
{
    QDir().mkpath(systemApps());
    QDir().mkpath(userApps());
    QDir().mkpath(dir_.path() + "/etc");
    QDir().mkpath(dir_.path() + "/records");
    qputenv("XDG_DATA_DIRS", (dir_.path() + "/share").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (dir_.path() + "/etc").toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    // The link goes into the share folder, which exists because systemApps() was created above.
    if (QFileInfo::exists("/usr/share/mime"))
        QFile::link("/usr/share/mime", dir_.path() + "/share/mime");
    qputenv("BROWSER", (recorder() + " browser").toUtf8());
    // Each start writes its arguments, one a line, to a file that appears whole.
    writeFile(recorder(),
        "#!/bin/sh\n"
        "out=\"" + (dir_.path() + "/records").toUtf8() + "/args-$$\"\n"
        "printf '%s\\n' \"$@\" > \"$out.tmp\"\n"
        "mv \"$out.tmp\" \"$out.txt\"\n");
    // The script is started as a program, so it needs the execute bit.
    QFile::setPermissions(recorder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

DesktopFixture::~DesktopFixture()
{
    restoreVar("XDG_DATA_DIRS", hadDirs_, oldDirs_);
    restoreVar("XDG_CONFIG_DIRS", hadConfigDirs_, oldConfigDirs_);
    restoreVar("XDG_CURRENT_DESKTOP", hadDesktop_, oldDesktop_);
    restoreVar("BROWSER", hadBrowser_, oldBrowser_);
}

QString DesktopFixture::userApps() const { return qEnvironmentVariable("XDG_DATA_HOME") + "/applications"; }
QString DesktopFixture::systemApps() const { return dir_.path() + "/share/applications"; }

QString DesktopFixture::writeEntry(const QString& appsDir, const QString& fileName, const QString& body)
{
    const QString path = appsDir + "/" + fileName;
    writeFile(path, ("[Desktop Entry]\n" + body + "\n").toUtf8());
    return path;
}

QString DesktopFixture::writeRecorderEntry(const QString& fileName, const QString& name,
                                           const QString& execTail, const QString& extraLines)
{
    return writeEntry(userApps(), fileName,
        "Type=Application\nName=" + name + "\nExec=" + recorder() + " " + execTail + "\n" + extraLines);
}

void DesktopFixture::setDefault(const QString& mimeType, const QString& desktopId)
{
    // The lines add up over calls and the file is written anew with all of them; a second default
    // for the same type adds a line and does not replace the first.
    defaults_ << mimeType + "=" + desktopId + ";";
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
        ("[Default Applications]\n" + defaults_.join("\n") + "\n").toUtf8());
}

QList<QStringList> DesktopFixture::records() const
{
    QList<QStringList> out;
    const QDir d(dir_.path() + "/records");
    // A file still being written ends in .tmp and does not match. Names sort as text, so
    // args-1000.txt comes before args-999.txt.
    for (const auto& f : d.entryList({"args-*.txt"}, QDir::Files, QDir::Name)) {
        QString text = QString::fromUtf8(readFile(d.filePath(f)));
        // printf ends each argument with a newline, so "a\nb\n" must lose the last one to give two
        // entries, not three. A start without arguments writes just a newline and becomes an empty
        // list.
        if (text.endsWith('\n'))
            text.chop(1);
        out << (text.isEmpty() ? QStringList{} : text.split('\n'));
    }
    return out;
}

QList<QStringList> DesktopFixture::waitForRecords(int count, int timeoutMs) const
{
    QList<QStringList> got;
    waitFor(
        [&] {
            got = records();
            return got.size() >= count;
        },
        timeoutMs);
    // After a timeout this holds fewer than count lists, so callers must check the size.
    return got;
}

} // namespace kestrune::test
