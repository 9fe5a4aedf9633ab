// Hostile icons reaching the editor on a private X server, by an imported
// file and by a drop from another program: an SVG naming a FIFO and a
// picture outside the data folder, PNG bombs, a 64-frame ICO and bombs
// under generated-icon names. Throughout, a timer on the main thread
// checks that it keeps answering and that memory stays bounded.
#include "EditorWindowFixture.h"
#include "GtkDragSource.h"

#include "editor/PadIconLookup.h"
#include "icons/ImageCache.h"
#include "support/ImageBombs.h"
#include "support/Wait.h"
#include "support/XChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <fcntl.h>
#include <unistd.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The longest the main thread went without running a 10 ms timer, and the
// most memory the process held, while it lives.
class MainThreadWatch {
public:
    MainThreadWatch()
    {
        clock_.start();
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longestGapMs_ = std::max(longestGapMs_, now - last_);
            last_ = now;
            ++ticks_;
            peakRssMB_ = std::max(peakRssMB_, rssMB());
        });
        timer_.start();
    }
    qint64 longestGapMs() const { return longestGapMs_; }
    qint64 peakRssMB() const { return peakRssMB_; }
    int ticks() const { return ticks_; }

    static qint64 rssMB()
    {
        QFile statm("/proc/self/statm");
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024) : 0;
    }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longestGapMs_ = 0;
    qint64 peakRssMB_ = 0;
    int ticks_ = 0;
};

// Generous beside the half minute the editor froze for; the figure itself
// is printed, and the benchmark holds the 100 ms target.
constexpr qint64 kAnswerWithinMs = 1000;
constexpr qint64 kMemoryBoundMB = 300;

QByteArray svgNaming(const QString& path)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='64' "
           "height='64'><image xlink:href='"
        + path.toUtf8() + "' width='64' height='64'/></svg>";
}

class HostileIconsUnderX : public ::testing::Test, protected EditorWindowParts {
protected:
    QString fifo;
    QString outside;
    QByteArray bomb;

    void SetUp() override
    {
        if (!inXChild())
            return;
        InputSynth::setShared(makeLinuxInputSynth());
        fifo = home.root() + "/pipe";
        ASSERT_TRUE(placeIrregularFile(fifo, "fifo"));
        outside = home.root() + "/secret.png";
        QImage secret(64, 64, QImage::Format_RGB32);
        secret.fill(Qt::red);
        ASSERT_TRUE(secret.save(outside));
        bomb = solidPng(5600, 5600);
        ASSERT_GT(bomb.size(), 1000);
        QList<ButtonConfig> pads;
        for (int i = 0; i < 3; ++i) {
            pads << ConfigManager::freshButton(1, i);
            pads.last().label = QString("P%1").arg(i);
        }
        writePads(pads);
        ASSERT_TRUE(openActiveEditor());
    }
    void TearDown() override
    {
        if (!inXChild())
            return;
        // Whatever still waits on the FIFO is let go.
        if (const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
        closeActiveEditor();
    }

    bool iconsSettled(int timeoutMs)
    {
        return waitFor([] { return !PadIconLookup::shared().isLoading() && !ImageCache::shared().isLoading(); },
                       timeoutMs);
    }
    void expectAnswering(const MainThreadWatch& watch)
    {
        std::cout << "longest main-thread gap " << watch.longestGapMs() << " ms, peak memory " << watch.peakRssMB()
                  << " MB" << std::endl;
        EXPECT_LT(watch.longestGapMs(), kAnswerWithinMs);
        EXPECT_LT(watch.peakRssMB(), kMemoryBoundMB);
    }
};

} // namespace

TEST_F(HostileIconsUnderX, ImportedSvgAndBombIconsKeepTheEditorAnswering)
{
    KESTRUNE_IN_X_CHILD();
    json::ordered_json pads = json::ordered_json::array();
    json::ordered_json icons = json::ordered_json::object();
    auto addPad = [&](int index, const QString& name, const QByteArray& bytes) {
        const QString key = "uploads/icons/" + name;
        pads.push_back({{"page", 1}, {"index", index}, {"label", QString("P%1").arg(index).toStdString()},
                        {"iconPath", key.toStdString()}});
        icons[key.toStdString()] = bytes.toBase64().toStdString();
    };
    // Named like PNGs: the decoder goes by the content.
    addPad(0, "btn_0.png", svgNaming(fifo));
    addPad(1, "btn_1.png", svgNaming(outside));
    addPad(2, "btn_2.png", icoOfPngs(bomb, 64));
    for (int i = 3; i < 10; ++i)
        addPad(i, QString("btn_%1.png").arg(i), bomb);
    for (int i = 10; i < 16; ++i)
        addPad(i, QString("btn_%1_auto_1.png").arg(i), bomb);
    json::ordered_json doc;
    doc["version"] = "v1";
    doc["pads"] = pads;
    doc["icons"] = icons;
    const QString file = home.root() + "/hostile.ks5";
    ASSERT_TRUE(writeFile(file, json::dump(doc, false)));

    // The main thread keeps answering while the file is read, decoded and
    // written, not only once the import has landed.
    MainThreadWatch watch;
    QElapsedTimer importing;
    importing.start();
    std::optional<bool> imported;
    QObject::connect(config.get(), &ConfigManager::importFinished, [&](bool ok) { imported = ok; });
    config->startImportAllBanksFrom(file);
    const int ticksBefore = watch.ticks();
    ASSERT_TRUE(waitFor([&] { return imported.has_value(); }, 60000));
    ASSERT_TRUE(*imported) << config->statusMessage().toStdString();
    std::cout << "import " << importing.elapsed() << " ms, " << watch.ticks() - ticksBefore << " ticks meanwhile"
              << std::endl;
    EXPECT_GT(watch.ticks(), ticksBefore) << "the main thread ran during the import";
    EXPECT_EQ(config->buttons()[3].iconPath.value_or(""), "uploads/icons/btn_3.png");
    editor().update();
    ASSERT_TRUE(waitFor([&] { return PadIconLookup::shared().isLoading() || ImageCache::shared().isLoading(); }, 10000))
        << "the grid asked for its icons";
    ASSERT_TRUE(iconsSettled(120000));
    QApplication::processEvents();
    expectAnswering(watch);

    ImageCache& cache = ImageCache::shared();
    for (const char* key : {"uploads/icons/btn_0.png", "uploads/icons/btn_1.png", "uploads/icons/btn_2.png"}) {
        const std::optional<QImage> entry = cache.lookup(key);
        ASSERT_TRUE(entry.has_value()) << key;
        EXPECT_TRUE(cache.isNotFoundMarker(*entry)) << key << ": refused, the outside picture not shown";
    }
    const std::optional<QImage> shown = cache.lookup("uploads/icons/btn_3.png");
    ASSERT_TRUE(shown.has_value());
    EXPECT_LE(std::max(shown->width(), shown->height()), 512) << "decoded at the size of its cell";
    // A repaint decodes nothing again.
    editor().repaint();
    EXPECT_FALSE(PadIconLookup::shared().isLoading() || cache.isLoading());
}

TEST_F(HostileIconsUnderX, DroppedApplicationsWithHostileIconsKeepTheEditorAnswering)
{
    KESTRUNE_IN_X_CHILD();
    const QString ico = home.root() + "/bomb.ico";
    ASSERT_TRUE(writeFile(ico, icoOfPngs(bomb, 64)));
    const QString svg = home.root() + "/fifo.svg";
    ASSERT_TRUE(writeFile(svg, svgNaming(fifo)));
    MainThreadWatch watch;
    // Both onto one PAD: a second PAD would first ask about the unsaved draft.
    const int index = 1;
    int n = 0;
    for (const QString& icon : {svg, ico}) {
        const QString desktop = home.root() + QString("/org.example.App%1.desktop").arg(++n);
        ASSERT_TRUE(writeFile(desktop, "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=" + icon.toUtf8()
                                           + "\n"));
        const QString id = QString("btn_%1").arg(index);
        GtkDragSource gtk(QUrl::fromLocalFile(desktop).toString(QUrl::FullyEncoded));
        ASSERT_TRUE(gtk.dropAt(cell(index).toPoint(), [&] { return model().dropTargetId() == id; }));
        ASSERT_TRUE(waitFor([&] { return model().selectedButtonId() == id && model().draftConfig()->actionURL == desktop; },
                            10000))
            << gtk.said().constData() << config->statusMessage().toStdString();
        // The icon is refused: the PAD keeps no icon of it, and no decode is left waiting.
        ASSERT_TRUE(waitFor([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 10000))
            << "a decode still waits: " << icon.toStdString();
        ASSERT_TRUE(iconsSettled(10000));
        EXPECT_FALSE(model().draftConfig()->iconPath.value_or("").contains("_base_")) << icon.toStdString();
    }
    expectAnswering(watch);
}
