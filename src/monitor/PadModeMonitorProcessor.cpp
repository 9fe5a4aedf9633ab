/*
 * Reads live system figures from procfs, sysfs, udev links, statvfs and the audio output, with a
 * fallback where a figure cannot be had. The file-based probes fetch their text through
 * readSmallFile, under paths that join builds from the configurable roots, and pick it apart with
 * the small parsers above them. readCPULoad measures the difference between two calls and so keeps
 * counters under a mutex; the other probes leave nothing behind in the object.
 */
#include "monitor/PadModeMonitorProcessor.h"

#include "platform/AudioOutput.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestrune {

namespace {

// /proc and /sys files are small and generated on read; one read() loop
// without Qt's buffering keeps a full sample well under a millisecond.
bool readSmallFile(const std::string& path, std::string& out, size_t limit = 1 << 20)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal that interrupts the read is no failure; the read is simply repeated.
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, size_t(n));
        // Tested after appending, so out can pass the limit by up to one 8192-byte chunk. Stopping
        // here still counts as success, with the text read so far.
        if (out.size() > limit)
            break;
    }
    ::close(fd);
    return true;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view s)
{
    // The cast is needed because isspace is undefined for negative char values.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Takes a decimal number that fills the whole text apart from outer blanks: "42\n" gives 42, while
// "42%" or an overflowing figure gives nothing.
std::optional<int64_t> wholeInt(std::string_view s)
{
    s = trimmed(s);
    if (s.empty() || s.size() > 30)
        return std::nullopt;
    // strtoll needs a terminating NUL, which a view does not promise, hence the copy.
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;
    return v;
}

// Puts root in front of rest, which brings its own leading slash: "/tmp/x/" with "/stat" gives
// "/tmp/x/stat", and "/" with "/home" gives "/home".
std::string join(const QString& root, std::string_view rest)
{
    std::string base = root.toStdString();
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base == "/")
        base.clear();
    base.append(rest);
    return base;
}

// Sorted entry names of a folder (names only, no "." or "..").
std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes "the first match" in the probes repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// mountinfo writes blanks, tabs, line breaks and backslashes as \ooo.
std::string unescapeOctal(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            // The first digit ends at 3 because \377 is 255, the largest byte. \040 gives 4 * 8 =
            // 32, a blank; anything that does not fit the pattern is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(char((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// udev writes unsafe label characters as \xHH.
std::string unescapeHex(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            const std::string hex(s.substr(i + 2, 2));
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            // strtol must have used up both characters, else the backslash is copied literally.
            // "My\x20Disk" becomes "My Disk".
            if (hex.size() == 2 && end == hex.c_str() + 2) {
                out.push_back(char(v));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Types outside this list stay out of the disk figures, which drops tmpfs, proc or nfs mounts.
bool isDiskFileSystem(std::string_view type)
{
    static constexpr std::string_view kTypes[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat",
        "exfat", "ntfs", "ntfs3", "fuseblk", "f2fs", "zfs", "jfs", "reiserfs", "hfs", "hfsplus",
        "nilfs2", "bcachefs", "udf"};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// System partitions the user never thinks of as a disk, as the hidden volumes elsewhere.
bool isSystemMount(std::string_view mountPoint)
{
    for (std::string_view hidden : {std::string_view("/boot"), std::string_view("/efi")}) {
        if (mountPoint == hidden)
            return true;
        // A slash must follow the prefix directly: "/boot/efi" is hidden, "/bootcamp" is not.
        if (mountPoint.size() > hidden.size() && mountPoint.substr(0, hidden.size()) == hidden
            && mountPoint[hidden.size()] == '/')
            return true;
    }
    return false;
}

// A run of blanks counts as one separator, so no field comes out empty. The fields are views into
// line, whose text must outlive them.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

} // namespace

PadModeMonitorProcessor::PadModeMonitorProcessor(MonitorRoots roots)
    : roots_(std::move(roots))
{
}

PadModeMonitorProcessor& PadModeMonitorProcessor::shared()
{
    static PadModeMonitorProcessor instance;
    return instance;
}

// Collects the numbered processor lines of /proc/stat in file order. The summary line has a blank
// after "cpu" instead of a digit and is passed over. When the file cannot be read, out keeps its
// old content.
bool PadModeMonitorProcessor::readCoreTicks(std::vector<CoreTicks>& out) const
{
    std::string text;
    if (!readSmallFile(join(roots_.proc, "/stat"), text))
        return false;
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const char* p = text.data() + pos;
        const char* lineEnd = text.data() + end;
        pos = end + 1;
        if (lineEnd - p < 4 || std::memcmp(p, "cpu", 3) != 0 || !std::isdigit(static_cast<unsigned char>(p[3])))
            continue;
        p += 3;
        char* q = nullptr;
        const unsigned long id = std::strtoul(p, &q, 10);
        if (q == p || q > lineEnd)
            continue;
        p = q;
        // user nice system idle iowait irq softirq steal (guest time is inside user)
        uint64_t v[8] = {};
        for (int i = 0; i < 8 && p < lineEnd; ++i) {
            v[i] = std::strtoull(p, &q, 10);
            if (q == p || q > lineEnd)
                break;
            p = q;
        }
        CoreTicks t;
        // The cap keeps the number within the range of int.
        t.id = int(std::min<unsigned long>(id, 1u << 20));
        // Time spent waiting for I/O goes to idle, so a processor held up by a disk does not look
        // busy.
        t.busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
        t.idle = v[3] + v[4];
        out.push_back(t);
    }
    return !out.empty();
}

// Load is the growth of busy ticks divided by the growth of busy and idle ticks since the previous
// call: 30 busy and 90 idle ticks give 25 %. Callers sharing one object also share the baseline,
// so the measured span reaches back to whichever call came last.
CPULoad PadModeMonitorProcessor::readCPULoad()
{
    std::vector<CoreTicks> now;
    if (!readCoreTicks(now))
        return {};
    std::lock_guard lock(cpuInfoLock_);
    if (!hasPrevCPUInfo_) {
        prevCPUInfo_ = std::move(now);
        hasPrevCPUInfo_ = true;
        return {};
    }
    // Processors come and go (hotplug): pair them by their number, never by position.
    CPULoad result;
    result.cores.reserve(qsizetype(now.size()));
    uint64_t sumBusy = 0, sumIdle = 0;
    for (const CoreTicks& cur : now) {
        const auto prev = std::lower_bound(prevCPUInfo_.begin(), prevCPUInfo_.end(), cur.id,
            [](const CoreTicks& t, int id) { return t.id < id; });
        // A processor without a baseline shows 0 and stays out of the total, but keeps its place
        // in the list; it gets a real figure on the next call.
        if (prev == prevCPUInfo_.end() || prev->id != cur.id) {
            result.cores.append(0);
            continue;
        }
        // A counter that went backwards (reset) counts as no time elapsed.
        const uint64_t busy = cur.busy >= prev->busy ? cur.busy - prev->busy : 0;
        const uint64_t idle = cur.idle >= prev->idle ? cur.idle - prev->idle : 0;
        const uint64_t all = busy + idle;
        result.cores.append(all < 1 ? 0.0 : double(busy) / double(all) * 100.0);
        sumBusy += busy;
        sumIdle += idle;
    }
    // Sorted for the binary search of the next call, and after the loop so that cores keeps the
    // file's order.
    std::sort(now.begin(), now.end(), [](const CoreTicks& a, const CoreTicks& b) { return a.id < b.id; });
    prevCPUInfo_ = std::move(now);
    const uint64_t sumAll = sumBusy + sumIdle;
    // No tick passed on the paired processors, as when two calls follow closely. This also avoids
    // dividing by zero, and the baseline has moved on already.
    if (sumAll < 1)
        return {};
    result.total = double(sumBusy) / double(sumAll) * 100.0;
    return result;
}

// The first card in name order with a readable number decides; a card that lacks the file or holds
// something else is passed over.
double PadModeMonitorProcessor::readGPULoad()
{
    const std::string drm = join(roots_.sys, "/class/drm");
    std::string text;
    for (const std::string& name : folderEntries(drm)) {
        // "card0" is a device; "card0-DP-1" is one of its connectors.
        if (name.size() < 5 || name.compare(0, 4, "card") != 0
            || !std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (!readSmallFile(drm + "/" + name + "/device/gpu_busy_percent", text, 64))
            continue;
        if (auto v = wholeInt(text))
            return double(std::clamp<int64_t>(*v, 0, 100));
    }
    return 0;
}

// Shares the fallback of 40 between an unreadable file, a missing field and a total of 0, which
// would otherwise be a divisor.
double PadModeMonitorProcessor::readMemoryUsage()
{
    std::string text;
    if (!readSmallFile(join(roots_.proc, "/meminfo"), text))
        return 40;
    auto field = [&](std::string_view key) -> std::optional<uint64_t> {
        size_t at = 0;
        while ((at = text.find(key, at)) != std::string::npos) {
            // The key has to begin a line; a match inside another field's text is stepped over.
            if (at == 0 || text[at - 1] == '\n') {
                // strtoull skips the padding and stops at the unit. The unit can be ignored
                // because both fields carry the same one and just their ratio is used.
                const char* p = text.c_str() + at + key.size();
                char* q = nullptr;
                const unsigned long long v = std::strtoull(p, &q, 10);
                if (q != p)
                    return v;
                return std::nullopt;
            }
            at += key.size();
        }
        return std::nullopt;
    };
    const auto total = field("MemTotal:");
    const auto available = field("MemAvailable:");
    if (!total || !available || *total == 0)
        return 40;
    // Unsigned subtraction would wrap to a huge number if available exceeded total. With 16000 and
    // 4000, used is 12000 and the result 75 %.
    const uint64_t used = *total > *available ? *total - *available : 0;
    return double(used) / double(*total) * 100.0;
}

int64_t PadModeMonitorProcessor::readVolume()
{
    const std::optional<double> scalar = AudioOutput::shared().volume();
    // NaN and infinity must go before the conversion below, since turning them into an integer is
    // undefined.
    if (!scalar || !std::isfinite(*scalar))
        return 50;
    // Software boost can go past 100 %; the figure stays a percentage.
    return std::clamp<int64_t>(int64_t(std::trunc(*scalar * 100.0)), 0, 100);
}

bool PadModeMonitorProcessor::readMute()
{
    return AudioOutput::shared().isMuted().value_or(false);
}

// The first battery in name order that is not marked as a peripheral's decides; a further one is
// not looked at.
BatteryState PadModeMonitorProcessor::readBattery()
{
    const std::string folder = join(roots_.sys, "/class/power_supply");
    std::string text;
    for (const std::string& name : folderEntries(folder)) {
        const std::string base = folder + "/" + name;
        if (!readSmallFile(base + "/type", text, 64) || trimmed(text) != "Battery")
            continue;
        // Mice, keyboards and headsets report batteries of their own.
        if (readSmallFile(base + "/scope", text, 64) && trimmed(text) == "Device")
            continue;
        BatteryState state;
        // Stands when the capacity cannot be read. The charging flag needs the exact status
        // "Charging", so a battery reporting "Full" counts as not charging.
        state.percent = 100;
        if (readSmallFile(base + "/capacity", text, 64))
            if (auto v = wholeInt(text))
                state.percent = *v;
        state.isCharging = readSmallFile(base + "/status", text, 64) && trimmed(text) == "Charging";
        return state;
    }
    return {};
}

// Goes through the mount table in its own order. A line has to pass the type and mount point
// filters, the check for repeats and statvfs; it is then named by its udev label or, failing that,
// by the last part of its mount point.
QList<DiskInfo> PadModeMonitorProcessor::readDiskInfos()
{
    QList<DiskInfo> disks;
    std::string text;
    if (!readSmallFile(join(roots_.proc, "/self/mountinfo"), text))
        return disks;

    // Labels by device, from udev's by-label links.
    std::vector<std::pair<QString, QString>> labels; // canonical device path, label
    const std::string byLabel = join(roots_.dev, "/disk/by-label");
    for (const std::string& name : folderEntries(byLabel)) {
        // Resolves the link to the device node; the result is empty for a dangling link, which is
        // then left out.
        const QString device = QFileInfo(QString::fromStdString(byLabel + "/" + name)).canonicalFilePath();
        if (!device.isEmpty())
            labels.emplace_back(device, QString::fromStdString(unescapeHex(name)));
    }

    std::vector<std::string> seenDevices;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        const auto f = splitFields(line);
        // The number of optional fields varies, so the lone "-" is the landmark for type and
        // source. Six fields must stand before it and three must begin with it for the accesses
        // below to be in range.
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3)
            continue;
        const std::string_view type = *(dash + 1);
        const std::string source = unescapeOctal(*(dash + 2));
        const std::string device(f[2]);
        const std::string mountPoint = unescapeOctal(f[4]);
        if (!isDiskFileSystem(type) || isSystemMount(mountPoint) || mountPoint.empty() || mountPoint[0] != '/')
            continue;
        // Bind mounts and btrfs subvolumes show one file system again.
        if (std::find(seenDevices.begin(), seenDevices.end(), device) != seenDevices.end())
            continue;
        struct statvfs st {};
        // A file system without blocks has no size to show.
        if (::statvfs(join(roots_.fs, mountPoint).c_str(), &st) != 0 || st.f_blocks == 0)
            continue;
        // Noted after statvfs has succeeded, so a mount that fails does not shut out another mount
        // of the same device.
        seenDevices.push_back(device);

        QString name;
        if (source.rfind("/dev/", 0) == 0 && !labels.empty()) {
            // Drops the four characters "/dev" so that the configured root takes their place:
            // "/dev/sda1" is looked up as "/sda1" below it. Resolving links here as well lets
            // aliases of a device match the label table.
            const QString dev = QFileInfo(QString::fromStdString(join(roots_.dev, source.substr(4)))).canonicalFilePath();
            for (const auto& [path, label] : labels)
                if (!dev.isEmpty() && path == dev) {
                    name = label;
                    break;
                }
        }
        if (name.isEmpty()) {
            const QString mp = QString::fromStdString(mountPoint);
            // Takes the last non-empty part, so "/media/usb" is shown as "usb".
            name = mp == QLatin1String("/") ? mp : mp.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
        }
        // statvfs counts blocks in units of f_frsize; f_bsize steps in where that is 0.
        const auto frsize = uint64_t(st.f_frsize ? st.f_frsize : st.f_bsize);
        const auto clampBytes = [](long double v) {
            // Converting a floating-point value beyond the range of int64_t is undefined, so
            // figures from 9.2e18 up become INT64_MAX.
            return v >= 9.2e18L ? INT64_MAX : int64_t(v);
        };
        // f_bavail leaves out the blocks reserved for root, so the second figure is what ordinary
        // users can still fill.
        disks.append(DiskInfo{name, clampBytes((long double)st.f_blocks * frsize),
            clampBytes((long double)st.f_bavail * frsize)});
    }
    return disks;
}

int64_t PadModeMonitorProcessor::readWiFiRSSI()
{
    std::string text;
    if (!readSmallFile(join(roots_.proc, "/net/wireless"), text))
        return 0;
    // Two header lines, then "iface: status link level noise ...".
    size_t pos = 0;
    for (int line = 0; pos < text.size(); ++line) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view row(text.data() + pos, end - pos);
        pos = end + 1;
        const size_t colon = row.find(':');
        if (line < 2 || colon == std::string_view::npos)
            continue;
        const auto f = splitFields(row.substr(colon + 1));
        // The first row with a colon settles the answer, also when it turns out unusable; later
        // interfaces are not tried.
        if (f.size() < 3)
            return 0;
        const std::string level(f[2]);
        char* q = nullptr;
        // Handles the form "-56." with its trailing dot. A positive 200 is taken as a byte below
        // and becomes 200 - 256 = -56.
        const double dbm = std::strtod(level.c_str(), &q);
        if (q == level.c_str() || !std::isfinite(dbm))
            return 0;
        // Some drivers give the dBm figure as an unsigned byte.
        if (dbm > 0 && dbm < 256)
            return int64_t(dbm) - 256;
        // What is left is 0, a negative figure or one from 256 up; values outside -256 to 0 count
        // as no reading.
        if (dbm <= -256 || dbm > 0)
            return 0;
        return int64_t(std::trunc(dbm));
    }
    return 0;
}

} // namespace kestrune
