// Applications as XDG desktop entries: installed entries from the data
// directories, default handlers from mimeapps.list, running applications
// from /proc and the window list, launching from the Exec line.
#include "platform/AppCatalog.h"
#include "platform/WindowSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrune {

namespace desktop_entry {

// Resolves the escapes of the file format in one pass, so "a\sb" becomes "a b". Unknown pairs such
// as \" keep both characters, because tokenize() still has to see the backslash.
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar n = raw[i + 1];
        switch (n.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += c; out += n; break; // left for the Exec quoting rules
        }
        // Steps over the character just used. That is why the three characters \\s give \s and not
        // a backslash followed by a space.
        ++i;
    }
    return out;
}

// Splits at semicolons that are not escaped: "a;b\;c;" gives "a" and "b;c". Blank items are
// dropped, so a closing semicolon adds nothing and an empty value gives an empty list.
QStringList splitList(const QString& raw)
{
    QStringList items;
    QString cur;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'\\' && i + 1 < raw.size() && raw[i + 1] == u';') {
            cur += u';';
            ++i;
        } else if (c == u';') {
            if (!cur.trimmed().isEmpty())
                items << unescapeValue(cur.trimmed());
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        items << unescapeValue(cur.trimmed());
    return items;
}

namespace {

// Splits an (already unescaped) Exec value into arguments: double quotes
// with \" \` \$ \\ inside, single quotes taken literally (as GLib accepts),
// a backslash outside quotes escaping the next character.
std::optional<QStringList> tokenize(const QString& s)
{
    QStringList args;
    QString cur;
    // inToken tells an empty argument from no argument: "" in quotes sets it while cur stays
    // empty, and so still yields one argument.
    bool inToken = false, inDouble = false, inSingle = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inDouble) {
            // Inside double quotes a backslash is special before these four characters only;
            // before any other it stays in the text.
            if (c == u'\\' && i + 1 < s.size() && QStringView(u"\"`$\\").contains(s[i + 1])) {
                cur += s[++i];
            } else if (c == u'"') {
                inDouble = false;
            } else {
                cur += c;
            }
        } else if (inSingle) {
            if (c == u'\'')
                inSingle = false;
            else
                cur += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (inToken)
                args << cur;
            cur.clear();
            inToken = false;
        } else if (c == u'"') {
            // A quote may open in the middle of a word, and cur is kept: a"b c"d becomes the
            // single argument ab cd.
            inDouble = inToken = true;
        } else if (c == u'\'') {
            inSingle = inToken = true;
        } else if (c == u'\\' && i + 1 < s.size()) {
            cur += s[++i];
            inToken = true;
        } else {
            cur += c;
            inToken = true;
        }
    }
    // A quote left open makes the whole line unusable, rather than guessing where the argument
    // should have ended.
    if (inDouble || inSingle)
        return std::nullopt;
    if (inToken)
        args << cur;
    // A blank line is refused as well, so a returned list has at least one argument.
    if (args.isEmpty())
        return std::nullopt;
    return args;
}

QString localPathOf(const QString& urlOrFile)
{
    if (urlOrFile.startsWith(u"file:")) {
        const QUrl u(urlOrFile);
        if (u.isLocalFile())
            return u.toLocalFile();
    }
    return urlOrFile;
}

// Requires a name before the equals sign and no leading dash: A=1 passes, while =1 and --opt=1 do
// not.
bool isEnvAssignment(const QString& token)
{
    const qsizetype eq = token.indexOf(u'=');
    return eq > 0 && !token.startsWith(u'-');
}

} // namespace

// The first file code in the line decides, and launch() uses the answer to choose between one
// process and one per file. The raw text is scanned without splitting it into arguments.
ExecTakes execTakes(const QString& exec)
{
    for (qsizetype i = 0; i + 1 < exec.size(); ++i) {
        if (exec[i] != u'%')
            continue;
        const QChar code = exec[i + 1];
        if (code == u'F' || code == u'U')
            return ExecTakes::Many;
        if (code == u'f' || code == u'u')
            return ExecTakes::One;
        // Skips the code letter so that it cannot start a new code: in "%%f" the second percent
        // sign is consumed and the f is plain text.
        ++i; // "%%" and the other codes
    }
    return ExecTakes::Nothing;
}

// The line is split first and the codes are filled in afterwards. A file name with spaces or
// quotes therefore stays one argument and is not parsed again. Yields nullopt for an unreadable
// line or when no argument is left.
std::optional<QStringList> execArguments(const AppEntry& entry, const QStringList& urlsOrFiles)
{
    const auto tokens = tokenize(entry.exec);
    if (!tokens)
        return std::nullopt;
    // The codes f and F receive these local paths; u and U receive the strings as the caller gave
    // them.
    QStringList files;
    for (const auto& f : urlsOrFiles)
        files << localPathOf(f);
    QStringList out;
    for (const QString& t : *tokens) {
        // As a word of its own a list code expands to one argument per file, and to none without
        // files: "app %F" is then just "app".
        if (t == u"%F" || t == u"%U") {
            out << (t == u"%F" ? files : urlsOrFiles);
            continue;
        }
        // Uses the first file only; launch() has already split several files into batches of one
        // for such entries.
        if (t == u"%f" || t == u"%u") {
            if (!urlsOrFiles.isEmpty())
                out << (t == u"%f" ? files.first() : urlsOrFiles.first());
            continue;
        }
        // Expands to two arguments, or to none when the entry has no icon.
        if (t == u"%i") {
            if (!entry.icon.isEmpty())
                out << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        QString arg;
        // Remembers that a code was removed from this word. A word made only of removed codes
        // vanishes instead of becoming an empty argument, whereas a quoted empty argument in the
        // line is kept.
        bool dropped = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            // A percent sign at the end of a word has no code after it and is taken literally.
            if (t[i] != u'%' || i + 1 >= t.size()) {
                arg += t[i];
                continue;
            }
            const QChar code = t[++i];
            switch (code.unicode()) {
            case '%': arg += u'%'; break;
            // Inside a longer word a list code can only stand for the first file: --open=%F with
            // /a and /b gives --open=/a. Without files the word stays as --open=.
            case 'f': case 'F': if (!files.isEmpty()) arg += files.first(); break;
            case 'u': case 'U': if (!urlsOrFiles.isEmpty()) arg += urlsOrFiles.first(); break;
            case 'c': arg += entry.name; break;
            case 'k': arg += entry.path; break;
            default: dropped = true; break; // %i inside a word, deprecated and unknown codes
            }
        }
        if (!(dropped && arg.isEmpty()))
            out << arg;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Yields nullopt for a file that cannot be opened, is not an application, is marked Hidden, has no
// Exec or whose TryExec program is missing. NoDisplay entries are returned; installed() filters
// them, while lookups by name or MIME type still find them.
std::optional<AppEntry> parseFile(const QString& path, const QString& id)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB, so an oversized file cannot fill the memory.
    const QString text = QString::fromUtf8(f.read(1 << 20));
    QHash<QString, QString> keys;
    bool inMain = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Other groups, such as those of additional actions, carry their own Name and Exec,
            // which must not mix with the main ones.
            inMain = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (key.contains(u'[')) // localized variants: the plain key is used
            continue;
        // The first of several equal keys wins.
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed().toString());
    }
    // Only the exact word "true" counts; "True", "1" and a missing key are all false.
    auto boolKey = [&](const char* k) { return keys.value(QLatin1String(k)).trimmed() == u"true"; };
    if (keys.value(QStringLiteral("Type")) != u"Application" || boolKey("Hidden"))
        return std::nullopt;
    AppEntry e;
    e.id = id;
    e.path = path;
    e.name = unescapeValue(keys.value(QStringLiteral("Name")));
    e.genericName = unescapeValue(keys.value(QStringLiteral("GenericName")));
    // Exec has two layers of escaping. This removes the outer one and tokenize() the inner:
    // "a\\$b" in the file becomes "a\$b" here and a$b as the argument.
    e.exec = unescapeValue(keys.value(QStringLiteral("Exec")));
    e.icon = unescapeValue(keys.value(QStringLiteral("Icon")));
    e.startupWMClass = unescapeValue(keys.value(QStringLiteral("StartupWMClass")));
    e.tryExec = unescapeValue(keys.value(QStringLiteral("TryExec")));
    e.workingDirectory = unescapeValue(keys.value(QStringLiteral("Path")));
    // Lists are passed raw because splitList() unescapes each item itself. Doing it twice would
    // turn \\s first into \s and then into a space.
    e.categories = splitList(keys.value(QStringLiteral("Categories")));
    e.mimeTypes = splitList(keys.value(QStringLiteral("MimeType")));
    e.noDisplay = boolKey("NoDisplay");
    e.terminal = boolKey("Terminal");
    if (e.exec.trimmed().isEmpty())
        return std::nullopt;
    if (!e.tryExec.isEmpty()) {
        // An absolute TryExec is checked in place, a bare name is searched for in PATH.
        const bool found = QDir::isAbsolutePath(e.tryExec)
            ? QFileInfo(e.tryExec).isExecutable()
            : !QStandardPaths::findExecutable(e.tryExec).isEmpty();
        if (!found)
            return std::nullopt;
    }
    return e;
}

} // namespace desktop_entry

// Expands the line without files, name or icon, so that mostly the command remains, then takes the
// file name of the program. A leading env is skipped with its options and assignments: "env A=1
// /usr/bin/tool %U" gives "tool". The result is empty when the line is unreadable or nothing
// follows env.
QString AppEntry::programName() const
{
    AppEntry bare;
    bare.exec = exec;
    const auto parsed = desktop_entry::execArguments(bare, {});
    if (!parsed)
        return {};
    const QStringList& tokens = *parsed;
    qsizetype i = 0;
    if (QFileInfo(tokens.value(0)).fileName() == u"env") {
        ++i;
        while (i < tokens.size() && (desktop_entry::isEnvAssignment(tokens[i]) || tokens[i].startsWith(u'-')))
            ++i;
    }
    return i < tokens.size() ? QFileInfo(tokens[i]).fileName() : QString();
}

namespace {

// A variable that is set but empty counts as unset. cleanPath removes a trailing slash, so callers
// can append "/applications" without doubling it.
QStringList envDirs(const char* var, const QString& fallback)
{
    const QString v = qEnvironmentVariable(var);
    QStringList out;
    for (const auto& d : (v.isEmpty() ? fallback : v).split(u':', Qt::SkipEmptyParts))
        out << QDir::cleanPath(d);
    return out;
}

QString homeDir(const char* var, const char* fallbackUnderHome)
{
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty())
        return QDir::cleanPath(v);
    return QDir::homePath() + u'/' + QLatin1String(fallbackUnderHome);
}

// The user's directory comes first. snapshot() and mimeappsFiles() both take this order as the
// order of precedence.
QStringList dataDirs()
{
    return QStringList{homeDir("XDG_DATA_HOME", ".local/share")}
        + envDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// Lower-cased because the names become file name prefixes: "Foo:Bar" gives "foo" and "bar", hence
// foo-mimeapps.list.
QStringList currentDesktops()
{
    QStringList out;
    for (const auto& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        out << d.toLower();
    return out;
}

// Files that name default applications, most important first.
QStringList mimeappsFiles()
{
    const QStringList desktops = currentDesktops();
    QStringList files;
    // Within one directory the files for the current desktop come before the general one.
    auto addDir = [&](const QString& dir, const QString& base) {
        for (const auto& d : desktops)
            files << dir + u'/' + d + u'-' + base;
        files << dir + u'/' + base;
    };
    for (const auto& d : QStringList{homeDir("XDG_CONFIG_HOME", ".config")}
             + envDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        addDir(d, QStringLiteral("mimeapps.list"));
    const QStringList data = dataDirs();
    for (const auto& d : data)
        addDir(d + QStringLiteral("/applications"), QStringLiteral("mimeapps.list"));
    // Added in a loop of its own, so that the older defaults.list files rank below the
    // mimeapps.list of every directory.
    for (const auto& d : data)
        files << d + QStringLiteral("/applications/defaults.list");
    return files;
}

// The desktop ids a file lists as defaults for one MIME type.
QStringList defaultsIn(const QString& file, const QString& mimeType)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.read(1 << 20));
    bool inDefaults = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inDefaults = line == u"[Default Applications]";
            continue;
        }
        if (!inDefaults)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first line for the type ends the search, and the type must match exactly. An empty
        // result makes explicitDefault() go on to the next file.
        if (eq > 0 && line.left(eq).trimmed() == mimeType)
            return desktop_entry::splitList(line.mid(eq + 1).toString());
    }
    return {};
}

// Files under /proc report a size of 0, so this reads up to a fixed 64 KiB instead of asking for
// the size. A failure gives an empty string, which callers treat as no data.
QString readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(64 * 1024));
}

// Launchers and interpreters whose name says nothing about the application.
bool isGenericProgram(const QString& base)
{
    // A match on one of these would tie unrelated processes to whichever entry happens to start
    // the same interpreter, so byName() and running() both skip them.
    static const QSet<QString> generic = {"env", "sh", "bash", "dash", "zsh", "fish", "flatpak", "snap",
        "python", "python3", "perl", "ruby", "node", "java", "mono", "wine", "gjs", "exo-open",
        "xdg-open", "gio", "sudo", "pkexec", "nice", "ionice", "systemd-run"};
    if (generic.contains(base))
        return true;
    // Covers versioned interpreters such as python3.12.
    return base.startsWith(u"python3.");
}

QString baseName(const QString& path) { return QFileInfo(path).fileName(); }

// The 8 is the length of ".desktop".
QString idStem(const QString& id)
{
    return id.endsWith(u".desktop") ? id.left(id.size() - 8) : id;
}

// Lookups start from snapshot(), a private copy of the entries, and then search it without holding
// the lock. launch() does not consult the catalog and works from the entry it is handed.
class XdgAppCatalog final : public AppCatalog {
public:
    QList<AppEntry> installed() override
    {
        QList<AppEntry> out;
        for (const auto& e : snapshot())
            if (!e.noDisplay)
                out << e;
        // The sort is stable, so entries with equal names keep their order of precedence.
        std::stable_sort(out.begin(), out.end(), [](const AppEntry& a, const AppEntry& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        return out;
    }

    // Tries a path to a desktop file, then the bare name, then the last word of a dotted name,
    // then two macOS names mapped to the local defaults. "/Applications/Safari.app/" is cut to
    // "Safari" and leads to webBrowser() unless an entry matches that name first.
    std::optional<AppEntry> resolve(const QString& nameOrPath) override
    {
        QString text = nameOrPath.trimmed();
        if (text.startsWith(u"file://"))
            text = QUrl(text).toLocalFile();
        while (text.size() > 1 && text.endsWith(u'/'))
            text.chop(1);
        if (text.isEmpty())
            return std::nullopt;
        const auto entries = snapshot();
        if (text.startsWith(u'/') && text.endsWith(u".desktop")) {
            // Canonical paths let a symlink find the catalogued entry with its proper id. The
            // existence test matters because the canonical path of a missing file is empty, and
            // two empty paths would compare equal.
            for (const auto& e : entries)
                if (QFileInfo(e.path).canonicalFilePath() == QFileInfo(text).canonicalFilePath()
                    && !e.path.isEmpty() && QFileInfo::exists(text))
                    return e;
            // A desktop file that is not in the catalog can still be used; its file name then
            // serves as its id.
            if (QFileInfo(text).isFile())
                if (auto e = desktop_entry::parseFile(text, baseName(text)))
                    return e;
        }
        QString name = text.contains(u'/') ? baseName(text) : text;
        if (name.endsWith(u".app", Qt::CaseInsensitive))
            name.chop(4);
        if (name.endsWith(u".desktop"))
            name.chop(8);
        if (name.isEmpty())
            return std::nullopt;
        // The full name goes before its last word, because entry ids may contain dots themselves:
        // "org.example.Editor" should find the entry of that id first.
        if (auto e = byName(entries, name))
            return e;
        // A bundle identifier such as "com.apple.Safari": its last word is the name.
        if (name.contains(u'.')) {
            const QString last = name.section(u'.', -1);
            if (!last.isEmpty())
                if (auto e = byName(entries, last))
                    return e;
            // Keeps the last word, so that the two comparisons below also work for a bundle
            // identifier.
            name = last;
        }
        if (name.compare(u"Finder", Qt::CaseInsensitive) == 0)
            return fileManager();
        if (name.compare(u"Safari", Qt::CaseInsensitive) == 0)
            return webBrowser();
        return std::nullopt;
    }

    // A default the user or system has configured beats an entry that merely declares the type;
    // among the latter the first in precedence order wins.
    std::optional<AppEntry> defaultFor(const QString& mimeType) override
    {
        const auto entries = snapshot();
        if (auto e = explicitDefault(entries, mimeType))
            return e;
        return firstDeclaring(entries, mimeType);
    }

    // inode/directory is the MIME type that stands for folders.
    std::optional<AppEntry> fileManager() override { return defaultFor(QStringLiteral("inode/directory")); }

    // Goes from strong evidence to weak: configured defaults, then the WebBrowser category, then
    // declared types. The category ranks above the types because programs that are not browsers,
    // such as editors, may declare text/html as well.
    std::optional<AppEntry> webBrowser() override
    {
        const auto entries = snapshot();
        for (const char* mime : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"})
            if (auto e = explicitDefault(entries, QLatin1String(mime)))
                return e;
        for (const auto& e : entries)
            if (e.categories.contains(u"WebBrowser"))
                return e;
        for (const char* mime : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"})
            if (auto e = firstDeclaring(entries, QLatin1String(mime)))
                return e;
        return std::nullopt;
    }

    QList<RunningApp> running() override;

    bool launch(const AppEntry& entry, const QStringList& urlsOrFiles, QString* error) override;

private:
    // The size of -1 matches no real file, so a new record is parsed at first sight. An empty
    // entry is a result too: a file found unusable is not parsed again until it changes.
    struct CachedFile {
        QDateTime modified;
        qint64 size = -1;
        std::optional<AppEntry> entry;
    };

    // The usable entries in precedence order: the first file of an id wins,
    // even when it is hidden or broken, so a user's entry masks the system's.
    std::vector<AppEntry> snapshot()
    {
        std::lock_guard lock(mutex_);
        std::vector<AppEntry> out;
        QSet<QString> seen;
        // Collects the records of this scan and replaces cache_ at the end, which drops files that
        // have disappeared or are now masked.
        QHash<QString, CachedFile> fresh;
        for (const QString& dir : dataDirs()) {
            const QString appDir = dir + QStringLiteral("/applications");
            QStringList files;
            QDirIterator it(appDir, {QStringLiteral("*.desktop")}, QDir::Files,
                QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            while (it.hasNext())
                files << it.next();
            // Directory order is arbitrary, and sorting makes the winner predictable when two
            // files share an id. a-b.desktop and a/b.desktop both become a-b.desktop, and the
            // first sorts ahead.
            files.sort();
            for (const QString& file : files) {
                // The id is the path below the applications directory with slashes turned into
                // dashes: sub/tool.desktop becomes sub-tool.desktop.
                const QString id = file.mid(appDir.size() + 1).replace(u'/', u'-');
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                const QFileInfo info(file);
                CachedFile c = cache_.value(file);
                // A file is parsed again when its size or modification time differs from the
                // cached record.
                if (c.size != info.size() || c.modified != info.lastModified()) {
                    c.modified = info.lastModified();
                    c.size = info.size();
                    c.entry = desktop_entry::parseFile(file, id);
                }
                fresh.insert(file, c);
                if (c.entry)
                    out.push_back(*c.entry);
            }
        }
        cache_ = std::move(fresh);
        return out;
    }

    // Each loop goes through all entries before a weaker criterion is tried, so an exact name late
    // in the list beats a matching program name early in it. The order is name, id, window class,
    // program.
    static std::optional<AppEntry> byName(const std::vector<AppEntry>& entries, const QString& name)
    {
        for (const auto& e : entries)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e;
        for (const auto& e : entries)
            if (idStem(e.id).compare(name, Qt::CaseInsensitive) == 0)
                return e;
        for (const auto& e : entries)
            if (!e.startupWMClass.isEmpty() && e.startupWMClass.compare(name, Qt::CaseInsensitive) == 0)
                return e;
        for (const auto& e : entries) {
            const QString prog = e.programName();
            if (!prog.isEmpty() && !isGenericProgram(prog) && prog.compare(name, Qt::CaseInsensitive) == 0)
                return e;
        }
        return std::nullopt;
    }

    // Ids compare with case, unlike the names in byName().
    static std::optional<AppEntry> byId(const std::vector<AppEntry>& entries, const QString& id)
    {
        for (const auto& e : entries)
            if (e.id == id)
                return e;
        return std::nullopt;
    }

    // An id that is not among the usable entries is passed over, and the search goes on with the
    // next id and then the next file. The caller supplies the entries, so one snapshot serves
    // several types.
    static std::optional<AppEntry> explicitDefault(const std::vector<AppEntry>& entries, const QString& mime)
    {
        for (const QString& file : mimeappsFiles())
            for (const QString& id : defaultsIn(file, mime))
                if (auto e = byId(entries, id))
                    return e;
        return std::nullopt;
    }

    static std::optional<AppEntry> firstDeclaring(const std::vector<AppEntry>& entries, const QString& mime)
    {
        for (const auto& e : entries)
            if (e.mimeTypes.contains(mime))
                return e;
        return std::nullopt;
    }

    std::mutex mutex_;
    // Keyed by full path, and read and replaced inside snapshot() under mutex_.
    QHash<QString, CachedFile> cache_;
};

// Walks the user's processes and ties each to an entry, first by window class, then by program
// name, then by entry id against the window class. Entries are searched in precedence order, so
// the first hit decides.
QList<RunningApp> XdgAppCatalog::running()
{
    const auto entries = snapshot();
    // The windows arrive front to back and the first per process is kept, so this holds the
    // frontmost one.
    QHash<int64_t, WindowInfo> frontWindowOf;
    WindowSystem& ws = WindowSystem::shared();
    if (ws.available())
        for (const auto& w : ws.windowsFrontToBack())
            if (w.pid > 0 && !frontWindowOf.contains(w.pid))
                frontWindowOf.insert(w.pid, w);

    const uid_t me = getuid();
    std::vector<int64_t> pids;
    // Directories with a positive number as their name are processes; the rest of /proc is
    // ignored.
    for (const QString& n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int64_t pid = n.toLongLong(&ok);
        if (ok && pid > 0)
            pids.push_back(pid);
    }
    // Fixes the order in which processes compete for an application's row below.
    std::sort(pids.begin(), pids.end());

    QList<RunningApp> out;
    QHash<QString, qsizetype> rowOfEntry;
    for (int64_t pid : pids) {
        const QString dir = QStringLiteral("/proc/") + QString::number(pid);
        struct stat st {};
        // stat also fails when the process has ended since the listing; that and other users'
        // processes are passed over.
        if (::stat(dir.toLocal8Bit().constData(), &st) != 0 || st.st_uid != me)
            continue;
        QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
        // Linux adds this suffix when the running binary has been removed or replaced, for
        // instance by an upgrade. Without the cut its name would match no entry.
        if (exe.endsWith(u" (deleted)"))
            exe.chop(10);
        // The kernel separates the arguments with NUL characters.
        const QStringList argv = readSmall(dir + QStringLiteral("/cmdline")).split(QChar(0), Qt::SkipEmptyParts);
        if (exe.isEmpty() && argv.isEmpty())
            continue; // kernel threads and zombies
        const QString comm = readSmall(dir + QStringLiteral("/comm")).trimmed();

        // The names this process goes by; for an interpreter, its script's too.
        QStringList names;
        for (const QString& n : {baseName(exe), baseName(argv.value(0)), comm})
            if (!n.isEmpty() && !names.contains(n))
                names << n;
        // Takes the first argument that is not an option as the script: "python3 -u
        // /opt/tool/main.py" adds main.py to the names.
        if (isGenericProgram(baseName(exe)) || isGenericProgram(baseName(argv.value(0))))
            for (qsizetype i = 1; i < argv.size(); ++i)
                if (!argv[i].startsWith(u'-')) {
                    names << baseName(argv[i]);
                    break;
                }

        const auto win = frontWindowOf.constFind(pid);
        const bool hasWindow = win != frontWindowOf.constEnd();
        // Points into entries, which is const and outlives the loop, so the pointer stays valid.
        const AppEntry* match = nullptr;
        if (hasWindow)
            for (const auto& e : entries)
                if (!e.startupWMClass.isEmpty()
                    && (e.startupWMClass.compare(win->wmClass, Qt::CaseInsensitive) == 0
                        || e.startupWMClass.compare(win->wmInstance, Qt::CaseInsensitive) == 0)) {
                    match = &e;
                    break;
                }
        if (!match)
            for (const auto& e : entries) {
                const QString prog = e.programName();
                if (prog.isEmpty() || isGenericProgram(prog))
                    continue;
                // A process with the 15-character comm "example-long-pr" thus matches the program
                // "example-long-program". A shorter comm was not cut and has to be equal.
                const bool hit = std::any_of(names.begin(), names.end(), [&](const QString& n) {
                    if (isGenericProgram(n))
                        return false;
                    // comm is cut at 15 characters
                    return n == prog || (n == comm && comm.size() == 15 && prog.startsWith(comm));
                });
                if (hit) {
                    match = &e;
                    break;
                }
            }
        // The weakest evidence comes last: many entries name no StartupWMClass but have an id
        // equal to the class.
        if (!match && hasWindow)
            for (const auto& e : entries)
                if (idStem(e.id).compare(win->wmClass, Qt::CaseInsensitive) == 0
                    || idStem(e.id).compare(win->wmInstance, Qt::CaseInsensitive) == 0) {
                    match = &e;
                    break;
                }
        // Drops background processes no entry accounts for. A process with a window stays listed
        // even without an entry, under its process name and with an empty entryId.
        if (!match && !hasWindow)
            continue;

        RunningApp app;
        app.pid = pid;
        app.processName = comm.isEmpty() ? baseName(exe) : comm;
        app.executable = exe;
        app.name = match ? match->name : app.processName;
        app.entryId = match ? match->id : QString();
        app.hasWindows = hasWindow;
        if (hasWindow) {
            app.wmClass = win->wmClass;
            app.wmInstance = win->wmInstance;
        }
        if (match) {
            // One row per application: its first process, or the first that shows a window.
            const auto row = rowOfEntry.constFind(match->id);
            // Rows are remembered by index because appending to out may move its elements.
            // Replacing a row in place keeps its index and its position in the list.
            if (row != rowOfEntry.constEnd()) {
                if (hasWindow && !out[*row].hasWindows)
                    out[*row] = app;
                continue;
            }
            // The size before appending is the index the new row is about to get.
            rowOfEntry.insert(match->id, out.size());
        }
        out << app;
    }
    return out;
}

// Returns true once all batches have started. It stops at the first failure, leaving earlier
// batches running, and writes the reason to error unless that is null.
bool XdgAppCatalog::launch(const AppEntry& entry, const QStringList& urlsOrFiles, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // An entry that takes one file at a time is started once per file.
    QList<QStringList> batches;
    // Three files for an entry with %f give three batches. Otherwise the whole list forms one
    // batch, even when empty, so the application also starts without files.
    if (desktop_entry::execTakes(entry.exec) == desktop_entry::ExecTakes::One && urlsOrFiles.size() > 1)
        for (const auto& f : urlsOrFiles)
            batches << QStringList{f};
    else
        batches << urlsOrFiles;

    for (const auto& batch : batches) {
        auto args = desktop_entry::execArguments(entry, batch);
        if (!args)
            return fail(QStringLiteral("The Exec line of %1 cannot be read").arg(entry.id));
        // Runs the command inside a terminal by putting the emulator in front. Where none is
        // installed the program is started directly.
        if (entry.terminal) {
            const QString term = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
            if (!term.isEmpty())
                *args = QStringList{term, QStringLiteral("-e")} + *args;
        }
        // execArguments() does not return an empty list, so there is a first element. For a
        // terminal entry it is now the emulator, and the checks below apply to that.
        QString program = args->takeFirst();
        // Looked up beforehand so that a missing program gives a message naming it, rather than a
        // plain failure to start.
        if (!QDir::isAbsolutePath(program)) {
            const QString found = QStandardPaths::findExecutable(program);
            if (found.isEmpty())
                return fail(QStringLiteral("The application “%1” cannot be found (no program %2)")
                                .arg(entry.name, program));
            program = found;
        } else if (!QFileInfo(program).isExecutable()) {
            return fail(QStringLiteral("The application “%1” cannot be found (no program %2)")
                            .arg(entry.name, program));
        }
        QString workDir = entry.workingDirectory;
        // A working directory that does not exist is ignored, and the program inherits the one of
        // this process.
        if (!workDir.isEmpty() && !QFileInfo(workDir).isDir())
            workDir.clear();
        // Passes the arguments as a list without a shell, so special characters in file names need
        // no quoting. The program keeps running after this process ends.
        if (!QProcess::startDetached(program, *args, workDir))
            return fail(QStringLiteral("The application “%1” could not be started").arg(entry.name));
    }
    return true;
}

} // namespace

// Scans nothing yet; the first lookup fills the cache.
std::unique_ptr<AppCatalog> makeLinuxAppCatalog() { return std::make_unique<XdgAppCatalog>(); }

} // namespace kestrune
