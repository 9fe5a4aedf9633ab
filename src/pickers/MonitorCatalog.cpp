/*
 * Turns tables of looks into the MONITOR drawer's categories, with a complete action URL in each
 * option. monitorCategories runs through the tables in drawer order, opens a category with
 * category() and fills it through addNumbered, which joins a URL prefix to a look's format; the VU
 * meter's options are composed in place. The DISK URLs depend on the arguments, so the list must
 * be built anew when the disk or the volumes change. Category names double as keys that
 * MonitorDrawerModel compares literally, line breaks included.
 */
#include "pickers/MonitorCatalog.h"

#include "monitor/PadModeMonitorProcessor.h"
#include "pickers/CatalogueIds.h"
#include "pickers/DrawerUrl.h"

namespace kestrune {

namespace {

// format is the value written into the URL, name the text shown after the option's number.
struct Look {
    const char* format;
    const char* name;
};

// Shared by the analog clock, the gauges and the disk, and added after their own looks. The
// digital table holds its own entries for these four, with a "digital_" prefix.
constexpr Look brandLooks[] = {{"vl_black", "V Black"}, {"vl_blue", "V Blue"}, {"bh_silver", "B Silver"},
                               {"bh_black", "B Black"}};

// Each format here starts with "digital": MonitorDrawerModel tells the two clocks apart by that
// prefix, since both have the kind "clock". A format without it would be read back as the analog
// clock.
constexpr Look digitalLooks[] = {
    {"digital1", "Standard LED"},     {"digital2", "Cyberpunk"},      {"digital3", "Minimalist"},
    {"digital4", "Retro LCD"},        {"digital5", "Flip Clock"},     {"digital6", "Synthwave"},
    {"digital7", "Dot Matrix"},       {"digital8", "Gold Elegance"},  {"digital9", "Holographic Blue"},
    {"digital10", "CRT Monospace"},   {"digital_vl_black", "V Black"}, {"digital_vl_blue", "V Blue"},
    {"digital_bh_silver", "B Silver"}, {"digital_bh_black", "B Black"},
};

constexpr Look analogLooks[] = {
    {"analog1", "Standard"}, {"analog2", "Swiss Station"}, {"analog3", "Dark Minimalist"}, {"analog4", "Neon Glow"},
    {"analog5", "Vintage"},  {"analog6", "Radar"},         {"analog7", "Bauhaus"},         {"analog8", "Hologram"},
    {"analog9", "Skeleton"}, {"analog10", "Chronograph"},  {"analog11", "Avionics"},
};

constexpr Look diskLooks[] = {{"text", "Text"},
                              {"dashboard", "Dashboard"},
                              {"dots", "Dots"},
                              {"cyberpunk", "Cyberpunk"},
                              {"crt", "CRT Monospace"}};

// kind is the URL's path segment and must have an entry in the kinds table of
// MonitorDrawerModel.cpp, or a saved option does not lead back to its category. The arrays behind
// looks live as long as the static table below; copying a Gauge does not extend them.
struct Gauge {
    const char* name;
    const char* icon;
    const char* kind;
    std::initializer_list<Look> looks; // before the brand looks
};

const Gauge gauges[] = {
    {"CPU\nAVR", "cpu", "cpu",
     {{"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"}, {"cyberpunk", "Cyberpunk"},
      {"minimal", "Minimal"}, {"tachometer", "Tachometer"}}},
    {"CPU\nCORE", "cpu", "cpu_core",
     {{"ring", "Ring"}, {"text", "Text"}, {"bar", "Bar"}, {"dots", "Dots"}, {"cyberpunk", "Cyberpunk"},
      {"eq_bars", "EQ Bars"}}},
    {"GPU", "cpu", "gpu",
     {{"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"}, {"cyberpunk", "Cyberpunk"},
      {"minimal", "Minimal"}, {"tachometer", "Tachometer"}}},
    {"MEMORY", "memorychip", "mem",
     {{"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"}, {"cyberpunk", "Cyberpunk"},
      {"minimal", "Minimal"}, {"linear_led", "Linear LED"}}},
    {"BATT\nPower", "battery.100", "bat",
     {{"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"}, {"cyberpunk", "Cyberpunk"},
      {"minimal", "Minimal"}, {"power_cell", "Power Cell"}}},
    {"Wi-Fi", "wifi", "wifi",
     {{"ring", "Ring"}, {"text", "Text"}, {"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"},
      {"wave", "Wave"}, {"cyberpunk", "Cyberpunk"}, {"minimal", "Minimal"}, {"bignumber", "Big Number"},
      {"radar", "Radar Scope"}}},
};

struct VuTheme {
    const char* value;
    const char* name;
};
constexpr VuTheme vuThemes[] = {{"vintage", "Vintage"},   {"modern", "Dark Modern"}, {"vl_black", "V Black"},
                                {"vl_blue", "V Blue"},    {"bh_silver", "B Silver"}, {"bh_black", "B Black"}};

const QString clockEmoji = QString::fromUtf8("\U0001F570\uFE0F");

MonitorDrawerCategory category(const char* name, const char* icon)
{
    return {freshCatalogueId(), QString::fromUtf8(name), QString::fromLatin1(icon), {}};
}

// Numbered options "k: look" with url prefix + format.
void addNumbered(MonitorDrawerCategory& c, const QString& urlPrefix, const Look* looks, size_t n,
                 const QString& emoji)
{
    // The number comes from the options already there, so a second call continues the count: the
    // analog clock's 11 own looks are followed by "12: V Black".
    for (size_t i = 0; i < n; ++i) {
        c.options.append({freshCatalogueId(),
                          QString::number(c.options.size() + 1) + QStringLiteral(": ") + QString::fromLatin1(looks[i].name),
                          urlPrefix + QString::fromLatin1(looks[i].format), QString(), emoji});
    }
}

// Takes the length from the array's type. The gauges' looks are initializer lists, not arrays, and
// go to the pointer overload directly.
template <size_t N>
void addNumbered(MonitorDrawerCategory& c, const QString& urlPrefix, const Look (&looks)[N], const QString& emoji)
{
    addNumbered(c, urlPrefix, looks, N, emoji);
}

// The clock and the two timers share the 14 digital looks; their URLs differ in the kind.
MonitorDrawerCategory digitalCategory(const char* name, const char* icon, const char* kind, const QString& emoji)
{
    MonitorDrawerCategory c = category(name, icon);
    addNumbered(c, QStringLiteral("sys://monitor/") + QString::fromLatin1(kind) + QStringLiteral("?format="), digitalLooks, emoji);
    return c;
}

} // namespace

QStringList mountedVolumeNames(PadModeMonitorProcessor& probes)
{
    QStringList names;
    // Blank names are dropped: an empty disk name stands for "none chosen" in monitorCategories.
    for (const DiskInfo& disk : probes.readDiskInfos())
        if (!disk.name.isEmpty())
            names << disk.name;
    return names;
}

QStringList mountedVolumeNames() { return mountedVolumeNames(PadModeMonitorProcessor::shared()); }

QList<MonitorDrawerCategory> monitorCategories(const QString& selectedDiskName, const QStringList& volumeNames)
{
    QList<MonitorDrawerCategory> out;
    out.reserve(12);

    out.append(digitalCategory("Digital\nCLOCK", "clock.badge.exclamationmark", "clock", clockEmoji));

    MonitorDrawerCategory analog = category("Analog\nCLOCK", "clock");
    const QString clockPrefix = QStringLiteral("sys://monitor/clock?format=");
    addNumbered(analog, clockPrefix, analogLooks, clockEmoji);
    addNumbered(analog, clockPrefix, brandLooks, clockEmoji);
    out.append(analog);

    // GPU, for example, gets 6 looks of its own and the 4 brand looks, 10 options from "1: Bar" to
    // "10: B Black".
    for (const Gauge& g : gauges) {
        MonitorDrawerCategory c = category(g.name, g.icon);
        const QString prefix = QStringLiteral("sys://monitor/") + QString::fromLatin1(g.kind) + QStringLiteral("?format=");
        addNumbered(c, prefix, g.looks.begin(), g.looks.size(), QString());
        addNumbered(c, prefix, brandLooks, QString());
        out.append(c);
    }

    // The disk's name is a label anyone can give a disk: it goes in as a
    // value, so "&" or "=" in it cannot add query items.
    QString volume = selectedDiskName;
    // A chosen name is used even when volumeNames does not list it, so the options can still name
    // an unmounted disk.
    if (volume.isEmpty())
        volume = volumeNames.isEmpty() ? QString::fromLatin1(fallbackVolumeName) : volumeNames.first();
    MonitorDrawerCategory disk = category("DISK", "internaldrive");
    const QString diskEmoji = QString::fromUtf8("\U0001F4BD");
    // format stands last because addNumbered appends the look's value to the end of the prefix.
    const QString diskPrefix = QStringLiteral("sys://monitor/disk?name=") + encodeQueryComponent(volume) + QStringLiteral("&format=");
    addNumbered(disk, diskPrefix, diskLooks, diskEmoji);
    addNumbered(disk, diskPrefix, brandLooks, diskEmoji);
    out.append(disk);

    out.append(digitalCategory("VEXOR\nTimer", "timer", "vexortimer", QString::fromUtf8("\u23F1\uFE0F")));
    out.append(digitalCategory("Kitchen\nTimer", "alarm", "kitchentimer", QString::fromUtf8("\u23F2\uFE0F")));

    MonitorDrawerCategory vu = category("VU\nMETER", "waveform");
    for (const VuTheme& t : vuThemes) {
        const QString theme = QString::fromLatin1(t.value);
        const QString name = QString::fromLatin1(t.name);
        // Three unnumbered options per theme, such as "LR Stereo (Vintage)" with
        // channel=lr&theme=vintage. The first element spells out std::pair so that the list's type
        // can be deduced; the bare braces after it take that type.
        for (const auto& [prefix, channel] : {std::pair{"LR Stereo (", "lr"}, {"L ch (", "l"}, {"R ch (", "r"}})
            vu.options.append({freshCatalogueId(), QString::fromLatin1(prefix) + name + u')',
                               QStringLiteral("sys://monitor/vumeter?channel=") + QString::fromLatin1(channel) + QStringLiteral("&theme=") + theme,
                               QString(), QString()});
    }
    out.append(vu);
    return out;
}

} // namespace kestrune
