/*
 * Runs MonitorDrawerModel without a window against a PAD draft kept in a PanelDraft. Drawer wires
 * both directions: the model reads and writes the draft through panel.hooks(), and the draft's
 * announce calls the model's draftChanged(), which reads the URL back into category, interval and
 * marks. The tables feed in a URL, act on the model, then compare the record and the log of
 * "write" and "apply" events, so a needless write fails as surely as a wrong one. The category on
 * screen and the draft's own kind can differ, and several rows depend on that.
 */
#include "DraftFixture.h"
#include "pickers/MonitorDrawerModel.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// A MONITOR drawer opened on a PAD, with the volumes the test mounts.
struct Drawer {
    // Declared before the model, so both the draft and the volume list outlive it; its hooks and
    // volume callback refer to them. The lambdas capture this, so a Drawer has to stay where it
    // was constructed.
    PanelDraft panel;
    QStringList volumes;
    std::unique_ptr<MonitorDrawerModel> model;

    explicit Drawer(const ButtonConfig& pad, QStringList mounted = {})
        : volumes(std::move(mounted))
    {
        // The order matters: the model must find the PAD already in the record, and announce
        // dereferences the model, so it is set once the model exists. appeared() comes last, with
        // both directions connected.
        panel.record = pad;
        model = std::make_unique<MonitorDrawerModel>(panel.hooks(), [this] { return volumes; });
        panel.announce = [this] { model->draftChanged(); };
        model->appeared();
    }
    // Looks only at the category on screen, so the PAD's own option goes unreported while another
    // category is shown. With no category the list is empty.
    QStringList marked() const
    {
        QStringList names;
        if (const MonitorDrawerCategory* c = model->selectedCategory())
            for (const MonitorDrawerOption& o : c->options)
                if (model->isOptionSelected(o))
                    names << o.name;
        return names;
    }
    // The position counts from 1, like the number in names such as "3: Dots", hence the - 1 for
    // the index. It is not checked against the number of options. A failed ASSERT leaves only this
    // function, so the caller's checks still run.
    void pick(const QString& category, int position)
    {
        model->setSelectedCategoryName(category);
        ASSERT_TRUE(model->selectedCategory());
        model->applyOption(model->selectedCategory()->options[position - 1]);
    }
};

} // namespace

TEST(MonitorDrawerOpening, ReadsTheDraftBackWithoutWritingIt)
{
    // An absent timezone and an empty one are different inputs: the first reads "Local Time", the
    // second gives an empty label.
    struct Case {
        QString url;
        std::optional<QString> timezone;
        QStringList volumes;
        QString category;
        QString intervalLabel;
        bool intervalEnabled;
        QString timezoneLabel;
        QStringList marked;
        QString disk;
    };
    // The interval falls back to 2 s when it is missing, not a number or too small (interval=1),
    // while 90 is kept although it is far larger. Of two intervals the first counts, so 10 and
    // then 60 reads "10s". Wi-Fi shows 5 s whatever its URL says, with the menu disabled. A disk
    // without a name takes the first volume listed, or "/" when there is none, and a named one
    // keeps its name even if it is not mounted.
    const Case cases[] = {
        {"", {}, {}, "Digital\nCLOCK", "2s", false, "Local Time", {}, ""},
        {"sys://monitor/cpu_core?format=ring&interval=10", {}, {}, "CPU\nCORE", "10s", true, "Local Time", {"1: Ring"}, ""},
        // Opening reorders nothing, so the editor sees no change to guard.
        {"sys://monitor/cpu?interval=5&format=bar", {}, {}, "CPU\nAVR", "5s", true, "Local Time", {"1: Bar"}, ""},
        {"sys://monitor/gpu?format=dots&interval=1", {}, {}, "GPU", "2s", true, "Local Time", {"3: Dots"}, ""},
        {"sys://monitor/mem?format=bar&interval=90", {}, {}, "MEMORY", "90s", true, "Local Time", {"1: Bar"}, ""},
        {"sys://monitor/mem?format=bar&interval=abc", {}, {}, "MEMORY", "2s", true, "Local Time", {"1: Bar"}, ""},
        {"sys://monitor/cpu?interval=10&interval=60&format=bar", {}, {}, "CPU\nAVR", "10s", true, "Local Time",
         {"1: Bar"}, ""},
        {"sys://monitor/wifi?format=radar&interval=60", {}, {}, "Wi-Fi", "5s", false, "Local Time",
         {"10: Radar Scope"}, ""},
        {"sys://monitor/clock?format=analog3&interval=2", "Asia/Tokyo", {}, "Analog\nCLOCK", "2s", false, "Tokyo",
         {"3: Dark Minimalist"}, ""},
        {"sys://monitor/clock?format=digital_vl_black", "America/Los_Angeles", {}, "Digital\nCLOCK", "2s", false,
         "Los Angeles", {"11: V Black"}, ""},
        {"sys://monitor/clock?format=vl_black", "", {}, "Analog\nCLOCK", "2s", false, "", {"12: V Black"}, ""},
        {"sys://monitor/disk?format=text", {}, {"Data", "Backup"}, "DISK", "2s", false, "Local Time", {"1: Text"},
         "Data"},
        {"sys://monitor/disk?name=Backup", {}, {"Data"}, "DISK", "2s", false, "Local Time", {"5: CRT Monospace"},
         "Backup"},
        // Without a name and with no volume listed, no row is the PAD's.
        {"sys://monitor/disk?format=dots", {}, {}, "DISK", "2s", false, "Local Time", {}, "/"},
        {"sys://monitor/disk?name=A%26B%3DC&format=crt&interval=2", {}, {}, "DISK", "2s", false, "Local Time",
         {"5: CRT Monospace"}, "A&B=C"},
        {"sys://monitor/vumeter", {}, {}, "VU\nMETER", "2s", false, "Local Time", {"LR Stereo (Vintage)"}, ""},
        {"sys://monitor/vumeter?channel=r&theme=bh_black&interval=2", {}, {}, "VU\nMETER", "2s", false, "Local Time",
         {"R ch (B Black)"}, ""},
        // Only the host and the kind name a category.
        {"https://example.org/memes", {}, {}, "Digital\nCLOCK", "2s", false, "Local Time", {}, ""},
        {"sys://shortcut?key=m&mods=ctrl/mem", {}, {}, "Digital\nCLOCK", "2s", false, "Local Time", {}, ""},
        // A text that does not parse finds its category by what it holds.
        {"sys://monitor/cpu?format=bar%zz", {}, {}, "CPU\nAVR", "2s", true, "Local Time", {}, ""},
        {"sys://monitor/disk?name=Macintosh HD&format=crt", {}, {"Data"}, "DISK", "2s", false, "Local Time", {},
         "Data"},
        {"sys://monitor/clock?format=digital wide", {}, {}, "Digital\nCLOCK", "2s", false, "Local Time", {}, ""},
        {"not a url /vumeter", {}, {}, "VU\nMETER", "2s", false, "Local Time", {}, ""},
    };
    // The URL in the trace tells which row failed, as the expectations themselves are shared by
    // all rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Drawer d(PanelDraft::pad(c.url, c.timezone), c.volumes);
        EXPECT_EQ(d.model->selectedCategoryName(), c.category);
        EXPECT_EQ(d.model->intervalMenuLabel(), c.intervalLabel);
        EXPECT_EQ(d.model->isIntervalEnabled(), c.intervalEnabled);
        EXPECT_EQ(d.model->timezoneMenuLabel(), c.timezoneLabel);
        EXPECT_EQ(d.marked(), c.marked);
        EXPECT_EQ(d.model->selectedDiskName(), c.disk);
        // Both checks are needed: the log shows that nothing was written, and the record that the
        // text is still the same, character for character.
        EXPECT_EQ(d.panel.events, QStringList());
        EXPECT_EQ(d.panel.record.actionURL, c.url);
    }
}

TEST(MonitorDrawerPick, WritesTheOptionWithItsIntervalAndStaysOpen)
{
    // interval and zone are what the user chose before the pick; url, timezone and intervalLabel
    // are what must come out of it, which is not always the same.
    struct Case {
        QString category;
        int position;
        int64_t interval;
        QString zone;
        QString url;
        std::optional<QString> timezone;
        QString intervalLabel;
    };
    // Wi-Fi turns the chosen 60 into 5. A zone is stored for a clock only: the VEXOR timer drops
    // Asia/Tokyo even though its formats are named like a clock's. "Local" is stored as no zone at
    // all. DISK has no volume mounted here, so its name becomes "/".
    const Case cases[] = {
        {"GPU", 3, 10, "Local", "sys://monitor/gpu?format=dots&interval=10", {}, "10s"},
        {"Wi-Fi", 4, 60, "Local", "sys://monitor/wifi?format=dashboard&interval=5", {}, "5s"},
        {"Digital\nCLOCK", 1, 2, "Asia/Tokyo", "sys://monitor/clock?format=digital1&interval=2", "Asia/Tokyo", "2s"},
        {"Analog\nCLOCK", 12, 10, "Local", "sys://monitor/clock?format=vl_black&interval=10", {}, "10s"},
        {"VEXOR\nTimer", 5, 2, "Asia/Tokyo", "sys://monitor/vexortimer?format=digital5&interval=2", {}, "2s"},
        {"DISK", 5, 2, "Local", "sys://monitor/disk?name=/&format=crt&interval=2", {}, "2s"},
        {"VU\nMETER", 18, 5, "Local", "sys://monitor/vumeter?channel=r&theme=bh_black&interval=5", {}, "5s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The PAD starts with a zone of its own, so a row that expects none proves that the pick
        // cleared it.
        Drawer d(PanelDraft::pad("", std::optional<QString>("Europe/Paris")));
        d.model->setUpdateInterval(c.interval);
        d.model->setSelectedTimezoneId(c.zone);
        // Drops anything the two setters may have logged, so the comparison below covers the pick
        // alone.
        d.panel.events.clear();
        d.pick(c.category, c.position);
        EXPECT_EQ(d.panel.record.actionURL, c.url);
        EXPECT_EQ(d.panel.record.label, "");
        EXPECT_EQ(d.panel.record.emoji, "");
        EXPECT_EQ(d.panel.record.timezoneId, c.timezone);
        // One write followed by one apply, and nothing else.
        EXPECT_EQ(d.panel.events, QStringList({"write " + c.url, "apply"}));
        EXPECT_EQ(d.model->selectedCategoryName(), c.category);
        // Exactly one mark means the written URL leads back to a single option of the same
        // category.
        EXPECT_EQ(d.marked().size(), 1);
        EXPECT_EQ(d.model->intervalMenuLabel(), c.intervalLabel);
    }
}

TEST(MonitorDrawerInterval, RewritesOnlyTheDraftsInterval)
{
    struct Case {
        QString url;
        QString shown; // the category on screen when the interval is chosen
        int64_t chosen;
        QString after; // empty: the draft is left alone
    };
    // The old intervals are all removed and the new one goes at the end:
    // interval=10&format=bar&interval=60 with 5 chosen becomes format=bar&interval=5. The draft's
    // kind decides, not the category shown, so a disk PAD is rewritten while GPU is on screen. A
    // URL that is no monitor, or does not parse, is left alone.
    const Case cases[] = {
        {"sys://monitor/mem?format=bar&interval=2", "MEMORY", 60, "sys://monitor/mem?format=bar&interval=60"},
        {"sys://monitor/cpu?interval=10&format=bar&interval=60", "CPU\nAVR", 5, "sys://monitor/cpu?format=bar&interval=5"},
        {"sys://monitor/cpu?format=bar", "CPU\nAVR", 10, "sys://monitor/cpu?format=bar&interval=10"},
        // Values stay whole: an encoded '&' is not split.
        {"sys://monitor/disk?name=A%26B&format=crt&interval=2", "GPU", 10,
         "sys://monitor/disk?name=A%26B&format=crt&interval=10"},
        // A Wi-Fi PAD keeps the 5 s its menu shows.
        {"sys://monitor/wifi?format=bar&interval=5", "CPU\nAVR", 10, ""},
        {"sys://monitor/wifi?format=bar&interval=10", "CPU\nAVR", 60, "sys://monitor/wifi?format=bar&interval=5"},
        {"sys://shortcut?key=c&mods=ctrl", "CPU\nAVR", 60, ""},
        {"sys://monitor/cpu?format=%zz", "CPU\nAVR", 60, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Drawer d(PanelDraft::pad(c.url));
        d.model->setSelectedCategoryName(c.shown);
        d.model->setUpdateInterval(c.chosen);
        if (c.after.isEmpty()) {
            EXPECT_EQ(d.panel.events, QStringList());
            EXPECT_EQ(d.panel.record.actionURL, c.url);
        } else {
            EXPECT_EQ(d.panel.events, QStringList({"write " + c.after, "apply"}));
        }
    }

    // The read-back after a Wi-Fi rewrite shows Wi-Fi again, at 5 s.
    Drawer wifi(PanelDraft::pad("sys://monitor/wifi?format=bar&interval=10"));
    // Leaving Wi-Fi first means that only the read-back can bring it back below.
    wifi.model->setSelectedCategoryName("CPU\nAVR");
    wifi.model->setUpdateInterval(60);
    EXPECT_EQ(wifi.model->selectedCategoryName(), "Wi-Fi");
    EXPECT_EQ(wifi.model->updateInterval(), 5);
    EXPECT_EQ(wifi.panel.writes(), 1);
}

TEST(MonitorDrawerTimezone, WritesOnlyAClockPadsZone)
{
    // writes is the expected count of writes and of applies alike, so 0 means the draft was not
    // touched.
    struct Case {
        QString url;
        std::optional<QString> before;
        QString chosen;
        std::optional<QString> after;
        int writes;
    };
    // "Local" clears a stored zone to none instead of storing the word. An empty PAD is no clock
    // either, so choosing UTC leaves it as it was.
    const Case cases[] = {
        {"sys://monitor/clock?format=analog1&interval=2", {}, "Europe/Paris", "Europe/Paris", 1},
        {"sys://monitor/clock?format=digital2&interval=2", "Asia/Tokyo", "Local", {}, 1},
        // The zone menu shows a clock category; the PAD is a GPU.
        {"sys://monitor/gpu?format=dots&interval=2", {}, "Europe/Paris", {}, 0},
        {"", {}, "UTC", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Drawer d(PanelDraft::pad(c.url, c.before));
        // Puts an analog clock on screen for every row, including the digital PAD, whose zone is
        // still written because its URL is a clock's.
        d.model->setSelectedCategoryName("Analog\nCLOCK");
        d.model->setSelectedTimezoneId(c.chosen);
        EXPECT_EQ(d.panel.record.timezoneId, c.after);
        // The zone lives in timezoneId beside the URL, so the URL must not change with it.
        EXPECT_EQ(d.panel.record.actionURL, c.url);
        EXPECT_EQ(d.panel.writes(), c.writes);
        EXPECT_EQ(d.panel.applies(), c.writes);
    }
}

TEST(MonitorDrawerState, VolumesHeightsAndLabels)
{
    Drawer d(PanelDraft::pad("sys://monitor/disk?name=Data&format=dots&interval=2"), {"Data", "Backup"});
    EXPECT_EQ(d.marked(), QStringList({"3: Dots"}));
    EXPECT_EQ(d.model->volumeMenuLabel(), "Data");
    // Another volume changes the DISK rows only.
    d.model->setSelectedDiskName("Backup");
    // The draft still names Data while the rows now stand for Backup, so the mark disappears
    // without a write.
    EXPECT_EQ(d.model->volumeMenuLabel(), "Backup");
    EXPECT_EQ(d.panel.events, QStringList());
    EXPECT_EQ(d.marked(), QStringList());
    EXPECT_TRUE(d.model->selectedCategory()->options[0].url.startsWith("sys://monitor/disk?name=Backup&"));

    // A disk mounted while the drawer is open shows when the menu opens.
    Drawer none(PanelDraft::pad(""));
    EXPECT_EQ(none.model->volumeMenuLabel(), "Select Volume");
    // The callback returns this field as it is at the time of the call, so replacing it acts as a
    // mount; reloadVolumes() then makes the model ask again.
    none.volumes = {"USB STICK"};
    none.model->reloadVolumes();
    EXPECT_EQ(none.model->volumeMenuLabel(), "USB STICK");

    struct Height {
        QString category;
        double height;
    };
    // An unknown category gets 540, the lowest height in this table, so the drawer still has a
    // size when there are no options to show.
    for (const Height& h : {Height {"CPU\nAVR", 540}, {"DISK", 540}, {"Digital\nCLOCK", 612}, {"Wi-Fi", 612},
                            {"Analog\nCLOCK", 648}, {"VU\nMETER", 756}, {"no such", 540}}) {
        d.model->setSelectedCategoryName(h.category);
        EXPECT_EQ(d.model->contentHeight(), h.height) << h.category.toStdString();
    }
    d.model->setSelectedCategoryName("no such");
    // The unknown name is accepted but yields a null category, which callers must check before
    // using its options.
    EXPECT_EQ(d.model->selectedCategory(), nullptr);
}
