// Open tabs of a running Firefox, from the session file it keeps in each
// profile it has open: "mozLz40\0", the decompressed size as a 32-bit
// little-endian number, then one LZ4 block of JSON. The file comes from
// outside the host: it is decoded and read as a stream, with bounds on what
// is read, held and kept, and nothing in it can block the scan.
#include "platform/AppCatalog.h"
#include "platform/BrowserTabSource.h"

#include "core/Log.h"
#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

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

// The profiles of "profiles.ini": its [ProfileN] groups with their Path and
// IsRelative keys, as Firefox writes them.
QStringList listedProfiles(const QString& root)
{
    QStringList out;
    const QString ini = root + QStringLiteral("/profiles.ini");
    if (!QFileInfo::exists(ini))
        return out;
    const auto bytes = readRegularFile(ini, 1 << 20);
    if (!bytes)
        return out;
    struct Group {
        QString path;
        bool relative = true;
    };
    std::optional<Group> group;
    auto flush = [&] {
        if (group && !group->path.isEmpty())
            out << QDir::cleanPath(group->relative ? root + u'/' + group->path : group->path);
        group.reset();
    };
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            flush();
            if (line.mid(1).startsWith(u"Profile"))
                group.emplace();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!group || eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == u"Path")
            group->path = value;
        else if (name == u"IsRelative")
            group->relative = value.toInt() != 0;
    }
    flush();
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

// Set when the application quits, so that a scan still reading stops at its
// next chunk instead of holding up the exit.
std::atomic<bool> quitting {false};

// The LZ4 block, decoded a chunk at a time: only the 64 KB a match may reach
// back and the chunk at hand are held, whatever size the file declares.
class Lz4Stream {
public:
    enum class State { Running, Done, Damaged, Stopped };

    Lz4Stream(const char* in, const char* end, uint32_t declared)
        : in_(in)
        , end_(end)
        , left_(declared)
        , buffer_(window + chunk)
    {
    }

    // The next decoded bytes; empty at the end of the block or on a fault.
    std::string_view next()
    {
        if (state_ != State::Running)
            return {};
        if (quitting.load(std::memory_order_relaxed)) {
            state_ = State::Stopped;
            return {};
        }
        if (pos_ == buffer_.size()) {
            std::memmove(buffer_.data(), buffer_.data() + pos_ - window, window);
            pos_ = window;
        }
        const size_t from = pos_;
        while (pos_ < buffer_.size() && state_ == State::Running)
            step();
        return {buffer_.data() + from, pos_ - from};
    }

    State state() const { return state_; }

private:
    static constexpr size_t window = 64 * 1024; // farthest a match reaches back
    static constexpr size_t chunk = 256 * 1024;
    enum class Phase { Token, Literals, Offset, Match };

    void damage() { state_ = State::Damaged; }

    // A length of 15 goes on in bytes of 255 until a smaller one.
    bool extend(size_t* n)
    {
        for (;;) {
            if (in_ == end_)
                return false;
            const auto b = uint8_t(*in_++);
            *n += b;
            if (b != 255)
                return true;
        }
    }

    void step()
    {
        switch (phase_) {
        case Phase::Token: {
            if (in_ == end_)
                return damage(); // the last sequence ends on its literals
            token_ = uint8_t(*in_++);
            count_ = token_ >> 4;
            if (count_ == 15 && !extend(&count_))
                return damage();
            if (count_ > left_)
                return damage();
            phase_ = Phase::Literals;
            return;
        }
        case Phase::Literals: {
            const size_t n = std::min({count_, size_t(end_ - in_), buffer_.size() - pos_});
            if (count_ > 0 && n == 0)
                return damage();
            std::memcpy(buffer_.data() + pos_, in_, n);
            in_ += n;
            advance(n);
            if (count_ == 0)
                phase_ = Phase::Offset;
            return;
        }
        case Phase::Offset: {
            if (in_ == end_) {
                state_ = left_ == 0 ? State::Done : State::Damaged;
                return;
            }
            if (end_ - in_ < 2)
                return damage();
            offset_ = size_t(uint8_t(in_[0])) | size_t(uint8_t(in_[1])) << 8;
            in_ += 2;
            if (offset_ == 0 || offset_ > produced_)
                return damage();
            count_ = token_ & 15;
            if (count_ == 15 && !extend(&count_))
                return damage();
            count_ += 4;
            if (count_ > left_)
                return damage();
            phase_ = Phase::Match;
            return;
        }
        case Phase::Match: {
            const size_t n = std::min(count_, buffer_.size() - pos_);
            char* to = buffer_.data() + pos_;
            const char* from = to - offset_;
            if (offset_ >= n)
                std::memcpy(to, from, n);
            else
                for (size_t i = 0; i < n; ++i) // the copy overlaps what it writes
                    to[i] = from[i];
            advance(n);
            if (count_ == 0)
                phase_ = Phase::Token;
            return;
        }
        }
    }

    void advance(size_t n)
    {
        pos_ += n;
        count_ -= n;
        left_ -= n;
        produced_ += n;
    }

    const char* in_;
    const char* end_;
    size_t left_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    uint64_t produced_ = 0;
    State state_ = State::Running;
    Phase phase_ = Phase::Token;
    uint8_t token_ = 0;
    size_t count_ = 0;
    size_t offset_ = 0;
};

// The tabs of a session, read as it streams out of the decoder: only the
// title and address of each tab's history entries are kept, everything else
// is checked and passed over, so memory is bounded by what is kept.
class SessionReader {
public:
    explicit SessionReader(Lz4Stream& in)
        : in_(in)
    {
    }

    ProfileTabs read(const QString& browser)
    {
        browser_ = browser;
        ProfileTabs out;
        ws();
        bool ok = peek() == '{' && object([&](const std::string& key) {
            return key == "windows" && peek() == '[' ? array([&] { return window(); }) : skipValue();
        });
        if (ok) {
            ws();
            ok = peek() < 0;
        }
        if (in_.state() == Lz4Stream::State::Stopped)
            out.error = QStringLiteral("the scan was stopped");
        else if (in_.state() == Lz4Stream::State::Damaged)
            out.error = QStringLiteral("the file is damaged or cut short");
        else if (tooLarge_)
            out.error = QStringLiteral("the session is too large");
        else if (!ok)
            out.error = QStringLiteral("the session is no JSON object");
        else
            out.tabs = std::move(tabs_);
        return out;
    }

private:
    // Titles and addresses held at once; a session of thousands of tabs
    // holds a few MB.
    static constexpr size_t maxHeldBytes = 32 * 1024 * 1024;
    static constexpr size_t entryCost = 64;
    static constexpr size_t maxDepth = 4096;

    struct Entry {
        bool isObject = false;
        std::string title;
        std::string url;
    };

    int peek()
    {
        if (p_ == e_) {
            const std::string_view next = in_.next();
            p_ = next.data();
            e_ = p_ + next.size();
            if (p_ == e_)
                return -1;
        }
        return uint8_t(*p_);
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++p_;
        return c;
    }
    void ws()
    {
        for (int c = peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = peek())
            ++p_;
    }
    bool eat(char c)
    {
        ws();
        return get() == uint8_t(c);
    }

    bool hold(size_t bytes)
    {
        held_ += bytes;
        if (held_ > maxHeldBytes)
            tooLarge_ = true;
        return !tooLarge_;
    }

    static void appendUtf8(std::string* out, uint32_t cp)
    {
        if (cp < 0x80) {
            *out += char(cp);
        } else if (cp < 0x800) {
            *out += char(0xc0 | cp >> 6);
            *out += char(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            *out += char(0xe0 | cp >> 12);
            *out += char(0x80 | (cp >> 6 & 0x3f));
            *out += char(0x80 | (cp & 0x3f));
        } else {
            *out += char(0xf0 | cp >> 18);
            *out += char(0x80 | (cp >> 12 & 0x3f));
            *out += char(0x80 | (cp >> 6 & 0x3f));
            *out += char(0x80 | (cp & 0x3f));
        }
    }

    bool hex4(uint32_t* v)
    {
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = get();
            const int d = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'         ? c - 'a' + 10
                : c >= 'A' && c <= 'F'         ? c - 'A' + 10
                                               : -1;
            if (d < 0)
                return false;
            *v = *v << 4 | uint32_t(d);
        }
        return true;
    }

    // A string at the reader; out, when given, receives at most keep bytes of
    // it, each of them held against the budget unless it is a key.
    bool string(std::string* out, size_t keep = std::numeric_limits<size_t>::max(), bool held = true)
    {
        if (get() != '"')
            return false;
        auto put = [&](auto&& append) {
            if (!out || out->size() >= keep)
                return true;
            const size_t before = out->size();
            append();
            return !held || hold(out->size() - before);
        };
        for (;;) {
            // Plain runs go over in one piece.
            const char* run = p_;
            while (p_ != e_ && *p_ != '"' && *p_ != '\\' && uint8_t(*p_) >= 0x20)
                ++p_;
            if (p_ != run && !put([&] { out->append(run, std::min(size_t(p_ - run), keep - out->size())); }))
                return false;
            const int c = get();
            if (c == '"')
                return true;
            if (c < 0x20)
                return false; // the end, or a control character JSON does not allow
            if (c != '\\') {
                if (!put([&] { *out += char(c); }))
                    return false;
                continue;
            }
            const int e = get();
            uint32_t cp = 0;
            switch (e) {
            case '"': case '\\': case '/': cp = uint32_t(e); break;
            case 'b': cp = '\b'; break;
            case 'f': cp = '\f'; break;
            case 'n': cp = '\n'; break;
            case 'r': cp = '\r'; break;
            case 't': cp = '\t'; break;
            case 'u': {
                if (!hex4(&cp))
                    return false;
                if (cp >= 0xd800 && cp < 0xdc00 && peek() == '\\') {
                    // A pair stands for one character beyond the first plane.
                    ++p_;
                    uint32_t low = 0;
                    if (get() != 'u' || !hex4(&low))
                        return false;
                    cp = low >= 0xdc00 && low < 0xe000 ? 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00) : 0xfffd;
                } else if (cp >= 0xd800 && cp < 0xe000) {
                    cp = 0xfffd;
                }
                break;
            }
            default:
                return false;
            }
            if (!put([&] { appendUtf8(out, cp); }))
                return false;
        }
    }

    // A number at the reader; integer, when given, receives its value when it
    // is written without fraction or exponent (beyond 64 bits, the nearest end).
    bool number(std::optional<int64_t>* integer)
    {
        const bool negative = peek() == '-';
        if (negative)
            ++p_;
        int c = get();
        if (c < '0' || c > '9')
            return false;
        int64_t value = 0;
        const int64_t limit = std::numeric_limits<int64_t>::max();
        for (bool first = true;; first = false) {
            if (!first) {
                c = peek();
                if (c < '0' || c > '9')
                    break;
                ++p_;
            }
            value = value > (limit - (c - '0')) / 10 ? limit : value * 10 + (c - '0');
            if (first && c == '0')
                break; // no leading zeros
        }
        bool whole = true;
        if (peek() == '.') {
            ++p_;
            whole = false;
            if (c = get(); c < '0' || c > '9')
                return false;
            while ((c = peek()) >= '0' && c <= '9')
                ++p_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++p_;
            whole = false;
            if (peek() == '+' || peek() == '-')
                ++p_;
            if (c = get(); c < '0' || c > '9')
                return false;
            while ((c = peek()) >= '0' && c <= '9')
                ++p_;
        }
        if (integer)
            *integer = whole ? std::optional<int64_t>(negative ? -value : value) : std::nullopt;
        return true;
    }

    bool literal()
    {
        for (const char* word : {"true", "false", "null"}) {
            if (peek() != uint8_t(word[0]))
                continue;
            for (const char* w = word; *w; ++w)
                if (get() != uint8_t(*w))
                    return false;
            return true;
        }
        return false;
    }

    bool key(std::string* out)
    {
        ws();
        out->clear();
        // Longer keys than these are none the reader looks for.
        return peek() == '"' && string(out, 16, false) && eat(':');
    }

    // Any value, checked and passed over without recursion.
    bool skipValue()
    {
        std::string closers;
        std::string ignored;
        for (;;) {
            ws();
            const int c = peek();
            if (c == '{' || c == '[') {
                ++p_;
                const char closer = c == '{' ? '}' : ']';
                ws();
                if (peek() == uint8_t(closer)) {
                    ++p_;
                } else {
                    if (closers.size() >= maxDepth)
                        return false;
                    closers += closer;
                    if (closer == '}' && !key(&ignored))
                        return false;
                    continue;
                }
            } else if (c == '"') {
                if (!string(nullptr))
                    return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!number(nullptr))
                    return false;
            } else if (!literal()) {
                return false;
            }
            // After a value: the next one of its container, or the container's end.
            for (;;) {
                if (closers.empty())
                    return true;
                ws();
                const int d = get();
                if (d == ',') {
                    if (closers.back() == '}' && !key(&ignored))
                        return false;
                    break;
                }
                if (d != uint8_t(closers.back()))
                    return false;
                closers.pop_back();
            }
        }
    }

    // The items of a container between open and close, each read by item.
    template<class Item>
    bool items(char open, char close, Item&& item)
    {
        if (!eat(open))
            return false;
        ws();
        if (peek() == uint8_t(close))
            return ++p_, true;
        for (;;) {
            ws();
            if (!item())
                return false;
            ws();
            const int c = get();
            if (c == uint8_t(close))
                return true;
            if (c != ',')
                return false;
        }
    }

    // An object at the reader; member reads the value of each key.
    template<class Member>
    bool object(Member&& member)
    {
        std::string k;
        return items('{', '}', [&] { return key(&k) && (ws(), member(k)); });
    }

    template<class Element>
    bool array(Element&& element)
    {
        return items('[', ']', element);
    }

    bool window()
    {
        if (peek() != '{')
            return skipValue();
        return object([&](const std::string& k) {
            return k == "tabs" && peek() == '[' ? array([&] { return tab(); }) : skipValue();
        });
    }

    // Each open tab by the history entry it shows.
    bool tab()
    {
        if (peek() != '{')
            return skipValue();
        std::vector<Entry> entries;
        size_t pending = 0;
        std::optional<int64_t> index;
        auto drop = [&] {
            held_ -= pending;
            pending = 0;
            entries.clear();
        };
        const bool ok = object([&](const std::string& k) {
            if (k == "entries") {
                drop(); // a later key wins
                if (peek() != '[')
                    return skipValue();
                return array([&] {
                    Entry e;
                    const size_t before = held_;
                    if (!hold(entryCost))
                        return false;
                    if (peek() == '{') {
                        e.isObject = true;
                        if (!object([&](const std::string& f) {
                                std::string* field = f == "title" ? &e.title : f == "url" ? &e.url : nullptr;
                                return field && peek() == '"' ? string(field) : skipValue();
                            }))
                            return false;
                    } else if (!skipValue()) {
                        return false;
                    }
                    pending += held_ - before;
                    entries.push_back(std::move(e));
                    return true;
                });
            }
            if (k == "index") {
                index.reset();
                if (const int c = peek(); c == '-' || (c >= '0' && c <= '9'))
                    return number(&index);
                return skipValue();
            }
            return skipValue();
        });
        if (!ok)
            return false;
        if (!entries.empty()) {
            // "index" counts from 1; without it the tab shows its last entry.
            const auto n = int64_t(entries.size());
            const Entry& entry = entries[size_t(std::clamp<int64_t>(index.value_or(n), 1, n) - 1)];
            if (entry.isObject) {
                tabs_ << BrowserTabRecord {QString::fromStdString(entry.title), QString::fromStdString(entry.url),
                                           browser_};
                // Kept as UTF-16, at most twice the bytes.
                if (!hold(entryCost + 2 * (entry.title.size() + entry.url.size())))
                    return false;
            }
        }
        drop();
        return true;
    }

    Lz4Stream& in_;
    const char* p_ = nullptr;
    const char* e_ = nullptr;
    QString browser_;
    QList<BrowserTabRecord> tabs_;
    size_t held_ = 0;
    bool tooLarge_ = false;
};

// Each open window's tabs in order. The file is read only when it is a
// regular file: a FIFO would block the scan and a device never end.
ProfileTabs readProfile(const QString& profile, const QString& browser)
{
    const QString path = profile + QStringLiteral("/sessionstore-backups/recovery.jsonlz4");
    if (!QFileInfo::exists(path))
        return {}; // nothing saved yet
    auto fail = [&](const QString& why) {
        return ProfileTabs {{}, QStringLiteral("Could not read ") + path + QStringLiteral(": ") + why};
    };
    QString why;
    const auto file = readRegularFile(path, maxFileBytes, &why);
    if (!file)
        return fail(why);
    if (!file->startsWith(magic))
        return fail(QStringLiteral("not a Firefox session file"));
    if (file->size() < 12)
        return fail(QStringLiteral("the file is cut short"));
    const auto* b = reinterpret_cast<const unsigned char*>(file->constData()) + 8;
    const uint32_t size = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    if (size > maxJsonBytes)
        return fail(QStringLiteral("the session is too large"));
    Lz4Stream stream(file->constData() + 12, file->constData() + file->size(), size);
    ProfileTabs out = SessionReader(stream).read(browser);
    if (out.error)
        return fail(*out.error);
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
        static const bool watchingQuit = [] {
            if (auto* app = QCoreApplication::instance())
                QObject::connect(app, &QCoreApplication::aboutToQuit, [] { quitting = true; });
            return true;
        }();
        (void)watchingQuit;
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
