// The shared icon cache over a real data folder.
#include "IconTestImages.h"
#include "core/DataFolder.h"
#include "icons/ImageCache.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Checks the icon cache over PNG files written below the storage root of a temporary home. Icons
// are read through three doors: iconImage answers on the spot, lookup shows what is held without
// loading, and requestIconImage starts a load and answers from memory once it has landed. The
// derived fixture records the notifier's signals and waits for pending loads, so request tests go
// in the order request, settle, look. The home is declared before the cache and the root path, and
// members are built in that order.
class ImageCacheTest : public ::testing::Test {
protected:
    test::TempHome home;
    ImageCache cache;
    QString root = storageRootPath();

    // Replaces whatever file is there without telling the cache, which is what the staleness tests
    // rely on. ASSERT_TRUE needs a function returning void, and on failure it leaves this helper,
    // not the calling test.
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
    // A missing file leaves an entry holding the marker, so lookup tells "looked and found
    // nothing" from "never looked", which is an empty optional.
    const std::optional<QImage> entry = cache.lookup(key);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(cache.isNotFoundMarker(*entry));

    writeIcon(key, Qt::red); // appears later: not seen until the entry goes
    EXPECT_TRUE(cache.iconImage(key).isNull());
    // Dropping the marker is what lets the next iconImage go back to the disk.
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
    // Asked before the next iconImage, because that call would fill the entry again.
    EXPECT_FALSE(cache.lookup(key).has_value());
    EXPECT_EQ(test::px(cache.iconImage(key), 0, 0), qRgb(0, 0, 255));
}

TEST_F(ImageCacheTest, StoredImageIsServedWithoutAFile)
{
    const QString key = "uploads/icons/btn_9_base_1730000000000.png";
    const QImage image = test::solidImage(4, 4, Qt::green);
    cache.store(image, key);
    // Equal cache keys mean the same pixel data, not just equal pixels. No file was written for
    // this key, so the answer can come only from memory.
    EXPECT_EQ(cache.iconImage(key).cacheKey(), image.cacheKey());
    // Two PADs with the same path share the entry.
    EXPECT_EQ(cache.iconImage(QString(key)).cacheKey(), image.cacheKey());
}

TEST_F(ImageCacheTest, EmptyPathIsNoIconAndNoEntry)
{
    EXPECT_TRUE(cache.iconImage(QString()).isNull());
    // Unlike a missing file, an empty path must not leave even a marker behind.
    EXPECT_FALSE(cache.lookup(QString()).has_value());
}

TEST_F(ImageCacheTest, MarkerIsKnownByIdentityNotContent)
{
    QImage lookalike(1, 1, QImage::Format_ARGB32_Premultiplied);
    lookalike.fill(Qt::transparent);
    EXPECT_FALSE(cache.isNotFoundMarker(lookalike));
    EXPECT_TRUE(cache.isNotFoundMarker(cache.notFoundMarker()));
    // Each cache has its own marker, so one taken from the shared instance is just another image
    // here.
    EXPECT_FALSE(cache.isNotFoundMarker(ImageCache::shared().notFoundMarker()));
}

TEST_F(ImageCacheTest, ReadsOnlyInsideTheDataFolder)
{
    const QString outside = home.root() + "/outside.png";
    ASSERT_TRUE(test::solidImage(8, 8, Qt::red).save(outside));
    QDir().mkpath(root + "/uploads/icons");
    ASSERT_TRUE(QFile::link(outside, root + "/uploads/icons/link.png"));
    // Four ways out of the folder: a parent step, a parent step behind real folders, a link whose
    // target lies outside, and an absolute path. The second key goes down two levels and up three,
    // so it ends one above the root, at the same file as the first.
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

// ---- requests from views -------------------------------------------------------------

class ImageRequestTest : public ImageCacheTest {
protected:
    // Keys in the order their signals arrived; a key announced twice would appear twice.
    QStringList landed;
    void SetUp() override
    {
        // The notifier is also the context object, so the lambda runs in the notifier's thread
        // even if a worker emits the signal.
        QObject::connect(cache.notifier(), &IconLoadNotifier::iconLoaded, cache.notifier(),
                         [this](const QString& key) { landed << key; });
    }
    bool settled() { return test::waitFor([&] { return !cache.isLoading(); }, 10000); }
    void writeImage(const QString& key, const QImage& image)
    {
        QDir().mkpath(QFileInfo(root + "/" + key).absolutePath());
        ASSERT_TRUE(image.save(root + "/" + key, "png"));
    }
};

TEST_F(ImageRequestTest, DecodesOffTheCallerAtTheSizeAskedAndSharpensForALargerView)
{
    const QString key = "uploads/icons/btn_1.png";
    writeImage(key, test::solidImage(2000, 1000, Qt::red));
    EXPECT_FALSE(cache.requestIconImage(key, 128).has_value()) << "never decoded on the calling thread";
    EXPECT_TRUE(cache.isLoading(key));
    ASSERT_TRUE(settled());
    EXPECT_EQ(landed, QStringList {key});
    const std::optional<QImage> small = cache.requestIconImage(key, 128);
    ASSERT_TRUE(small.has_value());
    // The longer side is brought to 128 and the ratio kept: 2000 x 1000 becomes 128 x 64, and
    // later 512 x 256.
    EXPECT_EQ(small->size(), QSize(128, 64));
    EXPECT_EQ(test::px(*small, 64, 32), qRgb(255, 0, 0));

    // A larger view is answered with what there is while a sharper one loads.
    EXPECT_EQ(cache.requestIconImage(key, 512)->size(), QSize(128, 64));
    ASSERT_TRUE(settled());
    EXPECT_EQ(cache.requestIconImage(key, 512)->size(), QSize(512, 256));
    // A smaller view gets the sharper image already held; it is neither scaled down nor loaded
    // again.
    EXPECT_EQ(cache.requestIconImage(key, 128)->size(), QSize(512, 256));
    EXPECT_FALSE(cache.isLoading());

    // A picture smaller than the view is whole: no decode again.
    const QString little = "uploads/icons/btn_2.png";
    writeImage(little, test::solidImage(40, 40, Qt::blue));
    cache.requestIconImage(little, 64);
    ASSERT_TRUE(settled());
    EXPECT_EQ(cache.requestIconImage(little, 1024)->size(), QSize(40, 40));
    EXPECT_FALSE(cache.isLoading());
}

TEST_F(ImageRequestTest, ARemovalWhileDecodingDropsTheStaleResult)
{
    const QString key = "uploads/icons/btn_3.png";
    writeImage(key, test::solidImage(600, 600, Qt::red));
    cache.requestIconImage(key, 64);
    // The request above is still pending here, since no wait comes between the two calls. The blue
    // file is written only after the removal, so a red result stored later would be stale.
    cache.remove(key);
    writeImage(key, test::solidImage(600, 600, Qt::blue));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(cache.lookup(key).has_value()) << "the decode started before the removal is dropped";
    EXPECT_EQ(landed, QStringList {key}) << "views still look again";
    cache.requestIconImage(key, 64);
    ASSERT_TRUE(settled());
    EXPECT_EQ(test::px(*cache.requestIconImage(key, 64), 10, 10), qRgb(0, 0, 255));

    // The same race with clear() and a file that does not exist: not even a marker may be stored
    // afterwards.
    cache.requestIconImage("uploads/icons/btn_4.png", 64);
    cache.clear();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(cache.lookup("uploads/icons/btn_4.png").has_value());
}

TEST_F(ImageRequestTest, HostileFilesAreMarkedWithoutBlockingTheCaller)
{
    const QString fifo = "uploads/icons/btn_5.png";
    // Opening a fifo for reading normally blocks until a writer appears, so a plain open would
    // hang whichever thread does it.
    ASSERT_TRUE(test::placeIrregularFile(root + "/" + fifo, "fifo"));
    const QString bomb = "uploads/icons/btn_6.png";
    // One bit per pixel keeps this image at 8 MB here, while 8000 x 8000 pixels at 32 bits would
    // take 256 MB.
    QImage wide(8000, 8000, QImage::Format_Mono);
    wide.fill(0);
    writeImage(bomb, wide);
    for (const QString& key : {fifo, bomb}) {
        EXPECT_FALSE(cache.requestIconImage(key, 128).has_value()) << key.toStdString();
        ASSERT_TRUE(settled()) << key.toStdString();
        EXPECT_TRUE(cache.isNotFoundMarker(*cache.lookup(key))) << key.toStdString();
        // A marked key answers with a null image, meaning there is no icon. An empty optional, as
        // on the first request, means not known yet.
        EXPECT_TRUE(cache.requestIconImage(key, 128)->isNull()) << key.toStdString();
    }
    EXPECT_TRUE(cache.requestIconImage(QString(), 64)->isNull());
}

TEST(ImageCacheShared, OneInstance)
{
    EXPECT_EQ(&ImageCache::shared(), &ImageCache::shared());
}

} // namespace
