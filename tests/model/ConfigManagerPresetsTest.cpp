/*
 * Checks how the store fills the first three pads from installed applications, and how clearing,
 * restoring and clean-up change the pads and the icon folder. Desktop entries and icons go to disk
 * before a ConfigManager is constructed, because its constructor already looks for applications or
 * loads config.json. Pads are addressed by one running number from 0 to 299, thirty to a bank, and
 * an icon file carries that number in its name.
 */
#include "ConfigManagerTestSupport.h"

#include "core/Settings.h"
#include "model/PadActionParser.h"
#include "model/PresetApps.h"
#include "support/Wait.h"

namespace kestrune::test {
namespace {

class Presets : public StoreTest {
protected:
    // A file manager, a web browser and a software centre with theme icons
    // of three distinct colours in hicolor, and one with an absolute icon.
    void installApps()
    {
        // kt-files comes in two sizes with different colours, so one pixel of the finished icon
        // tells which source was taken.
        const QString themed = home_.dataHome() + "/icons/hicolor";
        writePng(themed + "/48x48/apps/kt-files.png", Qt::green, 48);
        writePng(themed + "/256x256/apps/kt-files.png", Qt::blue, 256);
        writePng(themed + "/128x128/apps/kt-web.png", Qt::yellow, 128);
        writePng(home_.root() + "/store-icon.png", Qt::magenta, 64);
        filesEntry_ = desktop_->writeRecorderEntry("kt-files.desktop", "Files", "%U",
                                                   "Icon=kt-files\nMimeType=inode/directory;\n");
        webEntry_ = desktop_->writeRecorderEntry("kt-web.desktop", "Web", "%U",
                                                 "Icon=kt-web\nCategories=Network;WebBrowser;\n"
                                                 "MimeType=x-scheme-handler/https;text/html;\n");
        // This entry competes for the third pad. It is written first and its name sorts before
        // org.gnome.Software.desktop, so a choice by order alone would take it.
        desktop_->writeRecorderEntry("kt-synaptic.desktop", "Synaptic", "",
                                     "Categories=System;PackageManager;\n");
        storeEntry_ = desktop_->writeRecorderEntry("org.gnome.Software.desktop", "Software", "",
                                                   "Icon=" + home_.root() + "/store-icon.png\n");
        desktop_->setDefault("inode/directory", "kt-files.desktop");
    }

    // Gives an invalid colour for a file that is missing or cannot be decoded. That equals none of
    // the expected colours, so a comparison fails plainly, and polling may start before the icon
    // is there.
    static QColor centre(const QString& png)
    {
        const QImage image(png);
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    QString filesEntry_, webEntry_, storeEntry_;
};

TEST_F(Presets, OpenTheInstalledApplicationsUnderTheirOwnNames)
{
    installApps();
    ConfigManager store;
    const auto& b = store.buttons();
    EXPECT_EQ(b[0].actionURL, filesEntry_);
    EXPECT_EQ(b[1].actionURL, webEntry_);
    EXPECT_EQ(b[2].actionURL, storeEntry_); // a known software centre before a PackageManager entry
    const char* labels[] = {"Files", "Web", "Software"};
    const char* entries[] = {"kt-files.desktop", "kt-web.desktop", "org.gnome.Software.desktop"};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(b[n].label, labels[n]);
        EXPECT_EQ(b[n].targetApp, entries[n]);
        EXPECT_EQ(b[n].iconPath, QString("uploads/icons/btn_%1.png").arg(n));
        EXPECT_EQ(b[n].colorClass, "ocean-blue");
        EXPECT_EQ(b[n].fillColor, "ocean-blue");
        EXPECT_EQ(b[n].debounceMs, 250);
        EXPECT_EQ(b[n].borderColor, "clear");
        EXPECT_EQ(PadActionParser::actionMode(b[n].actionURL), "TRIGGER");
        // The sources measure 256, 128 and 64 pixels, yet each result is 256 by 256: smaller icons
        // are scaled up to the common size.
        const QImage icon(icons() + QString("/btn_%1.png").arg(n));
        EXPECT_EQ(icon.size(), QSize(256, 256)) << n;
    }
    // The largest theme size wins; the centre keeps its colour through the crop.
    EXPECT_EQ(centre(icons() + "/btn_0.png"), QColor(Qt::blue));
    EXPECT_EQ(centre(icons() + "/btn_1.png"), QColor(Qt::yellow));
    EXPECT_EQ(centre(icons() + "/btn_2.png"), QColor(Qt::magenta));
    // Past the presets each pad is a fresh one for its own place: k = 45 gives bank 45 / 30 + 1 =
    // 2 and index 45 % 30 = 15.
    for (int k = 3; k < 300; ++k)
        ASSERT_EQ(b[k], ConfigManager::freshButton(k / 30 + 1, k % 30)) << k;
}

TEST_F(Presets, LeaveAPadEmptyWhereItsApplicationIsMissing)
{
    {
        ConfigManager store;
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(store.buttons()[n], ConfigManager::freshButton(1, n)) << "no path that cannot exist";
        EXPECT_TRUE(entries(icons()).isEmpty());
    }
    // Only a browser: it keeps its own place, the two beside it stay empty.
    desktop_->writeRecorderEntry("kt-web.desktop", "Web", "%U",
                                 "Categories=Network;WebBrowser;\nMimeType=x-scheme-handler/https;text/html;\n");
    // The first store has left a config.json, so this one is no first launch; the explicit restore
    // makes it look for applications again.
    ConfigManager store;
    EXPECT_TRUE(store.restoreInitialPresets());
    EXPECT_EQ(store.buttons()[0], ConfigManager::freshButton(1, 0));
    EXPECT_EQ(store.buttons()[1].label, "Web");
    EXPECT_EQ(store.buttons()[1].index, 1);
    EXPECT_TRUE(store.buttons()[1].actionURL.endsWith("kt-web.desktop"));
    EXPECT_EQ(store.buttons()[2], ConfigManager::freshButton(1, 2));
}

TEST_F(Presets, SoftwareCentreFallsBackToAPackageManager)
{
    desktop_->writeRecorderEntry("kt-synaptic.desktop", "Synaptic", "", "Categories=System;PackageManager;\n");
    ASSERT_TRUE(preset_apps::softwareCentre());
    EXPECT_TRUE(preset_apps::softwareCentre()->path.endsWith("kt-synaptic.desktop"));
}

TEST_F(Presets, LoadRefreshesTheThreePresetIconsOnly)
{
    installApps();
    {
        ConfigManager first;
        QList<ButtonConfig> list = first.buttons();
        list[1].label = "Browser"; // renamed: its icon is left alone
        list[2].label = "App Store"; // as older hosts named it
        // The label decides at the next load: "App Store" still passes for the third preset and
        // gets its icon again, while "Browser" no longer matches "Web".
        first.setButtons(list);
        ASSERT_TRUE(first.saveConfig());
    }
    // Gray is none of the source colours, so an icon that shows its source colour again must have
    // been written by the load below.
    for (int n = 0; n < 3; ++n)
        writePng(icons() + QString("/btn_%1.png").arg(n), Qt::gray, 256);
    ConfigManager store;
    // Decoded off the main thread, so the store is there before its icons.
    EXPECT_TRUE(waitFor([&] {
        return centre(icons() + "/btn_0.png") == QColor(Qt::blue) && centre(icons() + "/btn_2.png") == QColor(Qt::magenta);
    }, 10000));
    EXPECT_EQ(centre(icons() + "/btn_0.png"), QColor(Qt::blue));
    EXPECT_EQ(centre(icons() + "/btn_1.png"), QColor(Qt::gray));
    EXPECT_EQ(centre(icons() + "/btn_2.png"), QColor(Qt::magenta));
    EXPECT_EQ(store.buttons()[1].label, "Browser");
}

TEST_F(Presets, ClearingThatCannotBeSavedKeepsTheIcons)
{
    ConfigManager store;
    // The icons are written before the limit applies, as it would hit them too. Number 31 lies in
    // bank 2, since 31 / 30 + 1 = 2, so both calls below have an icon in their range.
    writePng(icons() + "/btn_3.png");
    writePng(icons() + "/btn_31.png");
    {
        FileSizeLimit full(16); // the disk is full: config.json cannot be written
        EXPECT_FALSE(store.clearAllPads());
        EXPECT_FALSE(store.clearBank(2));
    }
    // The icons may go only after the emptied pads are on disk; otherwise the old config.json
    // could name files that no longer exist.
    EXPECT_EQ(entries(icons()), QStringList({"btn_3.png", "btn_31.png"}));
}

TEST_F(Presets, ClearAllRemovesLowerCasePngsAndSetsTheDefault)
{
    ConfigManager store;
    writePng(icons() + "/btn_3.png");
    // These three show where clearing stops: a PNG with an upper-case suffix, another file type
    // and a workspace layout all survive it.
    writePng(icons() + "/UPPER.PNG");
    writeFile(icons() + "/notes.txt", "x");
    writeFile(data() + "/workspace_layout_btn_3.json", "[]");
    int written = 0;
    QObject::connect(&store, &ConfigManager::configWritten, [&] { ++written; });
    EXPECT_TRUE(store.clearAllPads());
    EXPECT_EQ(written, 1);
    EXPECT_EQ(store.statusMessage(), "🧹 Cleared all PADs and icon files");
    EXPECT_EQ(store.buttons(), ConfigManager::emptyButtons());
    // An emptied pad differs from a fresh one: its fill colour is empty, where a fresh pad has
    // standby-gray.
    EXPECT_EQ(store.buttons()[0].fillColor, QString());
    EXPECT_EQ(entries(icons()), QStringList({"UPPER.PNG", "notes.txt"}));
    EXPECT_TRUE(QFileInfo::exists(data() + "/workspace_layout_btn_3.json"));
    Settings::resetShared();
    EXPECT_TRUE(Settings::shared().value("hasAppliedInitialPreset").toBool());
    // The next clean-up treats UPPER.PNG as an icon no PAD names.
    EXPECT_EQ(store.cleanupOrphanIcons(), 2);
    // notes.txt makes the second of the two removals: unlike clearing, the clean-up also takes
    // files that are not PNGs.
    EXPECT_EQ(entries(icons()), QStringList());
}

TEST_F(Presets, ClearBankEmptiesItsPadsInPlace)
{
    ConfigManager store;
    QList<ButtonConfig> list = store.buttons();
    list[60].label = "Mine";
    list[60].iconPath = "uploads/icons/btn_60_1.png";
    // The folder part is ignored and only btn_61.png is looked up in the icon folder, so that file
    // goes as well.
    list[61].iconPath = "elsewhere/../btn_61.png";
    list[90].label = "Other";
    list[90].iconPath = "uploads/icons/btn_90.png";
    store.setButtons(list);
    writePng(icons() + "/btn_60_1.png");
    writePng(icons() + "/btn_60_base_1.png");
    writePng(icons() + "/btn_61.png");
    writePng(icons() + "/btn_90.png");
    EXPECT_TRUE(store.clearBank(3));
    EXPECT_EQ(store.statusMessage(), "🧹 Cleared BANK 3");
    for (int k = 60; k < 90; ++k)
        ASSERT_EQ(store.buttons()[k], ConfigManager::emptyButton(3, k % 30));
    EXPECT_EQ(store.buttons()[90].label, "Other");
    // Only the named icons go; base images wait for the clean-up.
    EXPECT_EQ(entries(icons()), QStringList({"btn_60_base_1.png", "btn_90.png"}));
    // A copy taken for the comparison: there are ten banks, so 11 matches no pad, yet the call
    // reports success and sets its message.
    const auto before = store.buttons();
    EXPECT_TRUE(store.clearBank(11));
    EXPECT_EQ(store.statusMessage(), "🧹 Cleared BANK 11");
    EXPECT_EQ(store.buttons(), before);
}

TEST_F(Presets, RestorePutsThePresetsBackAndKeepsForeignFiles)
{
    installApps();
    ConfigManager store;
    store.clearAllPads();
    writePng(icons() + "/btn_9.png");
    writeFile(icons() + "/.DS_Store", "x");
    EXPECT_TRUE(store.restoreInitialPresets());
    EXPECT_EQ(store.statusMessage(), "🚀 Restored initial 3-app presets (Safari, etc.)");
    EXPECT_EQ(entries(icons()), QStringList({".DS_Store", "btn_0.png", "btn_1.png", "btn_2.png"}));
    EXPECT_EQ(store.buttons()[1].label, "Web");
    // Clearing left this pad empty; the restore makes it a fresh one. Number 40 is bank 2, index
    // 10.
    EXPECT_EQ(store.buttons()[40], ConfigManager::freshButton(2, 10));
}

TEST_F(Presets, CleanupKeepsWhatPadsNeed)
{
    ConfigManager store;
    QList<ButtonConfig> list = store.buttons();
    list[0].iconPath = "uploads/icons/btn_0.png";
    list[7].iconPath = "uploads/icons/btn_7_auto_123.png";
    list[8].iconPath = "somewhere/else/btn_8.png"; // only the name counts
    list[9].iconPath = "uploads/icons/btn_9_base_1.png"; // a base image named directly
    store.setButtons(list);
    for (const char* name : {"btn_0.png", "btn_7_auto_123.png", "btn_7_base_100.png", "btn_7_base_200.png",
                             "btn_8.png", "btn_9_base_1.png", "btn_9_base_2.png", "btn_50.png"})
        writePng(icons() + "/" + name);
    writeFile(icons() + "/._btn_0.png.meta", "x");
    writeFile(icons() + "/sub.folder/inner.png", "x");
    QDir().mkpath(home_.root() + "/outside");
    writePng(home_.root() + "/outside/keep.png");
    QFile::link(home_.root() + "/outside", icons() + "/link-to-outside");
    LogCapture log;
    // The six are btn_7_base_100.png, btn_9_base_2.png, btn_50.png, the .meta file, sub.folder and
    // the link; a folder counts once, whatever it holds.
    EXPECT_EQ(store.cleanupOrphanIcons(), 6);
    EXPECT_EQ(store.statusMessage(), "🧹 Cleaned up 6 unused file(s)");
    // Pad 9 names base image 1 itself, so that one stays and base image 2 goes. Pad 7 names
    // another icon, so one base image of its number is kept beside it: 200 stays and 100 goes.
    EXPECT_EQ(entries(icons()), QStringList({"btn_0.png", "btn_7_auto_123.png", "btn_7_base_200.png", "btn_8.png",
                                             "btn_9_base_1.png"}));
    EXPECT_TRUE(log.contains("[GC] Cleaned orphan icon: btn_7_base_100.png"));
    EXPECT_TRUE(log.contains("[GC] Sanitized non-PNG file: ._btn_0.png.meta"));
    EXPECT_TRUE(log.contains("[GC] Sanitized non-PNG file: sub.folder"));
    // A symlink goes, never what it points to.
    EXPECT_TRUE(QFileInfo::exists(home_.root() + "/outside/keep.png"));
    EXPECT_EQ(store.cleanupOrphanIcons(), 0);
    EXPECT_EQ(store.statusMessage(), "✨ Icon directory is clean");

    // With the folder gone, the clean-up creates it again, counts nothing and leaves the status as
    // it was, which the marker text "before" reveals.
    QDir(icons()).removeRecursively();
    store.setStatusMessage("before");
    EXPECT_EQ(store.cleanupOrphanIcons(), 0);
    EXPECT_EQ(store.statusMessage(), "before");
    EXPECT_TRUE(QFileInfo(icons()).isDir());
}

// The PADs in memory are not the only ones that count: what "config.json"
// on disk names, and what a transaction still in the data folder may put
// back or keep, stays too.
TEST_F(Presets, CleanupKeepsWhatTheFileOnDiskAndPendingTransactionsName)
{
    ConfigManager store;
    QList<ButtonConfig> list = store.buttons();
    list[3].iconPath = "uploads/icons/btn_3_custom.png";
    store.setButtons(list);
    ASSERT_TRUE(store.saveConfig());
    list[3].iconPath = QString(); // not written
    // Now only config.json on disk still names btn_3_custom.png; the pads in memory do not.
    store.setButtons(list);
    for (const char* name : {"btn_3_custom.png", "btn_4_pending.png", "btn_5_orphan.png"})
        writePng(icons() + "/" + name);
    // The journal names btn_4_pending.png by its full path, and no pad does, so the journal is the
    // sole reason for that icon to stay.
    ASSERT_TRUE(writeFile(data() + "/.import-1-a/journal.json",
                          ("{\"moves\":[{\"path\":\"" + icons() + "/btn_4_pending.png\",\"staged\":\"new/0\"}]}").toUtf8()));
    store.cleanupOrphanIcons();
    const QStringList left = entries(icons());
    EXPECT_TRUE(left.contains("btn_3_custom.png"));
    EXPECT_TRUE(left.contains("btn_4_pending.png"));
    EXPECT_FALSE(left.contains("btn_5_orphan.png"));
}

} // namespace
} // namespace kestrune::test
