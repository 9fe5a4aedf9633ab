// Open tabs of a running Firefox, from the session file it keeps in each
// profile it has open: "mozLz40\0", the decompressed size as a 32-bit
// little-endian number, then one LZ4 block of JSON.
#include "platform/AppCatalog.h"
#include "platform/BrowserTabSource.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QThreadPool>

#include <lz4.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace kestrune {

namespace {

constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
constexpr uint32_t maxJsonBytes = 256 * 1024 * 1024;
const QByteArray magic("mozLz40\0", 8);

const QStringList& programNames()
{
    static const QStringList names = {"firefox-esr", "firefox", "firefox-bin"};
    return names;
}

struct Instance {
    qint64 pid = 0;
    QString program; // "firefox-esr"
    QStringList profiles; // from its command line, absolute
};

QByteArray readSmall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

// The raw text of a symbolic link: Firefox's profile lock points at
// "address:+pid", which is no path.
QString linkText(const QString& path)
{
    char buffer[512];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n > 0 ? QString::fromLocal8Bit(buffer, n) : QString();
}

// Main browser processes of this user; content and helper processes run the
// same program with "-contentproc" or "-forkserver".
QList<Instance> runningInstances(const QString& procRoot)
{
    QList<Instance> out;
    const uid_t me = ::getuid();
    QList<qint64> pids;
    for (const QString& n : QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = n.toLongLong(&ok);
        if (ok && pid > 0)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        const QString dir = procRoot + u'/' + QString::number(pid);
        struct stat st {};
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me)
            continue;
        QString exe = linkText(dir + QStringLiteral("/exe"));
        if (exe.endsWith(u" (deleted)"))
            exe.chop(10);
        const QString program = QFileInfo(exe).fileName();
        if (!programNames().contains(program))
            continue;
        const QStringList argv = QString::fromLocal8Bit(readSmall(dir + QStringLiteral("/cmdline")))
                                     .split(QChar(0), Qt::SkipEmptyParts);
        if (argv.contains(u"-contentproc") || argv.contains(u"-forkserver"))
            continue;
        Instance inst;
        inst.pid = pid;
        inst.program = program;
        const QString cwd = linkText(dir + QStringLiteral("/cwd"));
        for (qsizetype i = 1; i + 1 < argv.size(); ++i)
            if (argv[i] == u"-profile" || argv[i] == u"--profile")
                inst.profiles << QDir::cleanPath(QDir(cwd.isEmpty() ? QStringLiteral("/") : cwd).absoluteFilePath(argv[i + 1]));
        out << inst;
    }
    return out;
}

QStringList listedProfiles(const QString& root)
{
    QStringList out;
    const QString ini = root + QStringLiteral("/profiles.ini");
    if (!QFileInfo::exists(ini))
        return out;
    QSettings settings(ini, QSettings::IniFormat);
    for (const QString& group : settings.childGroups()) {
        if (!group.startsWith(u"Profile"))
            continue;
        const QString path = settings.value(group + QStringLiteral("/Path")).toString();
        if (path.isEmpty())
            continue;
        const bool relative = settings.value(group + QStringLiteral("/IsRelative"), 1).toInt() != 0;
        out << QDir::cleanPath(relative ? root + u'/' + path : path);
    }
    return out;
}

// The pid a profile's lock names, 0 when it is not locked.
qint64 lockHolder(const QString& profile)
{
    const QString target = linkText(profile + QStringLiteral("/lock"));
    const qsizetype plus = target.lastIndexOf(u'+');
    return plus < 0 ? 0 : target.mid(plus + 1).toLongLong();
}

QString nameOfProgram(const QString& program)
{
    AppCatalog& catalog = AppCatalog::shared();
    if (auto e = catalog.resolve(program + QStringLiteral(".desktop")); e && !e->name.isEmpty())
        return e->name;
    return QStringLiteral("Firefox");
}

struct ProfileTabs {
    QList<BrowserTabRecord> tabs;
    std::optional<QString> error;
};

std::optional<QByteArray> decompress(const QByteArray& file, QString* why)
{
    if (!file.startsWith(magic)) {
        *why = QStringLiteral("not a Firefox session file");
        return std::nullopt;
    }
    if (file.size() < 12) {
        *why = QStringLiteral("the file is cut short");
        return std::nullopt;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(file.constData()) + 8;
    const uint32_t size = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    if (size > maxJsonBytes) {
        *why = QStringLiteral("the session is too large");
        return std::nullopt;
    }
    QByteArray json(qsizetype(size), Qt::Uninitialized);
    const int n = LZ4_decompress_safe(file.constData() + 12, json.data(), int(file.size() - 12), int(size));
    if (n < 0 || uint32_t(n) != size) {
        *why = QStringLiteral("the file is damaged or cut short");
        return std::nullopt;
    }
    return json;
}

QString text(const nlohmann::json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Each open window's tabs in order, a tab by the history entry it shows.
ProfileTabs readProfile(const QString& profile, const QString& browser)
{
    ProfileTabs out;
    const QString path = profile + QStringLiteral("/sessionstore-backups/recovery.jsonlz4");
    QFile f(path);
    if (!f.exists())
        return out; // nothing saved yet
    auto fail = [&](const QString& why) {
        out.error = QStringLiteral("Could not read ") + path + QStringLiteral(": ") + why;
        return out;
    };
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    if (f.size() > maxFileBytes)
        return fail(QStringLiteral("the file is too large"));
    QString why;
    const auto json = decompress(f.readAll(), &why);
    if (!json)
        return fail(why);
    const auto doc = nlohmann::json::parse(json->constData(), json->constData() + json->size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail(QStringLiteral("the session is no JSON object"));
    const auto windows = doc.find("windows");
    if (windows == doc.end() || !windows->is_array())
        return out;
    for (const auto& window : *windows) {
        const auto tabs = window.is_object() ? window.find("tabs") : window.end();
        if (!window.is_object() || tabs == window.end() || !tabs->is_array())
            continue;
        for (const auto& tab : *tabs) {
            const auto entries = tab.is_object() ? tab.find("entries") : tab.end();
            if (!tab.is_object() || entries == tab.end() || !entries->is_array() || entries->empty())
                continue;
            // "index" counts from 1; without it the tab shows its last entry.
            int64_t index = int64_t(entries->size());
            if (const auto i = tab.find("index"); i != tab.end() && i->is_number_integer())
                index = std::clamp<int64_t>(i->get<int64_t>(), 1, int64_t(entries->size()));
            const auto& entry = (*entries)[size_t(index - 1)];
            if (!entry.is_object())
                continue;
            out.tabs << BrowserTabRecord {text(entry, "title"), text(entry, "url"), browser};
        }
    }
    return out;
}

class FirefoxTabSource final : public BrowserTabSource {
public:
    explicit FirefoxTabSource(FirefoxTabSourceOptions options)
        : options_(std::move(options))
    {
        if (options_.profilesRoot.isEmpty())
            options_.profilesRoot = QDir::homePath() + QStringLiteral("/.mozilla/firefox");
    }

    QStringList browserNames() const override
    {
        QStringList names;
        AppCatalog& catalog = AppCatalog::shared();
        for (const QString& program : programNames())
            if (auto e = catalog.resolve(program + QStringLiteral(".desktop")); e && !e->name.isEmpty()
                && !names.contains(e->name))
                names << e->name;
        return names.isEmpty() ? QStringList {QStringLiteral("Firefox")} : names;
    }

    bool scan(double, Completion done) override
    {
        QList<Instance> instances = runningInstances(options_.procRoot);
        if (instances.isEmpty())
            return false;
        QThreadPool::globalInstance()->start(
            [instances = std::move(instances), root = options_.profilesRoot, done = std::move(done)] {
                const QStringList listed = listedProfiles(root);
                QSet<QString> seen;
                QList<BrowserTabRecord> tabs;
                std::optional<QString> error;
                for (const Instance& inst : instances) {
                    QStringList profiles = inst.profiles;
                    for (const QString& p : listed)
                        if (lockHolder(p) == inst.pid)
                            profiles << p;
                    const QString browser = nameOfProgram(inst.program);
                    for (const QString& p : profiles) {
                        const QString key = QFileInfo(p).canonicalFilePath();
                        if (key.isEmpty() || seen.contains(key))
                            continue;
                        seen.insert(key);
                        ProfileTabs r = readProfile(p, browser);
                        tabs << r.tabs;
                        if (r.error) {
                            logLine(QStringLiteral("⚠️ [BrowserTabSource] ") + *r.error);
                            if (!error)
                                error = r.error;
                        }
                    }
                }
                // One unreadable profile does not hide the tabs of the others.
                if (!tabs.isEmpty())
                    error.reset();
                done(std::move(tabs), std::move(error));
            });
        return true;
    }

private:
    FirefoxTabSourceOptions options_;
};

} // namespace

std::unique_ptr<BrowserTabSource> makeFirefoxTabSource(FirefoxTabSourceOptions options)
{
    return std::make_unique<FirefoxTabSource>(std::move(options));
}

std::unique_ptr<BrowserTabSource> makeLinuxBrowserTabSource() { return makeFirefoxTabSource(); }

} // namespace kestrune
