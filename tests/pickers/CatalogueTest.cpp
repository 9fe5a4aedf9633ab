/*
 * Pins the monitor and control option catalogues row by row, along with the URLs their rows carry.
 * The helpers turn a freshly built catalogue into tab-separated lines, which are compared with a
 * stored .tsv fixture, while the ids, different in each build, are checked apart from the text.
 * Table-driven tests then build catalogues from chosen inputs and parse the resulting URLs back,
 * so that escaping is checked in both directions. One test runs a system info feed over fixture
 * directory trees to tie the volume names offered here to the disk names it sends.
 */
#include "monitor/SystemInfoFeed.h"
#include "pickers/ControlCatalog.h"
#include "pickers/DrawerUrl.h"
#include "pickers/MonitorCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>
#include <mutex>

using namespace kestrune;

namespace {

// A catalogue as its rows read: categories with their options, ids left out.
struct Rows {
    QStringList lines;
    bool operator==(const Rows&) const = default;
};

// Names such as "DISPLAY\nDIMMER" hold a real line break, which would split a fixture line in two;
// it is written as a backslash and an n instead. Taking the string by value keeps the caller's
// name unchanged, since replace works in place.
QString escaped(QString s) { return s.replace(u'\n', QStringLiteral("\\n")); }

// Serves both catalogues, whose categories and options share these field names. A category gives
// three tab-separated fields and an option five, in list order, so a moved row fails the
// comparison as surely as a changed one.
template <typename Category>
Rows rowsOf(const QList<Category>& categories)
{
    Rows rows;
    for (const Category& c : categories) {
        rows.lines << "category\t" + escaped(c.name) + "\t" + c.icon;
        for (const auto& o : c.options)
            rows.lines << "option\t" + escaped(o.name) + "\t" + o.url + "\t" + escaped(o.defaultLabel) + "\t"
                    + o.defaultEmoji;
    }
    return rows;
}

Rows fixture(const char* name)
{
    QFile f(QStringLiteral(KESTRUNE_TEST_DIR "/fixtures/") + name);
    // EXPECT rather than ASSERT, because a fatal ASSERT can only stand in a function returning
    // void. After a failed open the rows come back empty, so the caller's comparison fails as
    // well.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    Rows rows;
    // Blank lines and the file's last line break give no row, and lines starting with # are notes.
    // No catalogue row is lost by that, since each one starts with "category" or "option".
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'#'))
            rows.lines << line;
    return rows;
}

// Categories and options go into one set, so an id shared by two rows, of whichever kind, makes
// the set smaller than the row count.
template <typename Category>
QSet<QUuid> idsOf(const QList<Category>& categories)
{
    QSet<QUuid> ids;
    for (const Category& c : categories) {
        ids << c.id;
        for (const auto& o : c.options)
            ids << o.id;
    }
    return ids;
}

template <typename Category>
int optionCount(const QList<Category>& categories)
{
    int n = 0;
    for (const Category& c : categories)
        n += int(c.options.size());
    return n;
}

// The result refers into the list passed in. With a temporary list it must be copied within the
// same expression, as the DISK test does. A missing name records a failure and falls back to the
// first category, so the list must not be empty.
template <typename Category>
const Category& categoryNamed(const QList<Category>& categories, const QString& name)
{
    for (const Category& c : categories)
        if (c.name == name)
            return c;
    ADD_FAILURE() << "no category " << name.toStdString();
    return categories.first();
}

// Takes two builds of the same catalogue. Ids must be unique within the first build and shared
// with none of the second; the version check rules out name-based ids, which carry another
// version.
template <typename Category>
void expectFreshIds(const QList<Category>& first, const QList<Category>& second)
{
    const QSet<QUuid> a = idsOf(first), b = idsOf(second);
    EXPECT_EQ(a.size(), int(first.size()) + optionCount(first)); // all distinct
    EXPECT_FALSE(a.intersects(b));
    for (const QUuid& id : a)
        EXPECT_EQ(id.version(), QUuid::Random);
}

} // namespace

TEST(MonitorCatalogue, EveryRowAsTypedAndFreshIdsEachBuild)
{
    const auto first = monitorCategories({}, {});
    const auto second = monitorCategories({}, {});
    EXPECT_EQ(optionCount(first), 148);
    EXPECT_EQ(rowsOf(first).lines, fixture("monitor_catalogue.tsv").lines);
    EXPECT_EQ(rowsOf(second), rowsOf(first));
    expectFreshIds(first, second);
}

TEST(MonitorCatalogue, DiskRowsNameTheVolumeAsOneQueryValue)
{
    // The volume is the selected one, else the first mounted, else "/": with nothing selected,
    // "Data Disk" wins over "Backup". Encoding works on UTF-8 bytes, so an accented e becomes
    // %C3%A9, and a literal + becomes %2B.
    struct Case {
        QString selected;
        QStringList volumes;
        QString encoded; // as it stands in every DISK URL
        QString readBack;
    };
    const Case cases[] = {
        {"", {"Data Disk", "Backup"}, "Data%20Disk", "Data Disk"},
        {"Backup", {"Data Disk"}, "Backup", "Backup"}, // chosen, mounted or not
        {"Backup", {}, "Backup", "Backup"},
        {"", {}, "/", "/"},
        {"Caf\u00e9", {}, "Caf%C3%A9", "Caf\u00e9"},
        // A label could otherwise add a format of its own.
        {"A&B=C", {}, "A%26B%3DC", "A&B=C"},
        {"X&format=crt&name=Y", {}, "X%26format%3Dcrt%26name%3DY", "X&format=crt&name=Y"},
        {"50%+#1", {}, "50%25%2B%231", "50%+#1"},
    };
    for (const Case& c : cases) {
        const auto disk = categoryNamed(monitorCategories(c.selected, c.volumes), "DISK");
        ASSERT_EQ(disk.options.size(), 9);
        for (const MonitorDrawerOption& o : disk.options) {
            EXPECT_TRUE(o.url.startsWith("sys://monitor/disk?name=" + c.encoded + "&format=")) << o.url.toStdString();
            const auto url = DrawerUrl::parse(o.url);
            ASSERT_TRUE(url) << o.url.toStdString();
            // Exactly name and format. Left unescaped, "X&format=crt&name=Y" would give four
            // items, the first name being just X.
            ASSERT_EQ(url->query->size(), 2) << o.url.toStdString();
            EXPECT_EQ(url->queryValue("name"), c.readBack);
        }
        // Ties one row's position, title and format together, which the prefix check above leaves
        // open.
        EXPECT_EQ(disk.options[4].name, "5: CRT Monospace");
        EXPECT_TRUE(disk.options[4].url.endsWith("&format=crt"));
    }
}

TEST(MonitorCatalogue, VolumeNamesAreTheDiskNamesOfSysInfo)
{
    for (const char* tree : {"laptop", "desktop"}) {
        const QString base = QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/monitor/fixtures/") + tree;
        PadModeMonitorProcessor probes({base + "/proc", base + "/sys", base + "/dev", base + "/fs"});

        std::mutex m;
        QList<QByteArray> sent;
        // The hooks report one USB peer and no WiFi remotes, so the sample is expected once
        // through sendToUSBRemotes, the only hook that records.
        SystemInfoFeed::Hooks hooks;
        hooks.cachedActionURLs = [] { return QStringList(); };
        hooks.publishSystemSample = [](const SystemSample&) {};
        hooks.hasWiFiRemotes = [] { return false; };
        hooks.usbAllowedPeerCount = [] { return 1; };
        hooks.sendToWiFiRemotes = [](const QByteArray&) { return true; };
        hooks.sendToUSBRemotes = [&](const QByteArray& b) {
            std::lock_guard lock(m);
            sent << b;
        };
        hooks.displayState = [] { return DisplayDimmerState {}; };
        // Declared after the mutex and the list its hook uses, so the feed is destroyed before
        // them.
        SystemInfoFeed feed(hooks, &probes);
        feed.pushSystemInfo();
        feed.waitUntilIdle();

        std::lock_guard lock(m);
        ASSERT_EQ(sent.size(), 1) << tree;
        QStringList sysInfoNames;
        for (const QJsonValue& d : QJsonDocument::fromJson(sent[0]).object()["disks"].toArray())
            sysInfoNames << d.toObject()["name"].toString();
        // Two empty lists would also compare equal, so each tree must yield at least one disk.
        EXPECT_FALSE(sysInfoNames.isEmpty()) << tree;
        EXPECT_EQ(mountedVolumeNames(probes), sysInfoNames) << tree;
    }
    PadModeMonitorProcessor nothing({"/nonexistent", "/nonexistent", "/nonexistent", "/nonexistent"});
    EXPECT_TRUE(mountedVolumeNames(nothing).isEmpty());
}

TEST(ControlCatalogue, EveryRowAsTypedAndFreshIdsEachBuild)
{
    const auto first = controlCategories({});
    const auto second = controlCategories({});
    EXPECT_EQ(optionCount(first), 62);
    EXPECT_EQ(rowsOf(first).lines, fixture("control_catalogue.tsv").lines);
    EXPECT_EQ(rowsOf(second), rowsOf(first));
    expectFreshIds(first, second);

    // A set drops duplicates, so a size equal to the 62 options shows that no two rows share a
    // URL. The drawer looks up its marked rows by URL.
    QSet<QString> urls;
    for (const auto& c : first)
        for (const auto& o : c.options)
            urls << o.url;
    EXPECT_EQ(urls.size(), 62);
}

TEST(ControlCatalogue, KnobRowsFollowTheSelections)
{
    // The inputs are display id, axis, direction and dpi. The id is padded to two digits in the
    // label, so 4 gives D04dim and 255 gives D255dim; the axis is upper-cased, and an empty one
    // leaves a label that starts with a space.
    struct Case {
        ControlCatalogInputs in;
        QString dimmerPrefix;
        QString dimmerLabel;
        QString scrollPrefix;
        QString scrollLabel;
        QString axisReadBack;
    };
    const Case cases[] = {
        {{4, "y", "ccw_plus", "2.0"}, "sys://dimmer?target=4&type=", "D04dim",
         "sys://scroll?axis=y&dir=ccw_plus&dpi=2.0&type=", "Y Scroll", "y"},
        {{255, "", "cw_plus", "1.5"}, "sys://dimmer?target=255&type=", "D255dim",
         "sys://scroll?axis=&dir=cw_plus&dpi=1.5&type=", " Scroll", ""},
        // A read-back value cannot bring a second type into every row.
        {{0, "x&type=rotary_dj", "cw_plus", "1.0"}, "sys://dimmer?target=0&type=", "D00dim",
         "sys://scroll?axis=x%26type%3Drotary_dj&dir=cw_plus&dpi=1.0&type=", "X&TYPE=ROTARY_DJ Scroll",
         "x&type=rotary_dj"},
        {{0, "\u00e9", "cw_plus", "1.0"}, "sys://dimmer?target=0&type=", "D00dim",
         "sys://scroll?axis=%C3%A9&dir=cw_plus&dpi=1.0&type=", "\u00c9 Scroll", "\u00e9"},
    };
    for (const Case& c : cases) {
        const auto categories = controlCategories(c.in);
        const auto& dimmer = categoryNamed(categories, "DISPLAY\nDIMMER");
        const auto& scroll = categoryNamed(categories, "SCROLL\n(X / Y)");
        ASSERT_EQ(dimmer.options.size(), 9);
        ASSERT_EQ(scroll.options.size(), 9);
        // Row i of each knob category uses skin i, so the skin order is part of what is checked.
        // The size assertions above keep the indexing into both lists in range.
        for (int i = 0; i < 9; ++i) {
            const QString type = QString::fromLatin1(knobSkins()[i].type);
            EXPECT_EQ(dimmer.options[i].url, c.dimmerPrefix + type);
            EXPECT_EQ(dimmer.options[i].defaultLabel, c.dimmerLabel);
            EXPECT_EQ(scroll.options[i].url, c.scrollPrefix + type);
            EXPECT_EQ(scroll.options[i].defaultLabel, c.scrollLabel);
            const auto url = DrawerUrl::parse(scroll.options[i].url);
            ASSERT_TRUE(url);
            // These are axis, dir, dpi and type. An unescaped axis of "x&type=rotary_dj" would add
            // a fifth item.
            EXPECT_EQ(url->query->size(), 4);
            EXPECT_EQ(url->queryValue("axis"), c.axisReadBack);
            EXPECT_EQ(url->queryValue("type"), type);
        }
        // The volume rows depend on nothing.
        const auto& volume = categoryNamed(categories, "SYSTEM\nVOL");
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(volume.options[i].url, "sys://volume?type=" + QString::fromLatin1(knobSkins()[i].type));
    }
}
