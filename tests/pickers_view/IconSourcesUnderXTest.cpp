// The icon drawer's clipboard and screen area on a private X server: images
// that another client (xclip) owns, and the selector driven by XTest,
// checked against what ImageMagick's import takes of the same screen.
#include "pickers/IconDrawerController.h"
#include "pickers/ScreenAreaSelector.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"
#include "support/UnderXFixture.h"

#include <QClipboard>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace kestrune::test {
namespace {

constexpr uint16_t kEscape = 53;

// A window of distinct pixels, so any shifted cut shows.
class Pattern : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                p.fillRect(x, y, 4, 4, QColor((x * 3) % 256, (y * 5) % 256, ((x + y) * 7) % 256));
    }
};

// Pixel for pixel, whatever colour space a decoder attached.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << a.pixel(x, y) << " " << b.pixel(x, y);
                return false;
            }
    return true;
}

class IconSourcesUnderX : public UnderXTest {
protected:
    void SetUp() override
    {
        UnderXTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* tool : {"xclip", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
    }
    void TearDown() override
    {
        for (auto& p : children_)
            endChild(p.get());
        UnderXTest::TearDown();
    }
    // Starts a helper and keeps it until the test ends (xclip serves its selection while it runs).
    QProcess& start(const QString& program, const QStringList& args)
    {
        children_.push_back(std::make_unique<QProcess>());
        QProcess& p = *children_.back();
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(5000));
        return p;
    }
    // Runs a helper to its end with the event loop turning, since it may
    // ask this process for the clipboard.
    QByteArray run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) << program.toStdString();
        endChild(&p);
        return p.readAllStandardOutput();
    }
    static ScreenCaptureResult selectArea(const std::function<void()>& drive)
    {
        std::optional<ScreenCaptureResult> result;
        ScreenAreaSelector::select([&](const ScreenCaptureResult& r) { result = r; });
        EXPECT_TRUE(waitFor([] { return ScreenAreaSelector::active() && ScreenAreaSelector::active()->isGrabbing(); }, 5000));
        drive();
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }, 5000));
        return result.value_or(ScreenCaptureResult {});
    }

    TempHome home;
    std::vector<std::unique_ptr<QProcess>> children_;
};

TEST_F(IconSourcesUnderX, ClipboardPreviewsAnotherClientsPng)
{
    QImage source(90, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            source.setPixelColor(x, y, QColor(x * 2, y * 4, 120));
    const QString file = home.root() + "/clip.png";
    ASSERT_TRUE(source.save(file, "PNG"));
    QGuiApplication::clipboard()->clear();
    start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", file});

    IconDrawerServices services = IconDrawerServices::system();
    IconDrawerController drawer({[] { return ButtonConfig(); }, [](const ButtonConfig&) {}, {}}, {}, services);
    ASSERT_TRUE(waitFor([&] {
        // Until xclip has taken the selection over.
        drawer.pasteClipboardImage();
        return drawer.previewState().isSuccess() && drawer.originalImageForCrop()->size() == source.size();
    }, 5000));
    EXPECT_EQ(drawer.currentSourceType(), ImageSourceType::clipboard);
    ASSERT_TRUE(drawer.originalImageForCrop());
    EXPECT_TRUE(samePixels(*drawer.originalImageForCrop(), source));
}

TEST_F(IconSourcesUnderX, SelectorTakesTheDraggedAreaOfTheScreen)
{
    Pattern pattern;
    pattern.resize(300, 240);
    ASSERT_TRUE(showAt(pattern, {40, 50}));
    spin(100);
    const QString expected = home.root() + "/expected.png";
    run("import", {"-window", "root", "-crop", "60x40+110+120", "+repage", expected});
    const QImage cut(expected);
    ASSERT_EQ(cut.size(), QSize(60, 40));

    const ScreenCaptureResult r = selectArea([] {
        press({110, 120});
        moveTo({140, 140}, true);
        moveTo({170, 160}, true);
        release({170, 160});
    });
    ASSERT_EQ(r.outcome, ScreenCaptureResult::Outcome::captured);
    EXPECT_TRUE(samePixels(r.image, cut));
    EXPECT_FALSE(ScreenAreaSelector::active());

    // The capture is on the clipboard for other clients too.
    const QByteArray back = run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    EXPECT_TRUE(samePixels(QImage::fromData(back, "PNG"), cut));
}

TEST_F(IconSourcesUnderX, EscapeCancelsAndLetsTheInputGo)
{
    const ScreenCaptureResult r = selectArea([] {
        InputSynth::shared().postKey(kEscape, true, 0);
        InputSynth::shared().postKey(kEscape, false, 0);
    });
    EXPECT_EQ(r.outcome, ScreenCaptureResult::Outcome::cancelled);
    EXPECT_FALSE(ScreenAreaSelector::active());

    // The pointer is free again: a click reaches the window under it.
    Pattern window;
    window.resize(100, 100);
    ASSERT_TRUE(showAt(window, {200, 200}));
    struct Presses : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } presses;
    window.installEventFilter(&presses);
    clickAt({250, 250});
    EXPECT_TRUE(waitFor([&] { return presses.count == 1; }, 3000));
    window.hide();

    // A click without an area selects nothing either.
    const ScreenCaptureResult click = selectArea([] { clickAt({30, 30}); });
    EXPECT_EQ(click.outcome, ScreenCaptureResult::Outcome::cancelled);
}

} // namespace
} // namespace kestrune::test
