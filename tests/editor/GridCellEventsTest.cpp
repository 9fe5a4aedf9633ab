// The cell as an event adapter, fed Qt's own events: taps, drops and the
// context menu.
#include "editor/DraggableButtonGridCell.h"
#include "support/Wait.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrune;
using test::spin;
using test::waitFor;

namespace {

// Callbacks in the order they came, with payloads kept apart. Tests compare the whole log, so a
// callback that should not have fired fails them just as an absent one does.
struct Calls {
    QStringList log;
    QStringList texts;
    QList<QUrl> urls;
};

// The lambdas hold c by reference, so it must outlive the cell they are given to. onDragEnded
// stays unset, so the end of a drag leaves no entry here.
GridCellCallbacks recording(Calls& c)
{
    GridCellCallbacks cb;
    cb.onTap = [&] { c.log << "tap"; };
    cb.onDragStarted = [&] { c.log << "dragStarted"; };
    cb.onDropReceived = [&](const QString& t) { c.log << "text"; c.texts << t; };
    cb.onDropEntered = [&] { c.log << "entered"; };
    cb.onDropExited = [&] { c.log << "exited"; };
    cb.onFileURLDropped = [&](const QUrl& u) { c.log << "url"; c.urls << u; };
    cb.onCopy = [&] { c.log << "copy"; };
    cb.onPaste = [&] { c.log << "paste"; };
    return cb;
}

class GridCellEventsTest : public ::testing::Test {
protected:
    // Members are built from top to bottom and destroyed in reverse. The ticker takes the clock,
    // the icons take the images and the cell takes nearly all of them, so the cell must stay last.
    paint::SteppedClock clock;
    paint::Ticker ticker {clock};
    FaceRegistry registry;
    paint::LayerCache cache;
    ImageCache images;
    PadIconLookup icons {images};
    Calls calls;
    // Held by pointer so that a test can destroy the cell while a drop is still queued.
    std::unique_ptr<DraggableButtonGridCell> cell =
        std::make_unique<DraggableButtonGridCell>([] {}, ticker, registry, cache, icons);

    void SetUp() override
    {
        ButtonConfig pad;
        pad.page = 1;
        pad.index = 12;
        cell->setConfig(pad);
        cell->setCallbacks(recording(calls));
    }
};

// A format that is not given is left out of the mime data altogether, which is how the tests tell
// "no text" from an empty one.
std::unique_ptr<QMimeData> mimeWith(const QList<QUrl>& urls, const std::optional<QString>& text)
{
    auto mime = std::make_unique<QMimeData>();
    if (!urls.isEmpty())
        mime->setUrls(urls);
    if (text)
        mime->setText(*text);
    return mime;
}

// The event only points at the mime data, so the caller keeps it alive for as long as the event is
// used.
std::unique_ptr<QDragEnterEvent> enterWith(const QMimeData* mime,
                                           Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    return std::make_unique<QDragEnterEvent>(QPoint(10, 10), actions, mime, Qt::LeftButton, Qt::NoModifier);
}

std::unique_ptr<QDropEvent> dropWith(const QMimeData* mime, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    auto e = std::make_unique<QDropEvent>(QPointF(10, 10), actions, mime, Qt::LeftButton, Qt::NoModifier);
    // With Move preset, a CopyAction read back after dropped() can only have been put there by the
    // cell.
    e->setDropAction(Qt::MoveAction);  // what a file manager proposes for a plain drag
    return e;
}

} // namespace

TEST_F(GridCellEventsTest, ATapIsAPressAndReleaseInsideWithTheLeftButton)
{
    const QRectF rect(0, 0, 100, 100);
    cell->mousePressed({10, 10}, Qt::LeftButton);
    // False tells the caller that no drag has begun, so the press is still a candidate for a tap.
    // The null widget is enough because a 1-point move starts nothing.
    EXPECT_FALSE(cell->mouseMoved(nullptr, {11, 10}, Qt::LeftButton)) << "within the drag distance";
    cell->mouseReleased({12, 10}, Qt::LeftButton, rect);
    cell->mousePressed({10, 10}, Qt::LeftButton);
    // Let go at x = 120, outside the 100-point rect: no tap.
    cell->mouseReleased({120, 10}, Qt::LeftButton, rect);
    cell->mousePressed({10, 10}, Qt::RightButton);
    cell->mouseReleased({10, 10}, Qt::RightButton, rect);
    // The latest press was with the right button, so this left release has no press of its own to
    // complete.
    cell->mouseReleased({10, 10}, Qt::LeftButton, rect);
    EXPECT_EQ(calls.log, QStringList {"tap"});
}

TEST_F(GridCellEventsTest, DropsAreReadAtOnceAndReportedLaterAsCopies)
{
    // What the drag carries and the callbacks expected for it, in order. The third case offers an
    // address both as a URL and as text and expects one "url", so URLs go before text.
    struct Case {
        QList<QUrl> urls;
        std::optional<QString> text;
        QStringList log;
    } cases[] = {
        {{}, QString("btn_12"), {"entered", "exited", "text"}},
        {{QUrl::fromLocalFile("/tmp/a file.txt")}, std::nullopt, {"entered", "exited", "url"}},
        {{QUrl("https://example.com/"), QUrl::fromLocalFile("/tmp/b")}, QString("https://example.com/"),
         {"entered", "exited", "url"}},
    };
    for (const Case& c : cases) {
        // Assigns into the same object, so the references held by the callbacks stay valid while
        // each case starts from an empty log.
        calls = {};
        const auto mime = mimeWith(c.urls, c.text);
        auto enter = enterWith(mime.get());
        EXPECT_TRUE(cell->dragEntered(enter.get()));
        EXPECT_TRUE(enter->isAccepted());
        EXPECT_EQ(enter->dropAction(), Qt::CopyAction);
        auto again = enterWith(mime.get());
        cell->dragEntered(again.get());  // moves over the same cell report nothing new
        auto drop = dropWith(mime.get());
        EXPECT_TRUE(cell->dropped(drop.get()));
        EXPECT_TRUE(drop->isAccepted());
        EXPECT_EQ(drop->dropAction(), Qt::CopyAction) << "never a move: a file manager deletes what it moved";
        EXPECT_EQ(calls.log, (QStringList {"entered", "exited"})) << "the payload comes through the queue";
        ASSERT_TRUE(waitFor([&] { return calls.log.size() == 3; }, 2000));
        EXPECT_EQ(calls.log, c.log);
        // dropped() has already reported the exit, so a leave that follows it must add no fourth
        // entry.
        cell->dragLeft();
        spin(20);
        EXPECT_EQ(calls.log.size(), 3) << "exited once";
    }
    // The log is cleared for each case, so only the last one's address is left; /tmp/b, second in
    // that drag, was not reported.
    EXPECT_EQ(calls.urls, QList<QUrl> {QUrl("https://example.com/")}) << "only the first item counts";
}

TEST_F(GridCellEventsTest, DropsWithNothingToReadOrNoCopyAreRefused)
{
    const auto empty = mimeWith({}, std::nullopt);
    auto enterEmpty = enterWith(empty.get());
    EXPECT_FALSE(cell->dragEntered(enterEmpty.get()));
    EXPECT_FALSE(enterEmpty->isAccepted());
    auto dropEmpty = dropWith(empty.get());
    EXPECT_FALSE(cell->dropped(dropEmpty.get()));
    EXPECT_FALSE(dropEmpty->isAccepted());

    const auto text = mimeWith({}, QString("btn_3"));
    // The payload is readable, but the source offers only Move. The cell takes copies alone, so it
    // refuses on entry and on drop.
    auto moveOnly = enterWith(text.get(), Qt::MoveAction);
    EXPECT_FALSE(cell->dragEntered(moveOnly.get()));
    auto dropMoveOnly = dropWith(text.get(), Qt::MoveAction);
    EXPECT_FALSE(cell->dropped(dropMoveOnly.get()));

    // Entered, then refused: the exit is reported all the same.
    auto enter = enterWith(text.get());
    cell->dragEntered(enter.get());
    auto refused = dropWith(text.get(), Qt::MoveAction);
    cell->dropped(refused.get());
    spin(20);
    // The log was never cleared in this test, so this also shows that the refused entries and
    // drops above reported nothing.
    EXPECT_EQ(calls.log, (QStringList {"entered", "exited"}));

    // A drop whose cell is gone before the queue runs reports nothing.
    auto enter2 = enterWith(text.get());
    cell->dragEntered(enter2.get());
    auto drop = dropWith(text.get());
    EXPECT_TRUE(cell->dropped(drop.get()));
    // The drop was accepted, but its payload is still in the queue; the delivery must notice that
    // the cell is gone. Only "text" is looked for, since the log still holds the earlier entries.
    cell.reset();
    spin(20);
    EXPECT_FALSE(calls.log.contains("text"));
}

TEST_F(GridCellEventsTest, TheContextMenuCopiesAndPastesWhenThereIsSomethingToPaste)
{
    QWidget parent;
    // The parent is declared before the menus and so outlives them. A menu that is its child
    // leaves it when deleted, and is not deleted twice.
    std::unique_ptr<QMenu> menu(cell->makeContextMenu(&parent));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Copy PAD");
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), "Paste PAD");
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_FALSE(actions[1]->isEnabled()) << "nothing copied yet";
    actions[0]->trigger();
    EXPECT_EQ(calls.log, QStringList {"copy"});

    GridCellState withCopy;
    withCopy.hasClipboardData = true;
    cell->setState(withCopy);
    // Built anew after setState(), because the test expects the flag to count when a menu is made,
    // not in one already open.
    std::unique_ptr<QMenu> again(cell->makeContextMenu(&parent));
    EXPECT_TRUE(again->actions()[1]->isEnabled());
    again->actions()[1]->trigger();
    EXPECT_EQ(calls.log, (QStringList {"copy", "paste"}));

    GridCellCallbacks none;
    cell->setCallbacks(none);
    std::unique_ptr<QMenu> bare(cell->makeContextMenu(&parent));
    // The state still has clipboard data, so the action is enabled and the trigger really gets as
    // far as the empty onPaste.
    bare->actions()[1]->trigger();  // no callback: nothing happens, nothing breaks
}
