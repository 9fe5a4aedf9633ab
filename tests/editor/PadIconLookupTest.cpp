// The picture on a PAD's face, read from real files in a temporary data folder.
#include "editor/PadIconLookup.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrune;

namespace {

// Checks which picture the lookup returns for a pad, using real PNG files in a temporary home.
// Tests write icons of one plain colour, ask for a pad through shown(), and tell from the colour
// of a single pixel which file was chosen. Each test gets a new fixture, so no listing or cached
// picture carries over.
class PadIconLookupTest : public ::testing::Test {
protected:
    test::TempHome home;
    ImageCache cache;
    // Declared after the cache it is built on, so it is constructed later and destroyed first.
    // Tests also change the cache directly and expect the lookup to notice.
    PadIconLookup lookup {cache};

    QString icons() const { return home.dataFolder() + "/uploads/icons"; }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(icons())); }

    // A small picture of one colour.
    static void writeImage(const QString& path, QColor colour)
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colour);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
    }
    static ButtonConfig pad(int64_t index, QString iconPath, QString url = {})
    {
        ButtonConfig p;
        p.page = 1;
        p.index = index;
        p.iconPath = std::move(iconPath);
        p.actionURL = std::move(url);
        return p;
    }
    // A null image gives an invalid QColor, so comparing with QColor() means "no picture".
    static QColor colourOf(const QImage& img) { return img.isNull() ? QColor() : img.pixelColor(0, 0); }
    // What the face shows once the decodes it started have landed.
    QImage shown(const ButtonConfig& p)
    {
        // The first call only starts the decode and its result is dropped; the picture comes from
        // the second call. The wait uses EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        lookup.image(p);
        EXPECT_TRUE(test::waitFor([&] { return !lookup.isLoading(); }, 10000));
        return lookup.image(p);
    }
};

} // namespace

TEST_F(PadIconLookupTest, GeneratedIconsShowTheNewestBasePicture)
{
    writeImage(icons() + "/btn_4_auto_x.png", Qt::red);
    const ButtonConfig autoPad = pad(4, "uploads/icons/btn_4_auto_x.png");
    EXPECT_EQ(colourOf(shown(autoPad)), QColor(Qt::red)) << "no base: the generated icon itself";
    EXPECT_TRUE(shown(pad(4, "uploads/icons/btn_4_auto_x.png", "sys://trackpad?expand=3x3")).isNull())
        << "a trackpad PAD without a base shows no picture";

    writeImage(icons() + "/btn_4_base_100.png", Qt::green);
    writeImage(icons() + "/btn_4_base_200.png", Qt::blue);
    // Pad 44 has the highest number of all, so yellow would show if pad 4 were matched by the bare
    // prefix "btn_4".
    writeImage(icons() + "/btn_44_base_999.png", Qt::yellow);
    // The lookups above already saw the folder without base pictures, so that listing has to be
    // dropped first.
    lookup.invalidate();
    EXPECT_EQ(colourOf(shown(autoPad)), QColor(Qt::blue));
    EXPECT_EQ(colourOf(shown(pad(4, "uploads/icons/btn_4_preview.png"))), QColor(Qt::blue));
    EXPECT_EQ(colourOf(shown(pad(4, "x", "sys://trackpad"))), QColor()) << "a plain path that is missing";

    // A base picture that cannot be read is remembered; the marker stops the lookup.
    ASSERT_TRUE(test::writeFile(icons() + "/btn_4_base_300.png", "not a png"));
    lookup.invalidate();
    // 300 is now the newest base, and its failure does not fall back to the blue 200.
    EXPECT_TRUE(shown(autoPad).isNull());
    EXPECT_TRUE(cache.isNotFoundMarker(*cache.lookup("uploads/icons/btn_4_base_300.png")));
}

TEST_F(PadIconLookupTest, PlainIconsGoThroughTheCacheWithItsNotFoundMarker)
{
    const ButtonConfig plain = pad(2, "uploads/icons/btn_2.png");
    EXPECT_TRUE(shown(plain).isNull());
    EXPECT_TRUE(cache.isNotFoundMarker(*cache.lookup("uploads/icons/btn_2.png")));
    writeImage(icons() + "/btn_2.png", Qt::cyan);
    EXPECT_TRUE(shown(plain).isNull()) << "not read again while marked";
    cache.remove("uploads/icons/btn_2.png");
    EXPECT_EQ(colourOf(shown(plain)), QColor(Qt::cyan));
    EXPECT_TRUE(shown(pad(2, "")).isNull());
    EXPECT_TRUE(shown(ButtonConfig {}).isNull());
}

TEST_F(PadIconLookupTest, PathsLeadingOutOfTheDataFolderShowNothing)
{
    writeImage(home.root() + "/data/outside.png", Qt::magenta);
    writeImage(home.root() + "/outside_auto_1.png", Qt::magenta);
    // The link's own name lies inside the icons folder and fits pad 6 as a base picture; only its
    // target is outside. The last pad below reaches it through the base search.
    ASSERT_TRUE(QFile::link(home.root() + "/data/outside.png", icons() + "/btn_6_base_1.png"));
    for (const ButtonConfig& p : {pad(5, "../outside.png"), pad(5, "uploads/icons/../../../outside.png"),
                                  pad(5, home.root() + "/data/outside.png"), pad(5, "../../outside_auto_1.png"),
                                  pad(6, "uploads/icons/btn_6_auto_1.png")})
        EXPECT_TRUE(shown(p).isNull()) << p.iconPath->toStdString();
}

TEST_F(PadIconLookupTest, APageListsTheFolderOnceUntilItChanges)
{
    for (int i = 0; i < 30; ++i)
        writeImage(icons() + QString("/btn_%1_base_1.png").arg(i), Qt::white);
    const int before = lookup.listingCount();
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(shown(pad(i, QString("uploads/icons/btn_%1_auto_1.png").arg(i))).isNull());
    // shown() asks twice for each pad, so sixty lookups share one listing.
    EXPECT_EQ(lookup.listingCount(), before + 1);
    for (int i = 0; i < 30; ++i)
        shown(pad(i, QString("uploads/icons/btn_%1_auto_1.png").arg(i)));
    EXPECT_EQ(lookup.listingCount(), before + 1) << "a second page paint lists nothing";

    // A new file is seen once the folder's time says so (set here, as the
    // file system's clock may not have moved yet), or after invalidate().
    writeImage(icons() + "/btn_0_base_2.png", Qt::black);
    // The access and modification times both become 1000 seconds after the epoch, which is earlier
    // than the folder's present time. The lookup must therefore react to a different time, not
    // just a newer one.
    const timespec later[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(icons()).constData(), later, 0), 0);
    EXPECT_EQ(colourOf(shown(pad(0, "uploads/icons/btn_0_auto_1.png"))), QColor(Qt::black));
    writeImage(icons() + "/btn_1_base_2.png", Qt::black);
    lookup.invalidate();
    EXPECT_EQ(colourOf(shown(pad(1, "uploads/icons/btn_1_auto_1.png"))), QColor(Qt::black));
    // One listing for the page, one after the changed time and one after invalidate() make three.
    EXPECT_EQ(lookup.listingCount(), before + 3);
}

TEST_F(PadIconLookupTest, GeneratedIconsAreKeptAtTheSizeShownNotTheirOwn)
{
    // Thirty large generated icons without base pictures: what the lookup
    // keeps is thirty cell-sized pictures.
    QImage big(3000, 3000, QImage::Format_RGB32);
    // At four bytes a pixel, one such picture takes 36 MB decoded and thirty take over 1 GB, while
    // thirty at 128 x 128 need about 2 MB.
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(icons() + "/btn_0_auto_1.png", "PNG"));
    for (int i = 1; i < 30; ++i)
        ASSERT_TRUE(QFile::copy(icons() + "/btn_0_auto_1.png", icons() + QString("/btn_%1_auto_1.png").arg(i)));
    // All thirty requests are made before any waiting, so the decodes are pending together and a
    // single wait covers them.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(lookup.image(pad(i, QString("uploads/icons/btn_%1_auto_1.png").arg(i)), 128).isNull())
            << "nothing until it is decoded";
    ASSERT_TRUE(test::waitFor([&] { return !lookup.isLoading(); }, 30000));
    for (int i = 0; i < 30; ++i) {
        const QImage shownImage = lookup.image(pad(i, QString("uploads/icons/btn_%1_auto_1.png").arg(i)), 128);
        EXPECT_EQ(shownImage.size(), QSize(128, 128)) << i;
        EXPECT_EQ(colourOf(shownImage), QColor(Qt::darkGreen)) << i;
    }
    EXPECT_FALSE(lookup.isLoading()) << "a repaint decodes nothing again";
}
