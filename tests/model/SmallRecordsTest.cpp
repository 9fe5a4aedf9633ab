/*
 * Checks small value types and the data folder: log rows stay distinct, browser tabs compare and
 * hash by content, hex texts turn into colours, and the storage path is created on first use. Only
 * the last test works on disk, with a TempHome for each of its two blocks. Order matters there,
 * because the first call of storageRootPath creates the folder and later calls merely repeat the
 * path.
 */
#include "core/DataFolder.h"
#include "model/BrowserTabItem.h"
#include "model/HexColor.h"
#include "model/TriggerLogItem.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace kestrune;

TEST(TriggerLogItem, RowsMadeAlikeAreStillDistinct)
{
    // Both rows share one time and the same texts, so the id alone can tell them apart.
    const QDateTime now = QDateTime::currentDateTime();
    const auto a = TriggerLogItem::make("B1-P1: Mail", "/Applications/Mail.app", "[iPad] Launch App", now);
    const auto b = TriggerLogItem::make("B1-P1: Mail", "/Applications/Mail.app", "[iPad] Launch App", now);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(a.timestamp, now);
    EXPECT_EQ(a.status, "[iPad] Launch App");
}

TEST(BrowserTabItem, EqualityAndHashCoverAllFields)
{
    const BrowserTabItem a{"1", "Chrome", "News", "https://a"};
    const BrowserTabItem sameId{"1", "Chrome", "Other title", "https://a"};
    const BrowserTabItem copy = a;
    EXPECT_NE(a, sameId);
    EXPECT_EQ(a, copy);
    // Three go in and two remain: copy merges with a, while sameId stays because its title
    // differs. QSet relies on qHash and the standard set below on std::hash, so both need to fit
    // the equality.
    const QSet<BrowserTabItem> qs{a, sameId, copy};
    EXPECT_EQ(qs.size(), 2);
    const std::unordered_set<BrowserTabItem> ss{a, sameId, copy};
    EXPECT_EQ(ss.size(), 2u);
    EXPECT_EQ(qHash(a), qHash(copy));
}

TEST(HexColor, Readings)
{
    // Hash signs are dropped wherever they stand, but blanks only at the ends. Exactly six or
    // eight ASCII hex digits must remain; the last two of eight are alpha, so 80 gives 128. 0xFFFF
    // has the right length and fails on its x.
    struct Case {
        const char* text;
        std::optional<QColor> color;
    } cases[] = {
        {"#FF3B30", QColor(255, 59, 48)},
        {"FF3B30", QColor(255, 59, 48)},
        {"  #ff3b30\n", QColor(255, 59, 48)},
        {"##FF3B30", QColor(255, 59, 48)},
        {"FF#3B#30", QColor(255, 59, 48)},
        {"#FF3B3080", QColor(255, 59, 48, 128)},
        {"FF3B3080", QColor(255, 59, 48, 128)},
        {"#00000000", QColor(0, 0, 0, 0)},
        {"FFF", std::nullopt},
        {"FF3B3", std::nullopt},
        {"", std::nullopt},
        {"ZZZZZZ", std::nullopt},
        {"#FFFFFZ", std::nullopt},
        {"00FF0G", std::nullopt},
        {"0xFFFF", std::nullopt},
        {"FF 3B30", std::nullopt},
        {"ＦＦ３Ｂ３０", std::nullopt},
        {"standby-gray", std::nullopt},
    };
    for (const auto& k : cases) {
        const auto c = colorFromHex(QString::fromUtf8(k.text));
        // Has to be fatal: past this point both optionals are read without another check.
        ASSERT_EQ(c.has_value(), k.color.has_value()) << k.text;
        if (!c)
            continue;
        EXPECT_EQ(c->spec(), QColor::Rgb);
        EXPECT_EQ(c->rgba(), k.color->rgba()) << k.text;
    }
    const auto red = colorFromHex("#FF3B30");
    EXPECT_DOUBLE_EQ(red->redF(), 1.0);
    EXPECT_NEAR(red->greenF(), 59.0 / 255, 1e-6);
    EXPECT_NEAR(colorFromHex("FF3B3080")->alphaF(), 128.0 / 255, 1e-6);
}

TEST(DataFolder, CreatedOnFirstReadWithParentsAndExistingContentKept)
{
    {
        test::TempHome home;
        // XDG_DATA_HOME itself is missing: both levels are made on the first read.
        QDir(home.dataHome()).removeRecursively();
        EXPECT_FALSE(QFileInfo::exists(home.dataFolder()));
        const QString path = storageRootPath();
        EXPECT_EQ(path, home.dataFolder());
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_FALSE(path.endsWith('/'));
        EXPECT_TRUE(QFileInfo(path).isAbsolute());
        // Fixed for the process: a removed folder is not made again by later reads.
        QDir(path).removeRecursively();
        // The path is remembered together with the fact that the folder was made, so code that
        // removes the folder must create it again itself.
        EXPECT_EQ(storageRootPath(), path);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    {
        test::TempHome home;
        // The file is there before the first read, which must accept the existing folder without
        // clearing it or adding visible entries.
        ASSERT_TRUE(test::writeFile(home.dataFolder() + "/config.json", "{\"keep\":1}"));
        EXPECT_EQ(storageRootPath(), home.dataFolder());
        EXPECT_EQ(test::readFile(home.dataFolder() + "/config.json"), "{\"keep\":1}");
        EXPECT_EQ(QDir(home.dataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{"config.json"});
    }
}
