// Grid cells under a real X server: a drag from one cell onto another, drops
// from another application (a GTK drag source, as file managers and browsers
// are), the context menu and a tap on a gauge preview, all through real
// pointer events. Each test runs
// this program again on a private Xvfb with the xcb platform.
#include "editor/DraggableButtonGridCell.h"
#include "platform/InputSynth.h"
#include "support/PointerScript.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/XChild.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

using namespace kestrune;
using test::PointerScript;
using test::waitFor;
using test::XServer;

namespace {

// Two cells side by side, with their events forwarded as the grid does.
class CellHost : public QWidget {
public:
    std::vector<std::unique_ptr<DraggableButtonGridCell>> cells;
    // Runs in step with cells: entry i is the place of cell i. Between x = 110 and 130 lies a gap
    // that belongs to neither.
    std::vector<QRectF> rects {QRectF(10, 10, 100, 100), QRectF(130, 10, 100, 100)};

    CellHost()
    {
        setAcceptDrops(true);
        // Without a frame the window holds nothing but the cells, so the pixel positions the tests
        // work out apply to the grabbed window as they are.
        setWindowFlag(Qt::FramelessWindowHint);
        resize(240, 120);
        for (int i = 0; i < 2; ++i) {
            cells.push_back(std::make_unique<DraggableButtonGridCell>([this] { update(); }));
            ButtonConfig pad;
            pad.page = 1;
            // Index 10 and 11: a drag from the first cell carries "btn_10".
            pad.index = 10 + i;
            pad.emoji = QString::number(i);
            cells.back()->setConfig(pad);
        }
    }
    QPoint globalCentre(int i) { return mapToGlobal(rects[size_t(i)].center().toPoint()); }

protected:
    // Gives -1 outside both cells, for instance in the gap between them; the callers check for it
    // before they index.
    int cellAt(QPointF pos) const
    {
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(pos))
                return int(i);
        return -1;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(8, 8, 12));
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i]->paint(p, rects[i]);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The cell pressed keeps the gesture: later moves and the release go to it even when the
        // pointer has left it.
        pressed_ = cellAt(e->position());
        if (pressed_ >= 0)
            cells[size_t(pressed_)]->mousePressed(e->position(), e->button());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // True means the cell has turned the press into a drag. Forgetting the press then keeps a
        // later release from reaching the cell as the end of a tap.
        if (pressed_ >= 0 && cells[size_t(pressed_)]->mouseMoved(this, e->position(), e->buttons()))
            pressed_ = -1;
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The cell's rect goes along because the cell does not know its place; with it, it can
        // tell a release inside from one outside.
        if (pressed_ >= 0)
            cells[size_t(pressed_)]->mouseReleased(e->position(), e->button(), rects[size_t(pressed_)]);
        pressed_ = -1;
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        const int i = cellAt(e->pos());
        if (i >= 0)
            cells[size_t(i)]->showContextMenu(this, e->globalPos());
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Accepted first, then judged: hover() takes the acceptance back over a gap or when the
        // cell refuses.
        e->acceptProposedAction();
        hover(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override { hover(e); }
    void dragLeaveEvent(QDragLeaveEvent*) override { leave(); }
    void dropEvent(QDropEvent* e) override
    {
        const int i = cellAt(e->position());
        // The drop may land on another cell than the last move did, and then the old one still has
        // to hear that the drag left. If it is the same cell, dropped() reports the exit itself,
        // so only the index is cleared here and dragLeft() is not called.
        if (i != hovered_)
            leave();
        hovered_ = -1;
        if (i >= 0)
            cells[size_t(i)]->dropped(e);
        else
            e->ignore();
    }

private:
    // Shared by enter and move events, both of which are drop events in Qt. dragEntered() is
    // called again for every move over the same cell; the cell itself reports the entry only once,
    // and each event gets its own answer.
    void hover(QDropEvent* e)
    {
        const int i = cellAt(e->position());
        if (i != hovered_)
            leave();
        hovered_ = i;
        if (i < 0 || !cells[size_t(i)]->dragEntered(e))
            e->ignore();
    }
    // Tells the hovered cell once and forgets it, so a second call, or one with no cell hovered,
    // does nothing.
    void leave()
    {
        if (hovered_ >= 0)
            cells[size_t(hovered_)]->dragLeft();
        hovered_ = -1;
    }
    int pressed_ = -1;
    int hovered_ = -1;
};

// Both cells write into one list, told apart by the prefix "a." or "b.", so that the order of
// events across the two can be checked as well.
struct Log {
    QStringList events;
    QStringList texts;
    QList<QUrl> urls;
    int count(const QString& e) const { return int(events.count(e)); }
};

// The name is copied into each callback, but the log is held by reference and must outlive the
// cells. The fixture declares it before the host for that reason.
GridCellCallbacks recordInto(Log& log, const QString& name)
{
    GridCellCallbacks cb;
    cb.onTap = [&log, name] { log.events << name + ".tap"; };
    cb.onDragStarted = [&log, name] { log.events << name + ".dragStarted"; };
    cb.onDragEnded = [&log, name] { log.events << name + ".dragEnded"; };
    cb.onDropEntered = [&log, name] { log.events << name + ".entered"; };
    cb.onDropExited = [&log, name] { log.events << name + ".exited"; };
    cb.onDropReceived = [&log, name](const QString& t) {
        log.events << name + ".text";
        log.texts << t;
    };
    cb.onFileURLDropped = [&log, name](const QUrl& u) {
        log.events << name + ".url";
        log.urls << u;
    };
    cb.onCopy = [&log, name] { log.events << name + ".copy"; };
    cb.onPaste = [&log, name] { log.events << name + ".paste"; };
    return cb;
}

// Usable only once SetUp() has installed the shared instance.
InputSynth& pointer()
{
    return InputSynth::shared();
}

// One pixel off in one direction still counts as arrived: (1, 0) passes, (1, 1) adds up to 2 and
// does not.
bool pointerAt(QPoint p)
{
    return (QCursor::pos() - p).manhattanLength() <= 1;
}

class GridCellUnderX : public ::testing::Test {
protected:
    // Outside the child process nothing is set up and host stays null. That is why each test opens
    // with the line that runs it in the child: all that follows needs the host.
    void SetUp() override
    {
        if (!test::inXChild())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // Has to come before the first use of pointer(), which returns this shared instance.
        InputSynth::setShared(makeLinuxInputSynth());
        ASSERT_TRUE(pointer().available());
        host = std::make_unique<CellHost>();
        host->cells[0]->setCallbacks(recordInto(log, "a"));
        host->cells[1]->setCallbacks(recordInto(log, "b"));
        // Clear of the top left corner, where the GTK source opens its window in the test with
        // another application.
        host->move(300, 200);
        host->show();
        // Pointer events sent before the window is on screen would not reach it.
        ASSERT_TRUE(waitFor([&] { return host->windowHandle() && host->windowHandle()->isExposed(); }, 5000));
    }
    void TearDown() override
    {
        if (!test::inXChild())
            return;
        // A test that stopped half way may still hold a button down, so buttons are let go while
        // the window and the input source still exist.
        pointer().releaseEverything();
        host.reset();
        InputSynth::setShared(nullptr);
    }

    // Presses at from in cell a, drags past the start distance and drops on
    // cell b's centre; true once b has the drop and a's drag has ended.
    bool dragFromAOntoB(QPoint from)
    {
        const QPoint b = host->globalCentre(1);
        // Six pixels more than the distance at which Qt takes a press and move for a drag, so
        // rounding can't leave it just short.
        const QPoint nudged = from + QPoint(QApplication::startDragDistance() + 6, 0);
        // Each step is a condition and the action to take once it holds, so the script goes on
        // when the effect of the last step is seen and not after a fixed delay. The button is
        // pressed only when the pointer has arrived, for example, and moved on only when the press
        // has been noticed. A second move inside cell b follows its entry before the button is let
        // go.
        PointerScript script({
            {nullptr, [&] { pointer().movePointer(from, false); }},
            {[&] { return pointerAt(from); }, [&] { pointer().postButton(MouseButton::Left, true, from, 1); }},
            {[&] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, [&] { pointer().movePointer(nudged, true); }},
            {[&] { return log.count("a.dragStarted") == 1; }, [&] { pointer().movePointer((nudged + b) / 2, true); }},
            {[&] { return pointerAt((nudged + b) / 2); }, [&] { pointer().movePointer(b, true); }},
            {[&] { return log.count("b.entered") == 1; }, [&] { pointer().movePointer(b + QPoint(3, 3), true); }},
            {[&] { return pointerAt(b + QPoint(3, 3)); }, [&] { pointer().postButton(MouseButton::Left, false, b, 1); }},
        });
        // Both ends have to finish, as the payload reaches b through the queue and may come before
        // or after a's drag ends. The counts are never reset, so this helper works once per test.
        const bool done = waitFor([&] { return log.count("b.text") >= 1 && log.count("a.dragEnded") == 1; }, 20000);
        if (!done)
            ADD_FAILURE() << "step " << script.position() << ": " << log.events.join(", ").toStdString();
        return done;
    }

    test::TempHome home;
    Log log;
    std::unique_ptr<CellHost> host;
};

} // namespace

TEST_F(GridCellUnderX, DraggingOneCellOntoAnotherDeliversItsIdentifierOnce)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, false});
    ASSERT_TRUE(dragFromAOntoB(host->globalCentre(0)));
    // Time for a second delivery to show up, if there were one.
    test::spin(100);
    EXPECT_EQ(log.texts, QStringList {"btn_10"});
    // The host must balance entries and exits, whichever way the pointer went; otherwise a cell
    // would stay lit as a drop target.
    EXPECT_EQ(log.count("b.entered"), log.count("b.exited"));
    // The drag starts above cell a, so that cell may be entered too; only the balance is fixed,
    // not the count.
    EXPECT_EQ(log.count("a.entered"), log.count("a.exited"));
    EXPECT_EQ(log.count("a.tap"), 0) << "a drag is no tap";
    EXPECT_LT(log.events.indexOf("a.dragStarted"), log.events.indexOf("b.entered"));
}

TEST_F(GridCellUnderX, FilesAndAddressesFromAnotherApplicationArriveOnceEachAsCopies)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, false});
    const QString file = home.root() + "/notes.txt";
    const QString desktop = home.root() + "/editor.desktop";
    ASSERT_TRUE(test::writeFile(file, "hello"));
    ASSERT_TRUE(test::writeFile(desktop, "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"));
    // An ordinary file, a desktop entry, and a web address with a query. All three have to arrive
    // as the URL they were sent as, with the desktop entry handed on as the file and not as what
    // it describes.
    const QList<QUrl> addresses {QUrl::fromLocalFile(file), QUrl::fromLocalFile(desktop),
                                 QUrl("https://example.com/page?q=1")};
    const QPoint source(40, 40);  // the GTK window's centre: it opens at (0, 0), 120 x 120
    for (const QUrl& address : addresses) {
        QProcess gtk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NO_AT_BRIDGE", "1");  // no accessibility bus to look for
        gtk.setProcessEnvironment(env);
        gtk.setProcessChannelMode(QProcess::MergedChannels);
        // Debian's own interpreter, where python3-gi lives.
        gtk.start("/usr/bin/python3", {QStringLiteral(KESTRUNE_TEST_DIR "/gtk_drag_source.py"), "0", "0",
                              address.toString(QUrl::FullyEncoded)});
        // readAll() empties the pipe, so what was read is added up here. Once a word has been
        // heard it stays heard, even if it came together with another one.
        QByteArray said;
        auto heard = [&](const char* line) {
            said += gtk.readAll();
            return said.contains(line);
        };
        ASSERT_TRUE(waitFor([&] { return heard("ready"); }, 15000)) << said.constData();
        // The log runs on over all three addresses, so each round compares with the count it
        // started from.
        const int urlsBefore = log.count("b.url");
        const QPoint target = host->globalCentre(1);
        pointer().movePointer(source, false);
        ASSERT_TRUE(waitFor([&] { return pointerAt(source); }, 3000));
        pointer().postButton(MouseButton::Left, true, source, 1);
        // Moves 8 pixels at a time, at most 32 each way, until the source says that its drag has
        // begun. GTK has a start distance of its own, so the test waits for that word and does not
        // assume a number.
        for (int step = 1; step <= 4 && !heard("begin"); ++step) {
            pointer().movePointer(source + QPoint(8 * step, 8 * step), true);
            waitFor([&] { return heard("begin"); }, 500);
        }
        ASSERT_TRUE(heard("begin")) << said.constData();
        pointer().movePointer((source + target) / 2, true);
        pointer().movePointer(target, true);
        // More entries than exits means that the drag is over b now, also in later rounds when
        // both counts are above zero.
        ASSERT_TRUE(waitFor([&] { return log.count("b.entered") > log.count("b.exited"); }, 5000))
            << log.events.join(", ").toStdString();
        pointer().movePointer(target + QPoint(2, 2), true);
        ASSERT_TRUE(waitFor([&] { return pointerAt(target + QPoint(2, 2)); }, 3000));
        pointer().postButton(MouseButton::Left, false, target, 1);
        // Both sides are waited for: the cell has its address, and the source has been told which
        // action was taken.
        ASSERT_TRUE(waitFor([&] { return log.count("b.url") > urlsBefore && heard("action"); }, 10000))
            << said.constData() << " / " << log.events.join(", ").toStdString();
        // Leaves time for a second delivery or for a request to delete the original, both of which
        // are ruled out below.
        test::spin(100);
        said += gtk.readAll();
        EXPECT_TRUE(said.contains("action COPY")) << said.constData();
        EXPECT_FALSE(said.contains("delete")) << "a moved file would be deleted by its source";
        EXPECT_EQ(log.count("b.url"), urlsBefore + 1) << address.toString().toStdString();
        EXPECT_EQ(log.urls.last(), address);
        // Ends this round's source, as the next one opens its window at the same place.
        gtk.kill();
        gtk.waitForFinished(5000);
    }
    EXPECT_EQ(log.count("b.text"), 0) << "addresses are never handed on as text";
    EXPECT_EQ(log.count("b.entered"), log.count("b.exited"));
}

TEST_F(GridCellUnderX, TheRightClickMenuPastesOnlyWhenAPadWasCopied)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, false});
    // Right-clicks and returns the menu that pops up, or null if none has come in time, which the
    // callers check before they use it.
    auto menuAt = [&](QPoint at) -> QMenu* {
        pointer().movePointer(at, false);
        waitFor([&] { return pointerAt(at); }, 3000);
        pointer().postButton(MouseButton::Right, true, at, 1);
        pointer().postButton(MouseButton::Right, false, at, 1);
        waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    auto actionNamed = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };

    QMenu* menu = menuAt(host->globalCentre(0));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(actionNamed(menu, "Paste PAD"), nullptr);
    EXPECT_FALSE(actionNamed(menu, "Paste PAD")->isEnabled());
    // A click on "Copy PAD" copies.
    const QRect copyRect = menu->actionGeometry(actionNamed(menu, "Copy PAD"));
    // actionGeometry() is in the menu's own coordinates, while the pointer needs screen ones.
    const QPoint copyAt = menu->mapToGlobal(copyRect.center());
    pointer().movePointer(copyAt, false);
    ASSERT_TRUE(waitFor([&] { return pointerAt(copyAt); }, 3000));
    pointer().postButton(MouseButton::Left, true, copyAt, 1);
    pointer().postButton(MouseButton::Left, false, copyAt, 1);
    ASSERT_TRUE(waitFor([&] { return log.count("a.copy") == 1; }, 5000)) << log.events.join(", ").toStdString();
    // The old menu must be gone first, or menuAt() would find it still open and return it in place
    // of the new one.
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    EXPECT_EQ(log.count("a.tap"), 0);

    GridCellState copied;
    copied.hasClipboardData = true;
    // Given to cell b alone and before its menu opens, as the menu takes its enabled state when it
    // is built.
    host->cells[1]->setState(copied);
    menu = menuAt(host->globalCentre(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(actionNamed(menu, "Paste PAD")->isEnabled());
    menu->close();
}

TEST_F(GridCellUnderX, GaugePreviewsReachTheScreenAndTheirGlassPassesTheTapOn)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, false});
    // A tachometer fills its cell; the disk's CRT ring is inset by 4 points.
    ButtonConfig tachometer = host->cells[0]->config(), disk = host->cells[1]->config();
    tachometer.actionURL = "sys://monitor/cpu?format=tachometer";
    disk.actionURL = "sys://monitor/disk?format=default";
    tachometer.emoji.clear();
    disk.emoji.clear();
    host->cells[0]->setConfig(tachometer);
    host->cells[1]->setConfig(disk);
    host->update();

    // The needle is thin and its computed point is rounded to a pixel, so one green pixel among
    // the nine round it is enough.
    auto greenNear = [](const QImage& img, QPointF at) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = img.pixelColor(at.toPoint() + QPoint(dx, dy));
                if (c.green() > 150 && c.green() > 2 * c.red())
                    return true;
            }
        return false;
    };
    auto red = [](QColor c) { return c.red() > 150 && c.red() > 2 * c.green(); };
    auto green = [](QColor c) { return c.green() > 80 && c.green() > 2 * c.red(); };  // the track is at 0.4
    // The disk's ring: m = 92, centred on (180, 60), radius 0.38 m; at 58.8 %
    // red past 6 o'clock, green still at 9.
    const QPointF crtBottom(180, 60 + 0.38 * 92), crtLeft(180 - 0.38 * 92, 60);
    // The tachometer's needle at 38.5 %, 25 points out from its pivot (60, 62).
    const double needle = (-90 + 38.5 / 100 * 240 - 120) * M_PI / 180;
    const QPointF onNeedle(60 + 25 * std::cos(needle), 62 + 25 * std::sin(needle));
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        // Grabs what the X server shows for the window and not a separate rendering of the widget,
        // so the check covers the way to the screen. It is repeated until the ring's red part is
        // there.
        shot = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return red(shot.pixelColor(crtBottom.toPoint()));
    }, 5000));
    EXPECT_TRUE(green(shot.pixelColor(crtLeft.toPoint())));
    EXPECT_TRUE(greenNear(shot, onNeedle)) << "the needle at rest on first show";
    EXPECT_EQ(shot.pixelColor(20, 95), QColor(13, 15, 20)) << "the bezel's panel";

    // A point on the tachometer in cell a. The tap has to come from the cell, so the preview above
    // it must not keep the click.
    const QPoint glass = host->mapToGlobal(QPoint(60, 30));
    pointer().movePointer(glass, false);
    ASSERT_TRUE(waitFor([&] { return pointerAt(glass); }, 3000));
    pointer().postButton(MouseButton::Left, true, glass, 1);
    pointer().postButton(MouseButton::Left, false, glass, 1);
    ASSERT_TRUE(waitFor([&] { return log.count("a.tap") == 1; }, 5000)) << log.events.join(", ").toStdString();
    EXPECT_EQ(log.count("b.tap"), 0);
}

TEST_F(GridCellUnderX, AClickAndADragOnAMetersGlassSelectAndMoveItsCell)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, true});
    // A Brennhalt VU meter fills cell a (100 x 100 at (10, 10)): cheeks 4.6
    // wide, the dial's face 32.4 round its centre (60, 60), under glass.
    ButtonConfig vu = host->cells[0]->config();
    vu.actionURL = "sys://monitor/vumeter?channel=l&theme=bh_silver";
    vu.emoji.clear();
    host->cells[0]->setConfig(vu);
    host->update();
    auto lime = [](QColor c) { return c.green() > 150 && c.green() > c.red() + 30 && c.blue() < 120; };
    auto copper = [](QColor c) { return c.red() > c.green() + 20 && c.green() > c.blue(); };
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        shot = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // (50, 38) is about 24 points from the centre (60, 60), well inside the face's 32.4.
        return lime(shot.pixelColor(50, 38));
    }, 5000)) << "the silver look's lit face";
    // The left cheek runs from x = 10 to 14.6, so 12 is on it.
    EXPECT_TRUE(copper(shot.pixelColor(12, 60))) << "the left cheek";

    const QPoint glass = host->mapToGlobal(QPoint(60, 40));
    pointer().movePointer(glass, false);
    ASSERT_TRUE(waitFor([&] { return pointerAt(glass); }, 3000));
    pointer().postButton(MouseButton::Left, true, glass, 1);
    pointer().postButton(MouseButton::Left, false, glass, 1);
    ASSERT_TRUE(waitFor([&] { return log.count("a.tap") == 1; }, 5000)) << log.events.join(", ").toStdString();

    // The drag starts from the very point that was just tapped, so the same spot must serve both
    // gestures. The log is not cleared, which is why one tap in all is expected at the end.
    ASSERT_TRUE(dragFromAOntoB(glass));
    EXPECT_EQ(log.texts, QStringList {"btn_10"});
    EXPECT_EQ(log.count("a.tap"), 1) << "the drag was no second tap";
}

TEST_F(GridCellUnderX, BrandPreviewsFillTheirCellsWithTheirPanels)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, false});
    ButtonConfig cores = host->cells[0]->config(), clock = host->cells[1]->config();
    cores.actionURL = "sys://monitor/cpu_core?format=vl_blue";
    clock.actionURL = "sys://monitor/clock?format=digital_vl_black";
    clock.timezoneId = "Asia/Tokyo";
    cores.emoji.clear();
    clock.emoji.clear();
    host->cells[0]->setConfig(cores);
    host->cells[1]->setConfig(clock);
    host->update();

    // Each 100-point cell is a panel: its name glows green in the band
    // below the window, the window between them lit blue or dark aluminium.
    auto greenIn = [](const QImage& img, QRect band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.green() > 150 && c.green() > 2 * c.red() && c.green() > 2 * c.blue())
                    return true;
            }
        return false;
    };
    // The same band in both cells, 120 points apart: from 10 points inside the left edge, and from
    // 76 points below the top.
    const QRect coresBand(20, 86, 80, 20), clockBand(140, 86, 80, 20);
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        shot = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return greenIn(shot, coresBand) && greenIn(shot, clockBand);
    }, 5000));
    // The backlight is brightest low in the window, beside the bars.
    const QColor lit = shot.pixelColor(10 + 86, 10 + 62);
    EXPECT_GT(lit.blue(), lit.red() + 60) << "the blue-lit window";
    // In cell b, 50 points in and 15 down. Blue and red close together mean grey, where the lit
    // window of cell a has far more blue.
    const QColor dark = shot.pixelColor(130 + 50, 10 + 15);
    EXPECT_LT(std::abs(dark.blue() - dark.red()), 60) << "the black panel's window";

    // A Brennhalt clock: copper cheeks either side of the silver panel,
    // and the lit face within the bezel round the cell's centre.
    clock.actionURL = "sys://monitor/clock?format=digital_bh_silver";
    host->cells[1]->setConfig(clock);
    host->update();
    auto copper = [](QColor c) { return c.red() > c.green() + 20 && c.green() > c.blue(); };
    ASSERT_TRUE(waitFor([&] {
        shot = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // Cell b runs from x = 130 to 230, so the probes are 2 and 3 points inside its sides, one
        // on each cheek.
        return copper(shot.pixelColor(132, 60)) && copper(shot.pixelColor(227, 60));
    }, 5000)) << "the cheeks";
    auto lime = [](QColor c) { return c.green() > 150 && c.green() > c.red() + 30 && c.blue() < 120; };
    // Both points lie 22 to the side of the centre (180, 60) and 20 below it, about 30 points out.
    EXPECT_TRUE(lime(shot.pixelColor(158, 80)) && lime(shot.pixelColor(202, 80))) << "the silver look's lit face";

    // The count-up timer in a Vellmore format: its own panel, named after it.
    const QImage coresCell = shot.copy(10, 10, 100, 100);
    ButtonConfig timer = cores;
    timer.actionURL = "sys://monitor/vexortimer?format=digital_vl_black";
    host->cells[0]->setConfig(timer);
    host->update();
    // Any change in the cell ends the wait; what it changed to is checked afterwards.
    ASSERT_TRUE(waitFor([&] {
        shot = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return shot.copy(10, 10, 100, 100) != coresCell;
    }, 5000));
    EXPECT_TRUE(greenIn(shot, coresBand)) << "VEXOR Timer";
    // The black panel's window is dark grey where the blue-lit one was bright.
    const QColor window = shot.pixelColor(10 + 50, 10 + 62);
    EXPECT_LT(window.blue(), 150);
    EXPECT_LT(std::abs(window.blue() - window.red()), 60);
}
