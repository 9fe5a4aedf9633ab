/*
 * Switches starting at login on and off through one desktop entry in the user's autostart folder.
 * The class holds no copy of that state: status() parses the file anew on each call,
 * registerMainApp() replaces it with the text autostartEntryText() builds, and unregisterMainApp()
 * deletes it. All three reach it through entryPath(), so an entry changed by hand counts at the
 * next status().
 */
#include "platform/AppCatalog.h"
#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kestrune {

namespace {

// An Exec argument in double quotes: backslash, quote, backtick and dollar
// are escaped inside them and a percent sign is doubled; then the string
// escape of every value doubles each backslash once more.
QString execArgument(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // Has to follow the loop, so that the backslashes added there are doubled too: a$b becomes
    // a\$b and then a\\$b, and one backslash in the path ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

// Whether the entry's own switch of GNOME and its followers is off.
bool switchedOff(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool inMain = false;
    // Reads 1 MiB at most. The first matching key in the main group decides, and the same key
    // under another group is passed over.
    for (const QByteArray& raw : f.read(1 << 20).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inMain = line == "[Desktop Entry]";
        else if (inMain && line.startsWith("X-GNOME-Autostart-enabled"))
            return line.mid(line.indexOf('=') + 1).trimmed() == "false";
    }
    return false;
}

class XdgAutostartLoginItem final : public LoginItemService {
public:
    LoginItemStatus status() override
    {
        const QString path = entryPath();
        const auto entry = desktop_entry::parseFile(path, QStringLiteral("kestrune.desktop"));
        if (!entry || switchedOff(path))
            return LoginItemStatus::notRegistered;
        const auto args = desktop_entry::execArguments(*entry, {});
        if (!args || args->isEmpty())
            return LoginItemStatus::notRegistered;
        // Only the program counts, whichever it is: an entry whose program is gone or not
        // executable reads as not registered. A bare name is looked up in PATH.
        const QString program = args->front();
        const bool runnable = QDir::isAbsolutePath(program) ? QFileInfo(program).isExecutable()
                                                            : !QStandardPaths::findExecutable(program).isEmpty();
        return runnable ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
    }

    bool registerMainApp(QString* error) override
    {
        const QString program = QCoreApplication::applicationFilePath();
        auto fail = [error](const QString& why) {
            if (error)
                *error = why;
            return false;
        };
        // Built before the folder is touched, so a refused path leaves the disk as it was.
        const QByteArray text = autostartEntryText(program).toUtf8();
        if (text.isEmpty())
            return fail(QStringLiteral("no usable path of the program to start"));
        if (!QDir().mkpath(autostartFolder()))
            return fail(QStringLiteral("cannot create ") + autostartFolder());
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
        // keeps the earlier entry.
        QSaveFile file(entryPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return fail(file.errorString());
        return true;
    }

    bool unregisterMainApp(QString* error) override
    {
        // exists() follows links and is false for a dangling one, hence the second test: such a
        // link is still removed. No entry at all counts as success.
        const QString path = entryPath();
        // Only the host's own entry: whatever else the folder holds is the user's.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        if (QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("cannot remove ") + path;
        return false;
    }
};

} // namespace

QString autostartEntryText(const QString& program)
{
    // A line break would end the Exec value early and turn the rest of the path into lines of
    // their own. The empty result tells registerMainApp() to give up.
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r'))
        return {};
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=KESTRUNE\n"
                          "Comment=KESTRUNE host for the iPad remote\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program));
}

QString LoginItemService::autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString LoginItemService::entryPath() { return autostartFolder() + QStringLiteral("/kestrune.desktop"); }

std::unique_ptr<LoginItemService> makeXdgAutostartLoginItem() { return std::make_unique<XdgAutostartLoginItem>(); }

} // namespace kestrune
