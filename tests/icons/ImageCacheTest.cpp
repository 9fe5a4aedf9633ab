// The shared icon cache over a real data folder.
#include "IconTestImages.h"
#include "core/DataFolder.h"
#include "icons/ImageCache.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

class ImageCacheTest : public ::testing::Test {
protected:
    test::TempHome home;
    ImageCache cache;
    QString root = storageRootPath();

    void writeIcon(const QString& key, QColor color)
    {
        QDir().mkpath(QFileInfo(root + "/" + key).absolutePath());
        ASSERT_TRUE(test::solidImage(8, 8, color).save(root + "/" + key, "png"));
    }
};

TEST_F(ImageCacheTest, MissingFileIsProbedOnce)
{
    const QString key = "uploads/icons/btn_4.png";
    EXPECT_TRUE(cache.iconImage(key).isNull());
    const std::optional<QImage> entry = cache.lookup(key);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(cache.isNotFoundMarker(*entry));

    writeIcon(key, Qt::red); // appears later: not seen until the entry goes
    EXPECT_TRUE(cache.iconImage(key).isNull());
    cache.remove(key);
    EXPECT_EQ(test::px(cache.iconImage(key), 0, 0), qRgb(255, 0, 0));
}

TEST_F(ImageCacheTest, ClearReloadsChangedFiles)
{
    const QString key = "uploads/icons/btn_1.png";
    writeIcon(key, Qt::red);
    EXPECT_EQ(test::px(cache.iconImage(key), 0, 0), qRgb(255, 0, 0));
    writeIcon(key, Qt::blue);
    EXPECT_EQ(test::px(cache.iconImage(key), 0, 0), qRgb(255, 0, 0)); // served from memory
    cache.clear();
    EXPECT_FALSE(cache.lookup(key).has_value());
    EXPECT_EQ(test::px(cache.iconImage(key), 0, 0), qRgb(0, 0, 255));
}

TEST_F(ImageCacheTest, StoredImageIsServedWithoutAFile)
{
    const QString key = "uploads/icons/btn_9_base_1730000000000.png";
    const QImage image = test::solidImage(4, 4, Qt::green);
    cache.store(image, key);
    EXPECT_EQ(cache.iconImage(key).cacheKey(), image.cacheKey());
    // Two PADs with the same path share the entry.
    EXPECT_EQ(cache.iconImage(QString(key)).cacheKey(), image.cacheKey());
}

TEST_F(ImageCacheTest, EmptyPathIsNoIconAndNoEntry)
{
    EXPECT_TRUE(cache.iconImage(QString()).isNull());
    EXPECT_FALSE(cache.lookup(QString()).has_value());
}

TEST_F(ImageCacheTest, MarkerIsKnownByIdentityNotContent)
{
    QImage lookalike(1, 1, QImage::Format_ARGB32_Premultiplied);
    lookalike.fill(Qt::transparent);
    EXPECT_FALSE(cache.isNotFoundMarker(lookalike));
    EXPECT_TRUE(cache.isNotFoundMarker(cache.notFoundMarker()));
    EXPECT_FALSE(cache.isNotFoundMarker(ImageCache::shared().notFoundMarker()));
}

TEST_F(ImageCacheTest, ReadsOnlyInsideTheDataFolder)
{
    const QString outside = home.root() + "/outside.png";
    ASSERT_TRUE(test::solidImage(8, 8, Qt::red).save(outside));
    QDir().mkpath(root + "/uploads/icons");
    ASSERT_TRUE(QFile::link(outside, root + "/uploads/icons/link.png"));
    for (const QString& key : {QString("../outside.png"), QString("uploads/icons/../../../outside.png"),
                               QString("uploads/icons/link.png"), outside}) {
        EXPECT_TRUE(ImageCache::filePathForKey(key).isEmpty()) << key.toStdString();
        EXPECT_TRUE(cache.iconImage(key).isNull()) << key.toStdString();
    }
    // A symlink that stays inside is fine.
    writeIcon("uploads/icons/real.png", Qt::blue);
    ASSERT_TRUE(QFile::link(root + "/uploads/icons/real.png", root + "/uploads/icons/alias.png"));
    EXPECT_EQ(test::px(cache.iconImage("uploads/icons/alias.png"), 0, 0), qRgb(0, 0, 255));
}

TEST(ImageCacheShared, OneInstance)
{
    EXPECT_EQ(&ImageCache::shared(), &ImageCache::shared());
}

} // namespace
