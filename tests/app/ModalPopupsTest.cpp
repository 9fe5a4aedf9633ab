/*
 * Checks the unsaved-changes and clear-confirm popups by clicking points taken from their own card
 * layout and comparing the callbacks that ran. A Recorder supplies both the setter of the
 * presented flag and the named actions, and writes them to one list, so a test sees which ran, in
 * what order and whether the flag was still up. Card sizes are read from the layout, while colours
 * are read from a rendered image of the parent.
 */
#include "ShellTestSupport.h"

#include "widgets/ModalPopups.h"

#include <QKeyEvent>

using namespace kestrune;
using namespace kestrune::test;

namespace {
// The lambdas it hands out capture this, so a Recorder must outlive its popup. The tests declare
// it before the popup for that reason.
struct Recorder {
    QStringList calls;
    bool presented = true;
    std::function<void(bool)> setter()
    {
        return [this](bool v) {
            calls << (v ? "true" : "false");
            presented = v;
        };
    }
    std::function<void()> note(const QString& name)
    {
        // The suffix is worked out when the action runs, not when it is made. "save(hidden)"
        // therefore means that the popup lowered its flag before it called save.
        return [this, name] { calls << name + (presented ? "(shown)" : "(hidden)"); };
    }
};
} // namespace

TEST(ModalPopups, UnsavedChangesAnswers)
{
    struct Case {
        const char* what;
        int button; // -1: dimming layer, -2: card outside the buttons
        QStringList expected;
    };
    const Case cases[] = {
        {"dim", -1, {"false", "cancel(hidden)"}},
        {"card", -2, {}},
        {"Cancel", 0, {"false", "cancel(hidden)"}},
        {"Discard", 1, {"false", "discard(hidden)"}},
        {"Save", 2, {"false", "save(hidden)"}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.resize(900, 600);
        Recorder r;
        UnsavedChangesPopup popup(&parent, r.setter(), UnsavedChangesPopup::moveMessage(), r.note("save"),
                                  r.note("discard"), r.note("cancel"));
        const PopupCardLayout l = popup.cardLayout();
        // The card is 380 wide and centred in 900, so it spans x 260 to 640 and the point (10, 10)
        // falls on the dimming layer.
        const QPointF at = c.button == -1 ? QPointF(10, 10)
            : c.button == -2              ? l.card.topLeft() + QPointF(20, 20)
                                          : l.buttons[c.button].center();
        click(popup, at);
        EXPECT_EQ(r.calls, c.expected) << c.what;
        // Return and Escape press nothing.
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            // Sent straight to the popup, so the result does not depend on keyboard focus. The
            // same expected list afterwards means that neither key added a call.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&popup, &press);
        }
        EXPECT_EQ(r.calls, c.expected) << c.what;
    }
}

TEST(ModalPopups, UnsavedCardGeometryAndLook)
{
    QWidget parent;
    parent.resize(900, 600);
    Recorder r;
    UnsavedChangesPopup popup(&parent, r.setter(), UnsavedChangesPopup::bankSwitchMessage(), {}, {}, {});
    const PopupCardLayout l = popup.cardLayout();
    EXPECT_DOUBLE_EQ(l.card.width(), 380);
    EXPECT_DOUBLE_EQ(l.card.center().x(), 450);
    EXPECT_NEAR(l.card.center().y(), 300, 0.5);
    ASSERT_EQ(l.buttons.size(), 3);
    EXPECT_DOUBLE_EQ(l.buttons[0].width(), l.buttons[2].width());
    EXPECT_DOUBLE_EQ(l.buttons[0].height(), 28);
    EXPECT_DOUBLE_EQ(l.buttons[2].right(), l.card.right() - 24);
    // Two centred lines, broken after "PAD".
    QWidget parent2;
    parent2.resize(900, 600);
    UnsavedChangesPopup longer(&parent2, r.setter(),
                               "A much longer question that keeps going and going so that it has to wrap inside the "
                               "card several times before it ends\nand a second paragraph",
                               {}, {}, {});
    EXPECT_DOUBLE_EQ(longer.cardLayout().card.width(), 380) << "never wider";
    // Compared with the short message, since the absolute text height depends on the font.
    EXPECT_GT(longer.cardLayout().message.height(), l.message.height() * 1.5) << "taller";

    parent.show();
    const QImage img = render(parent);
    saveScreenshot(img, "popup-unsaved.png");
    const QColor under = parent.palette().color(QPalette::Window);
    EXPECT_TRUE(near(pixel(img, {5, 5}), blend(under, Qt::black, 0.7), 3)) << "dimmed";
    // The button is 28 high, so 10 below its centre is still on the fill but clear of the label.
    EXPECT_TRUE(near(pixel(img, l.buttons[2].center() + QPointF(0, 10)), PopupPalette::accentRed(), 6)) << "Save is red";
    bool outline = false; // the red edge, anti-aliased over the dark card
    // The card's edge may fall between two pixels, so three columns around it are tried and one
    // reddish pixel is enough.
    for (int x = int(l.card.left()) - 1; x <= int(l.card.left()) + 1; ++x) {
        const QColor c = img.pixelColor(x, int(l.card.center().y()));
        outline = outline || (c.red() > 90 && c.red() > 2.5 * c.green());
    }
    EXPECT_TRUE(outline);
}

TEST(ModalPopups, ClearConfirmSitsAboveTheFooterAndStaysAfterClear)
{
    QWidget parent;
    parent.resize(400, 700);
    Recorder r;
    ClearConfirmPopup popup(&parent, r.setter(), r.note("clear"), 80);
    const PopupCardLayout l = popup.cardLayout();
    // The footer height of 80 is passed in and the card keeps 2 more clear of it: 700 - 80 - 2 =
    // 618.
    EXPECT_DOUBLE_EQ(l.card.bottom(), 700 - 82);
    EXPECT_DOUBLE_EQ(l.card.left(), 16);
    EXPECT_DOUBLE_EQ(l.card.width(), 400 - 32);
    ASSERT_EQ(l.buttons.size(), 2);
    click(popup, l.buttons[1].center());
    EXPECT_EQ(r.calls, QStringList {"clear(shown)"}) << "Clear leaves the flag to its caller";
    // The same popup still answers after Clear, as nothing has taken it down.
    click(popup, l.buttons[0].center());
    EXPECT_EQ(r.calls, (QStringList {"clear(shown)", "false"}));
    r.calls.clear();
    click(popup, {5, 690}); // the dimming layer covers the footer too
    EXPECT_EQ(r.calls, QStringList {"false"});
    parent.show();
    saveScreenshot(render(parent), "popup-clear.png");
}
