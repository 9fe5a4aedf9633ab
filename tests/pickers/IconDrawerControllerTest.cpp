// The icon drawer's controller: every source with its messages and the
// state it leaves, the suggested crop mode, stale and late background
// results, the current icon, and Confirm writing into a temporary data folder.
#include "pickers/IconDrawerController.h"

#include "core/DataFolder.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "support/ImageBombs.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <deque>
#include <memory>

namespace kestrune::test {
namespace {

using Kind = IconPreviewState::Kind;
using Outcome = ScreenCaptureResult::Outcome;

// A single colour fails the usability test at whatever size, which makes this the source for the
// error cases.
QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A picture with detail, so the usability test passes and crops differ.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// The candidate's size fields are copied from the image, so the two agree.
IconCandidate candidate(const QImage& image)
{
    IconCandidate c;
    c.source = QStringLiteral("og:image");
    c.image = image;
    c.width = image.width();
    c.height = image.height();
    return c;
}

// The panel and the outside world as the drawer sees them.
class IconDrawer : public ::testing::Test {
public:
    // Members are destroyed in reverse order, so the drawer at the end goes first, while the
    // record, events and images its callbacks refer to still exist.
    TempHome home;
    ButtonConfig record;
    QStringList events; // "write", "apply", "close"
    QString chosenFile;
    QImage clipboard;
    ScreenCaptureResult capture;
    // When false, a background job runs inside the call that starts it. When true, jobs wait in
    // the queue below and the test decides when and in which order they run.
    bool queueJobs = false;
    std::deque<std::function<void()>> jobs;
    std::unique_ptr<IconDrawerController> drawer;

    void SetUp() override
    {
        // The cache is shared by the whole process and keyed by relative path. Without clearing,
        // an icon of the same name from an earlier test could be found in it.
        ImageCache::shared().clear();
        record.page = 1;
        record.index = 0;
        record.emoji = QStringLiteral("\u2B50");
        make();
    }
    // Opens a new drawer on the record as it stands. The callbacks capture the fixture and read
    // its fields when they are called, so a test may change the clipboard, the capture or
    // queueJobs later without calling this again.
    void make()
    {
        IconDrawerServices s;
        // Cancelling the file dialog is modelled by not calling the handler at all.
        s.chooseImageFile = [this](std::function<void(const QString&)> handler) {
            if (!chosenFile.isEmpty())
                handler(chosenFile);
        };
        s.clipboardImage = [this] { return clipboard; };
        s.captureScreenArea = [this](std::function<void(const ScreenCaptureResult&)> done) { done(capture); };
        // A fixed time makes the name of a saved icon predictable.
        s.nowMs = [] { return qint64(1700000000123); };
        s.runInBackground = [this](std::function<void()> job) {
            if (queueJobs)
                jobs.push_back(std::move(job));
            else
                job();
        };
        DrawerDraft draft {[this] { return record; },
                           [this](const ButtonConfig& r) {
                               // The record changes before the event is noted, so a later read of
                               // the draft sees what was written.
                               record = r;
                               events << "write";
                           },
                           [this] { events << "apply"; }};
        drawer = std::make_unique<IconDrawerController>(draft, [this] { events << "close"; }, s);
        drawer->loadCurrentIcon();
    }
    // Waits until the posted results have arrived.
    void settle()
    {
        // Waiting ends as soon as the state stops loading. The short spin after it lets a late
        // result arrive, so that a wrong one shows up in the checks.
        waitFor([this] { return !drawer->previewState().isLoading(); }, 5000);
        spin(5);
    }
    QString writeImage(const QString& rel, const QImage& image)
    {
        // EXPECT is used because the ASSERT macros need a function that returns nothing.
        const QString path = storageRootPath() + "/" + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

TEST_F(IconDrawer, SourcesLeaveTheirMessageAndState)
{
    // The held field says whether an image remains for cropping, which is separate from success.
    // The 3 x 3 file is an error yet held, because it loaded and only failed the usability test,
    // while the text file never became an image. Where nothing is taken, the source stays at its
    // initial localFile.
    struct Case {
        const char* name;
        std::function<void(IconDrawer&)> act;
        Kind kind;
        QString message;
        bool held;
        ImageSourceType source;
    };
    const QString notImage = storageRootPath() + "/notes.txt";
    ASSERT_TRUE(writeFile(notImage, "not an image"));
    const QString tiny = writeImage("tiny.png", solid(3, 3, Qt::red));
    const QString photo = writeImage("photo.png", picture(300, 200));

    const Case cases[] = {
        {"file", [&](IconDrawer& t) { t.chosenFile = photo; t.drawer->pickImageFile(); }, Kind::success, {}, true,
         ImageSourceType::localFile},
        {"file cancelled", [](IconDrawer& t) { t.chosenFile.clear(); t.drawer->pickImageFile(); }, Kind::initial, {},
         false, ImageSourceType::localFile},
        {"file not an image", [&](IconDrawer& t) { t.chosenFile = notImage; t.drawer->pickImageFile(); }, Kind::error,
         "Failed to load image", false, ImageSourceType::localFile},
        {"file too small", [&](IconDrawer& t) { t.chosenFile = tiny; t.drawer->pickImageFile(); }, Kind::error,
         "Image is too small or solid color", true, ImageSourceType::localFile},
        {"clipboard", [](IconDrawer& t) { t.clipboard = picture(64, 64); t.drawer->pasteClipboardImage(); },
         Kind::success, {}, true, ImageSourceType::clipboard},
        {"clipboard empty", [](IconDrawer& t) { t.drawer->pasteClipboardImage(); }, Kind::error,
         "No image in clipboard", false, ImageSourceType::localFile},
        {"clipboard too small", [](IconDrawer& t) { t.clipboard = solid(3, 3, Qt::blue); t.drawer->pasteClipboardImage(); },
         Kind::error, "Image is too small or solid color", true, ImageSourceType::clipboard},
        {"capture", [](IconDrawer& t) { t.capture = {Outcome::captured, picture(40, 30)}; t.drawer->captureScreenArea(); },
         Kind::success, {}, true, ImageSourceType::clipboard},
        // Not the clipboard's older image: the drawer is as it was.
        {"capture cancelled", [](IconDrawer& t) {
             t.clipboard = picture(64, 64);
             // The clipboard holds a usable picture here and in the failed case below, so falling
             // back to it would show as a success.
             t.capture = {Outcome::cancelled, {}};
             t.drawer->captureScreenArea();
         }, Kind::initial, {}, false, ImageSourceType::localFile},
        {"capture failed", [](IconDrawer& t) { t.clipboard = picture(64, 64); t.capture = {Outcome::failed, {}}; t.drawer->captureScreenArea(); },
         Kind::error, "No image in clipboard", false, ImageSourceType::localFile},
        {"suggestion unusable", [](IconDrawer& t) {
             // A suggestion that cannot be used has its own message, but its image and source kind
             // are kept, as with a file that is too small.
             t.drawer->setRecommendedIcons({candidate(solid(8, 8, Qt::green))}, ImageSourceType::webURL);
             t.drawer->pickSuggestion(0);
         }, Kind::error, "Invalid suggested image", true, ImageSourceType::webURL},
        {"crop mode without an image", [](IconDrawer& t) { t.drawer->applyCropMode(4); }, Kind::initial, {}, false,
         ImageSourceType::localFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the inputs are emptied and a new drawer is opened before
        // each. The record has no icon path, so every case starts from the initial state.
        chosenFile.clear();
        clipboard = {};
        make();
        c.act(*this);
        settle();
        const IconPreviewState& s = drawer->previewState();
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(drawer->isCropSettingsShown(), c.held);
        EXPECT_EQ(drawer->currentSourceType(), c.source);
        // Confirm depends on a successful preview, and a held image alone is not enough.
        EXPECT_EQ(drawer->isConfirmEnabled(), c.kind == Kind::success);
        // The result is 256 x 256 for every source size here, from 40 x 30 up to 300 x 200.
        if (c.kind == Kind::success)
            EXPECT_EQ(s.image.size(), QSize(256, 256));
    }
}

TEST_F(IconDrawer, AFailedReadKeepsTheHeldImageAndCropsStillUseIt)
{
    const QString photo = writeImage("photo.png", picture(300, 200));
    chosenFile = photo;
    drawer->pickImageFile();
    settle();
    // An explicit mode gives the test something to lose: the failed paste that follows must leave
    // mode, source and original image as they are.
    drawer->applyCropMode(8);
    settle();
    const QImage stretched = drawer->previewState().image;

    drawer->pasteClipboardImage(); // empty
    EXPECT_EQ(drawer->previewState().message, "No image in clipboard");
    EXPECT_TRUE(drawer->isCropSettingsShown());
    EXPECT_EQ(drawer->selectedCropModeId(), 8);
    EXPECT_EQ(drawer->currentSourceType(), ImageSourceType::localFile);

    // The crop is computed again from the held photo, so an equal result proves that the empty
    // paste did not replace the original.
    drawer->applyCropMode(8);
    settle();
    EXPECT_EQ(drawer->previewState().image, stretched);

    // A 3 x 3 clipboard image is held though unusable; a crop of it fails.
    clipboard = solid(3, 3, Qt::red);
    drawer->pasteClipboardImage();
    // The unusable image has taken the photo's place, and mode 8, which was chosen for the photo,
    // is cleared with it.
    EXPECT_FALSE(drawer->selectedCropModeId());
    drawer->applyCropMode(2);
    settle();
    EXPECT_EQ(drawer->previewState().message, "Processing error");
}

TEST_F(IconDrawer, OnlyAPickedSuggestionOutlinesItsAutomaticMode)
{
    // The automatic mode depends on the source kind as well as the size: 512 x 512 gives mode 1
    // for a web image and mode 2 for a local file, and a web image of 300 x 300 gives mode 3.
    struct Case {
        QSize size;
        ImageSourceType kind;
        std::optional<qint64> outlined;
    };
    const Case cases[] = {
        {{512, 512}, ImageSourceType::webURL, 1},
        {{300, 300}, ImageSourceType::webURL, 3},
        {{512, 512}, ImageSourceType::localFile, 2},
        {{512, 512}, ImageSourceType::appIcon, std::nullopt}, // 9 has no button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        make();
        drawer->setRecommendedIcons({candidate(picture(c.size.width(), c.size.height()))}, c.kind);
        drawer->pickSuggestion(0);
        settle();
        ASSERT_TRUE(drawer->previewState().isSuccess());
        // An empty optional equals no number, so the app icon case demands that none of the eight
        // buttons is outlined.
        for (qint64 id = 1; id <= 8; ++id)
            EXPECT_EQ(drawer->isCropModeOutlined(id), c.outlined == id) << id;
        // A tapped mode takes the outline away and is the selected one.
        drawer->applyCropMode(5);
        settle();
        for (qint64 id = 1; id <= 8; ++id)
            EXPECT_FALSE(drawer->isCropModeOutlined(id));
        EXPECT_EQ(drawer->selectedCropModeId(), 5);
        // Choosing a crop mode changes neither the image nor where it came from.
        EXPECT_EQ(drawer->currentSourceType(), c.kind);
    }

    // Images of the other sources never get one, whatever their size.
    clipboard = picture(512, 512);
    // As a suggestion from the web this size was outlined with mode 1, so here it is the source
    // that rules the outline out.
    drawer->pasteClipboardImage();
    for (qint64 id = 1; id <= 8; ++id)
        EXPECT_FALSE(drawer->isCropModeOutlined(id));
}

TEST_F(IconDrawer, OnlyTheNewestJobReachesThePreview)
{
    queueJobs = true;
    // The record has no icon, so opening queues nothing and the two jobs counted below belong to
    // the two picks.
    make();
    const QImage a = solid(300, 300, Qt::red);
    QImage b = picture(300, 300);
    drawer->setRecommendedIcons({candidate(a), candidate(b)}, ImageSourceType::webURL);
    drawer->pickSuggestion(0);
    drawer->pickSuggestion(1);
    ASSERT_EQ(jobs.size(), 2u);
    // The newer job finishes first; the older one's result comes late.
    jobs.back()();
    // This is the result of the first pick, landing after the newer one. If the drawer simply took
    // whatever came last, the red image would win.
    jobs.front()();
    jobs.clear();
    settle();
    ASSERT_TRUE(drawer->previewState().isSuccess());
    // Centre is compared with centre: 128 of 256 is the same place as 150 of 300. The picture's
    // colour there is (26, 238, 132), far from the red of the other candidate.
    EXPECT_EQ(drawer->previewState().image.pixelColor(128, 128), b.pixelColor(150, 150));
    EXPECT_EQ(*drawer->originalImageForCrop(), b);

    // Results for a drawer that has closed do nothing.
    drawer->applyCropMode(1);
    ASSERT_EQ(jobs.size(), 1u);
    // The job outlives the controller and must not reach into it when it runs. There is no value
    // left to compare, so the test passes by getting through the spin.
    drawer.reset();
    jobs.front()();
    spin(20);
}

TEST_F(IconDrawer, OpensOnTheCurrentIconInsideTheDataFolderOnly)
{
    const QImage current = picture(200, 120);
    writeImage("uploads/icons/btn_0_base_1.png", current);
    // An imported path that climbs out of the data folder.
    const QString outside = home.root() + "/outside.png";
    ASSERT_TRUE(picture(64, 64).save(outside, "PNG"));

    // A missing path and an empty one both mean that there is no icon. In the last path two of the
    // steps up undo uploads/icons and the third leaves the data folder.
    struct Case {
        std::optional<QString> iconPath;
        bool shown;
    };
    const Case cases[] = {
        {QStringLiteral("uploads/icons/btn_0_base_1.png"), true},
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("uploads/icons/missing.png"), false},
        {QStringLiteral("uploads/icons/../../../outside.png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconPath.value_or("none").toStdString());
        record.iconPath = c.iconPath;
        make();
        settle();
        EXPECT_EQ(drawer->previewState().isSuccess(), c.shown);
        EXPECT_EQ(drawer->isCropSettingsShown(), c.shown);
        EXPECT_EQ(drawer->isConfirmEnabled(), c.shown);
        // The size stays 200 x 120 and not the 256 x 256 of a processed icon.
        if (c.shown) {
            // Unprocessed, nothing marked.
            EXPECT_EQ(drawer->previewState().image.size(), current.size());
            EXPECT_FALSE(drawer->selectedCropModeId());
            for (qint64 id = 1; id <= 8; ++id)
                EXPECT_FALSE(drawer->isCropModeOutlined(id));
        }
    }

    // The draft's icon taken away while the drawer is shown.
    record.iconPath = QStringLiteral("uploads/icons/btn_0_base_1.png");
    make();
    settle();
    record.iconPath = QString();
    // The record was changed behind the controller's back, so it learns of the empty path only
    // through this call.
    drawer->draftChanged();
    EXPECT_TRUE(drawer->previewState().isInitial());
}

// The current icon may be an imported bomb: it is decoded in the background
// at the size the crops need, and only the newest open drawer takes it.
TEST_F(IconDrawer, ReadsTheCurrentIconInTheBackgroundAtBoundedSize)
{
    // Decoded in full at four bytes a pixel, this image would take 5600 * 5600 * 4 bytes, about
    // 125 MB, although a single colour packs into a small file.
    ASSERT_TRUE(writeFile(storageRootPath() + "/uploads/icons/btn_0_base_1.png", solidPng(5600, 5600)));
    writeImage("uploads/icons/btn_0_base_2.png", picture(200, 120));
    queueJobs = true;
    // Runs the queued reads, the newest first; the size of what the drawer took.
    auto landedSize = [this] {
        // Each job leaves the queue before it runs. Taking the newest first makes an outdated read
        // land last, the order in which it could do harm.
        while (!jobs.empty()) {
            auto job = std::move(jobs.back());
            jobs.pop_back();
            job();
        }
        settle();
        // The default QSize is invalid and equals no real size, so a failed read cannot match an
        // expected one.
        return drawer->previewState().isSuccess() ? drawer->originalImageForCrop()->size() : QSize();
    };
    record.iconPath = QStringLiteral("uploads/icons/btn_0_base_1.png");
    make();
    // Opening returns at once, loading.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(drawer->previewState().isLoading());
    // While the read is pending there is no image to crop or save, so both stay off.
    EXPECT_FALSE(drawer->isCropSettingsShown());
    EXPECT_FALSE(drawer->isConfirmEnabled());
    EXPECT_EQ(landedSize(), QSize(1024, 1024));

    // The PAD's icon changes before the first read lands: the older result is dropped.
    make();
    record.iconPath = QStringLiteral("uploads/icons/btn_0_base_2.png");
    // Opening has queued a read of the first icon and this queues one of the second. The second is
    // below the 1024 bound and keeps its 200 x 120.
    drawer->draftChanged();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(landedSize(), QSize(200, 120));

    // Closed before it lands: nothing is taken.
    make();
    // The close callback only notes the event here, so the controller still exists and has to
    // refuse the result itself.
    drawer->cancel();
    jobs.front()();
    jobs.clear();
    // A fixed spin is used because settle waits for loading to end, which a cancelled drawer need
    // not do.
    spin(20);
    EXPECT_FALSE(drawer->previewState().isSuccess());
    EXPECT_FALSE(drawer->isCropSettingsShown());
}

TEST_F(IconDrawer, ConfirmWritesThePreviewAsANewBaseIcon)
{
    // Transparent margins and two opaque corners: cropped again, the icon would change.
    QImage source(200, 100, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    for (int y = 30; y < 70; ++y)
        for (int x = 50; x < 150; ++x)
            source.setPixelColor(x, y, QColor(x, y, 200));
    // The two corner pixels widen the opaque area from the 100 x 40 block to the full width of
    // 200, reaching from row 0 down to row 69.
    source.setPixelColor(0, 0, Qt::black);
    source.setPixelColor(199, 0, Qt::black);
    clipboard = source;
    drawer->pasteClipboardImage();
    ASSERT_TRUE(drawer->previewState().isSuccess());
    const QImage preview = drawer->previewState().image;

    drawer->confirm();
    const QString rel = "uploads/icons/btn_0_base_1700000000123.png";
    // The name is made of the PAD's number, 0 for page 1 and index 0, and the time given by nowMs.
    EXPECT_EQ(record.iconPath, rel);
    EXPECT_TRUE(record.emoji.isEmpty());
    // The order matters: apply must find the new icon in the draft, and the drawer closes last.
    EXPECT_EQ(events, QStringList({"write", "apply", "close"}));
    const QImage written(storageRootPath() + "/" + rel);
    ASSERT_EQ(written.size(), QSize(256, 256));
    // Images of different formats do not compare equal, and a loaded PNG may have another format
    // than the preview, so both are converted first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), preview.convertToFormat(QImage::Format_ARGB32));
    // The saved icon is already cached under its relative path, the same text that the record
    // holds.
    ASSERT_TRUE(ImageCache::shared().lookup(rel));
    EXPECT_FALSE(ImageCache::shared().lookup(rel)->isNull());

    // The last PAD of BANK 10.
    record.page = 10;
    // Pages count from 1 and hold 30 PADs each, so the number is (10 - 1) * 30 + 29 = 299.
    record.index = 29;
    events.clear();
    make();
    clipboard = picture(50, 50);
    drawer->pasteClipboardImage();
    drawer->confirm();
    EXPECT_EQ(record.iconPath, "uploads/icons/btn_299_base_1700000000123.png");
    EXPECT_TRUE(QFile::exists(storageRootPath() + "/uploads/icons/btn_299_base_1700000000123.png"));
}

TEST_F(IconDrawer, ConfirmAndCancelLeaveTheDraftAloneWhenNothingIsSaved)
{
    clipboard = picture(50, 50);
    // The clipboard holds a picture but it has not been pasted, so confirm has nothing to save and
    // must not even close the drawer.
    drawer->confirm(); // nothing previewed yet
    EXPECT_TRUE(events.isEmpty());

    // A file where the icon folder should be: the folder cannot be made.
    ASSERT_TRUE(writeFile(storageRootPath() + "/uploads", "in the way"));
    drawer->pasteClipboardImage();
    // The image is saved before the draft is touched. When that fails there is no write, apply or
    // close, the old emoji stays, and the error replaces the preview, which turns Confirm off.
    drawer->confirm();
    EXPECT_EQ(drawer->previewState().message, "Failed to save");
    EXPECT_FALSE(drawer->isConfirmEnabled());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(record.iconPath);
    EXPECT_EQ(record.emoji, QStringLiteral("\u2B50"));

    drawer->cancel();
    EXPECT_EQ(events, QStringList({"close"}));
    EXPECT_FALSE(record.iconPath);
}

} // namespace
} // namespace kestrune::test
