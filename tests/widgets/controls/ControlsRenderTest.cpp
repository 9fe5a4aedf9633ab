// Each control drawn in its states over the panel colour and probed where
// its geometry puts something; and what a click on it asks of its owner.
#include "ControlsTestSupport.h"

#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/controls/BarSlider.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/HitRegion.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/SegmentedControl.h"
#include "widgets/controls/Spinner.h"
#include "widgets/controls/TextField.h"
#include "widgets/controls/ToggleSwitch.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

using namespace kestrune;
using namespace kestrune::controls;
using kestrune::test::blend;
using kestrune::test::near;
using kestrune::test::pixelAt;
using kestrune::test::renderAt;

namespace {

const QColor accent = ControlPalette::accentRed();
// The colour a translucent c shows once laid on the panel, which is what a rendered pixel holds.
// Nest it in blend for a second layer on top.
QColor over(QColor c, double opacity) { return blend(test::panelColor(), c, opacity); }
// For edge pixels whose exact colour depends on antialiasing. White fails because its red and
// green are equal, and the dark panel fails the floor of 120.
bool reddish(QColor c) { return c.red() > 120 && c.red() > 2 * c.green(); }

// The lightest pixel in a rectangle: what text drawn there is at its core.
QColor brightest(const QImage& img, const QRectF& r)
{
    // Antialiased edges mix text with its ground, so on a dark ground the lightest pixel comes
    // closest to the pure text colour. Coordinates are image pixels, which match the widget's only
    // at ratio 1. An empty rectangle gives black.
    QColor best = Qt::black;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x)
            if (img.pixelColor(x, y).lightness() > best.lightness())
                best = img.pixelColor(x, y);
    return best;
}

// Delivers one left-button event straight to w and returns once it is handled, so press, move and
// release can be sent apart to make a drag. The buttons argument is the state after the event:
// NoButton for a release.
void sendMouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace

TEST(ToggleSwitchLook, SolidFaceFollowsTheOwnersValue)
{
    test::DarkPanel panel({260, 40});
    ToggleSwitch sw("Enable Trackpad Control", &panel);
    sw.setGeometry(10, 8, 240, 24);
    panel.show();
    // Taken while the switch is still off, to be compared with the width of the on face at the
    // end.
    const double offWidth = sw.faceSize().width();

    struct Case {
        bool on, enabled;
        QColor fill, outline;
    };
    // The off outline is white at 30 % over the fill at half its strength, 0.06 instead of 0.12.
    // When on, fill and outline are the same accent. Each step changes just one of the two flags.
    const Case cases[] = {
        {false, true, over(Qt::white, 0.12), blend(over(Qt::white, 0.06), Qt::white, 0.3)},
        {true, true, accent, accent},
        {true, false, accent, accent},   // disabled keeps the face's colours
        {false, false, over(Qt::white, 0.12), blend(over(Qt::white, 0.06), Qt::white, 0.3)},
    };
    for (const Case& c : cases) {
        sw.setOn(c.on);
        sw.setEnabled(c.enabled);
        // Asked for again in each case, because the face is wider when on and its left edge moves
        // while its right edge stays.
        const QRectF face = sw.switchRect();
        EXPECT_DOUBLE_EQ(face.right(), sw.width()) << "at the trailing edge";
        const QImage img = renderAt(sw);
        // Three pixels in is past the outline and still before the face's text.
        EXPECT_TRUE(near(pixelAt(img, {face.left() + 3, face.center().y()}), c.fill, 3)) << c.on << c.enabled;
        EXPECT_TRUE(near(pixelAt(img, {face.left(), face.center().y()}), c.outline, 8)) << c.on << c.enabled;
        // The rectangle is drawn in from the face's edges so that the light outline cannot pass
        // for text.
        EXPECT_TRUE(test::anyPixelNear(img, face.adjusted(8, 4, -8, -4), Qt::white, 30)) << "white face text";
        // Ends 8 short of the face; otherwise the white face text would be the brightest pixel and
        // hide a caption that failed to turn grey.
        const QRectF caption(0, 0, face.left() - 8, sw.height());
        EXPECT_TRUE(near(brightest(img, caption), c.enabled ? QColor(Qt::white) : ControlPalette::grey(), 12))
            << "caption white, grey when disabled";
    }
    sw.setOn(true);
    EXPECT_NEAR(sw.faceSize().width() - offWidth,
                paint::textWidth(paint::font(paint::FontDesign::Monospaced, 11, paint::FontWeight::Bold), "O"), 1)
        << "\" ON \" is one character wider than \"OFF\"";
}

TEST(ToggleSwitchLook, OnlyTheFaceAsksAndTheSwitchNeverTurnsItself)
{
    test::DarkPanel panel({260, 40});
    ToggleSwitch sw("Caption", &panel);
    sw.setGeometry(10, 8, 240, 24);
    panel.show();
    QList<bool> asked;
    // This owner only records what it is asked and never calls setOn, which is what shows whether
    // the switch changes by itself.
    QObject::connect(&sw, &ToggleSwitch::toggleRequested, [&](bool on) { asked << on; });
    test::click(sw, sw.switchRect().center());
    EXPECT_EQ(asked, QList<bool> {true});
    EXPECT_FALSE(sw.isOn()) << "an owner that does not take the value keeps the old face";
    test::click(sw, {5, 12});
    EXPECT_EQ(asked.size(), 1) << "the caption is no target";
    sw.setOn(true);
    test::click(sw, sw.switchRect().center());
    // The request carries the opposite of the value the owner last set, so after setOn(true) the
    // same click asks for false.
    EXPECT_EQ(asked, (QList<bool> {true, false}));
    sw.setEnabled(false);
    test::click(sw, sw.switchRect().center());
    EXPECT_EQ(asked.size(), 2) << "disabled";
}

// Probes both ends in both states: one must hold the white knob and the other the bare track, so a
// knob drawn in the wrong place fails twice.
TEST(ToggleSwitchLook, CapsuleKnobSitsAtTheEndOfItsState)
{
    ToggleSwitch sw;
    sw.setFace(ToggleSwitch::Face::Capsule);
    sw.resize(60, 24);
    for (bool on : {false, true}) {
        sw.setOn(on);
        const QRectF face = sw.switchRect();
        const QImage img = renderAt(sw);
        // Ten pixels in from each end is within the knob when it rests there.
        const QPointF leftKnob(face.left() + 10, face.center().y()), rightKnob(face.right() - 10, face.center().y());
        EXPECT_TRUE(near(pixelAt(img, on ? rightKnob : leftKnob), Qt::white, 12)) << on;
        EXPECT_TRUE(near(pixelAt(img, on ? leftKnob : rightKnob), on ? accent : over(Qt::white, 0.12), 4)) << on;
    }
}

// Builds one button for each row of the table, brings it into the wanted state by the means a user
// or owner has, and compares the fill, the edge and the label with colours worked out by blending.
TEST(FlatButtonLook, KindsAndStates)
{
    const QColor translucent = paint::withOpacity(Qt::white, 0.15);
    struct Case {
        const char* what;
        FlatButton::Style style;
        FlatButton::State state;
        QColor inside, edge;
    };
    const QColor grey = ControlPalette::defaultBorderColor();
    // Hovering lays white at 8 % and pressing black at 20 % over the finished fill, so a
    // translucent fill is first blended with the panel and then lightened. An edge left as {} is
    // not probed.
    const Case cases[] = {
        {"filled", FlatButton::Style::filled(accent), FlatButton::State::Normal, accent, grey},
        {"hovered", FlatButton::Style::filled(accent), FlatButton::State::Hovered, blend(accent, Qt::white, 0.08), grey},
        {"pressed", FlatButton::Style::filled(accent), FlatButton::State::Pressed, blend(accent, Qt::black, 0.2), grey},
        {"disabled", FlatButton::Style::filled(accent), FlatButton::State::Disabled, over(accent, 0.3), {}},
        {"translucent hovered", FlatButton::Style::filled(translucent), FlatButton::State::Hovered,
         blend(over(Qt::white, 0.15), Qt::white, 0.08), {}},
        {"outlined", FlatButton::Style::outlined(accent), FlatButton::State::Normal, test::panelColor(), accent},
        {"text", FlatButton::Style::text(accent), FlatButton::State::Normal, test::panelColor(), test::panelColor()},
    };
    for (const Case& c : cases) {
        // A fresh panel and button for each case, so that hover or pressed state cannot leak into
        // the next.
        test::DarkPanel panel({140, 40});
        FlatButton b("Apply", c.style, &panel);
        b.setGeometry(10, 4, 120, 32);
        panel.show();
        if (c.state == FlatButton::State::Hovered) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(&b, &enter);
        }
        b.setDown(c.state == FlatButton::State::Pressed);
        b.setEnabled(c.state != FlatButton::State::Disabled);
        // Checked before any pixel, so a colour that fails below points to the painting and not to
        // a state that was never reached.
        ASSERT_EQ(b.visualState(), c.state) << c.what;
        const QImage img = renderAt(b);
        // Halfway down the 32-high button and left of its centred label, so only the fill is
        // there.
        EXPECT_TRUE(near(pixelAt(img, {5, 16}), c.inside, 3)) << c.what;
        if (c.edge.isValid()) {
            EXPECT_TRUE(near(pixelAt(img, {0, 16}), c.edge, 40)) << c.what;
        }
        // A disabled label fades as well: its colour at 30 % lies on the fill that has already
        // been faded.
        const QColor label =
            c.state == FlatButton::State::Disabled ? blend(c.inside, c.style.foreground, 0.3) : c.style.foreground;
        // The rectangle stays in the middle of the button, so a light border cannot be taken for
        // the label.
        EXPECT_TRUE(near(brightest(img, QRectF(30, 8, 60, 16)), label, 15)) << c.what << ": label";
    }
}

TEST(FlatButtonLook, SymbolsBeforeTheTextAndAtTheFarEnd)
{
    FlatButton b("Volume Knob", FlatButton::Style::filled(paint::withOpacity(Qt::white, 0.1)));
    auto style = b.buttonStyle();
    // With the label at the left, the far end stays empty until a trailing symbol is set.
    style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    b.setButtonStyle(style);
    b.resize(220, 32);
    // Drawn without symbols first, to prove that the white found later at 196 to 212 is the
    // chevron and not the end of the label.
    const QImage plain = renderAt(b);
    EXPECT_FALSE(test::anyPixelNear(plain, QRectF(196, 8, 16, 16), Qt::white, 40));
    b.setTrailingSymbol("chevron.right");
    b.setSymbol("xmark");
    const QImage img = renderAt(b);
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(196, 8, 16, 16), Qt::white, 40)) << "chevron at the far end";
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(8, 8, 14, 16), Qt::white, 40)) << "leading symbol";
    EXPECT_GT(b.sizeHint().width(), FlatButton("Volume Knob").sizeHint().width() + 20) << "both take room";
}

// Narrower than its label, a button wraps it onto two lines where it has
// the height, cuts it only where it has not, and asks a layout for the
// height that keeps it whole.
TEST(FlatButtonLook, ALabelTooLongWrapsWhereTheButtonHasTheHeight)
{
    // An opaque dark fill keeps the ground far from white, so the probes below can find the label
    // with a wide tolerance.
    FlatButton::Style style = FlatButton::Style::filled(QColor(40, 40, 40));
    style.font = paint::font(paint::FontDesign::Default, 10, paint::FontWeight::Bold);
    // Four pixels on the left and right leave 62 of the 70 for text, the width of the probed
    // rectangles.
    style.padding = {4, 0, 4, 0};
    FlatButton b("Get Browser Tab", style);
    const double line = paint::lineHeight(style.font);
    for (double dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        b.resize(70, 28);
        // Made anew for each ratio and kept over both renders: it must be empty after the tall
        // one, so the single entry counted later comes from the low one.
        paint::ElisionRecorder heard;
        QImage img = renderAt(b, dpr);
        // The two lines meet at the middle, 14. The first is probed from just below its top at 14
        // - line, the second from 16, each a little short so that neither reaches into the other.
        EXPECT_TRUE(test::anyPixelNear(img, QRectF(4, 14 - line + 2, 62, line - 4), Qt::white, 90)) << "first line";
        EXPECT_TRUE(test::anyPixelNear(img, QRectF(4, 16, 62, line - 4), Qt::white, 90)) << "second line";
        EXPECT_TRUE(heard.elisions().empty());

        b.resize(70, 14);
        // The picture is thrown away; drawing is what makes the button report the cut.
        renderAt(b, dpr);
        ASSERT_EQ(heard.elisions().size(), 1u) << "one line's height: cut";
        EXPECT_EQ(heard.elisions()[0].device, &b);
    }
    // One and a half lines is a loose bound that one line cannot reach and two lines pass whatever
    // the font's exact height. At 200 the label fits on one line, so the height is that of the
    // size hint.
    EXPECT_GT(b.heightForWidth(70), 1.5 * line) << "two lines";
    EXPECT_EQ(b.heightForWidth(200), b.sizeHint().height());
    EXPECT_FALSE(b.hasHeightForWidth()) << "only where its policy asks";
}

TEST(TextFieldLook, FillPlaceholderAndFocusRing)
{
    test::DarkPanel panel({240, 48});
    TextField field(&panel);
    field.setGeometry(10, 10, 200, 28);
    field.setPlaceholderText("URL/Applications/Files");
    panel.show();
    EXPECT_EQ(field.sizeHint().height(), 28) << "the panel's fields are 28 high";
    const QColor fill = over(Qt::white, 0.08);
    // Six pixels in on the left and at top and bottom, so the focus ring at the edge cannot be
    // counted as text.
    const QRectF textArea(6, 6, 120, 16);

    QImage img = renderAt(field);
    EXPECT_TRUE(near(pixelAt(img, {3, 14}), fill, 2));
    EXPECT_TRUE(near(pixelAt(img, {0, 14}), fill, 2)) << "no ring without focus";
    EXPECT_TRUE(test::anyPixelNear(img, textArea, blend(fill, Qt::white, 0.35), 12)) << "placeholder";
    // Nothing white is here yet, which makes the white found after setText proof of the text
    // itself.
    EXPECT_FALSE(test::anyPixelNear(img, textArea, Qt::white, 30));

    QList<bool> focus;
    QObject::connect(&field, &TextField::focusChanged, [&](bool f) { focus << f; });
    field.setText("https://example.org");
    // The ring is probed at column 0 and the plain fill at column 3, so a ring that grew inwards
    // would fail.
    field.setFocused(true);
    img = renderAt(field);
    EXPECT_TRUE(field.isFocused());
    EXPECT_TRUE(reddish(pixelAt(img, {0, 14}))) << "focus ring";
    EXPECT_TRUE(near(pixelAt(img, {3, 14}), fill, 2)) << "the ring stays at the edge";
    EXPECT_TRUE(test::anyPixelNear(img, textArea, Qt::white, 30)) << "white text";
    field.setFocused(false);
    // One report for each change: setText in between adds none.
    EXPECT_EQ(focus, (QList<bool> {true, false}));
    EXPECT_FALSE(reddish(pixelAt(renderAt(field), {0, 14})));

    field.setEnabled(false);
    // The fading multiplies with the fill's own opacity: 0.08 * 0.3 leaves white at 2.4 % over the
    // panel.
    EXPECT_TRUE(near(pixelAt(renderAt(field), {3, 14}), over(Qt::white, 0.08 * 0.3), 2)) << "disabled at 30 %";
}

TEST(TextFieldLook, AMenuOrAnotherWindowInFrontDoesNotEndTheEditing)
{
    TextField field;
    field.resize(200, 28);
    QList<bool> focus;
    QObject::connect(&field, &TextField::focusChanged, [&](bool f) { focus << f; });
    // The inner line edit is what holds the focus, so the events go to it and the field has to
    // follow them. Sending them directly gives each one an exact reason, without real windows or
    // menus.
    auto send = [&](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent e(type, reason);
        QCoreApplication::sendEvent(field.lineEdit(), &e);
    };
    send(QEvent::FocusIn, Qt::MouseFocusReason);
    // Leaving for a popup, coming back from it and leaving for another window must all pass
    // without a report. Only the later loss through the mouse ends the editing, so the list holds
    // one true and one false.
    send(QEvent::FocusOut, Qt::PopupFocusReason);
    send(QEvent::FocusIn, Qt::PopupFocusReason);
    send(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(field.isFocused());
    send(QEvent::FocusOut, Qt::MouseFocusReason); // a click into another field
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(focus, (QList<bool> {true, false}));
}

TEST(TextFieldLook, SearchFieldSymbolsAndClearButton)
{
    test::DarkPanel panel({240, 40});
    SearchField field(&panel);
    field.setGeometry(10, 8, 200, 26);
    field.setPlaceholderText("Search Apps...");
    panel.show();
    QImage img = renderAt(field);
    EXPECT_TRUE(near(pixelAt(img, {3, 13}), over(Qt::black, 0.4), 2)) << "black at 40 %";
    EXPECT_TRUE(near(pixelAt(img, {0, 13}), blend(over(Qt::black, 0.4), Qt::white, 0.3), 12)) << "white outline";
    const QRectF glass = field.magnifierRect();
    EXPECT_GE(glass.left(), 6);
    EXPECT_TRUE(test::anyPixelNear(img, glass, blend(over(Qt::black, 0.4), Qt::white, 0.35), 20)) << "magnifier";
    EXPECT_TRUE(field.clearButtonRect().isEmpty()) << "nothing to clear";
    EXPECT_GT(field.lineEdit()->geometry().left(), glass.right() - 4) << "the text starts after the magnifier";

    // The two signals are recorded apart because setText must raise textChanged alone, while the
    // clear button raises both.
    QStringList edited, changed;
    QObject::connect(&field, &TextField::textEdited, [&](const QString& t) { edited << t; });
    QObject::connect(&field, &TextField::textChanged, [&](const QString& t) { changed << t; });
    field.setText("safari");
    // Asked for only after the text is set, since the rectangle is empty while there is nothing to
    // clear.
    const QRectF clear = field.clearButtonRect();
    ASSERT_FALSE(clear.isEmpty());
    EXPECT_LE(clear.right(), 200 - 6);
    // The line edit is narrowed when the button appears, so long text cannot run beneath it.
    EXPECT_LT(field.lineEdit()->geometry().right(), clear.left()) << "the text ends before it";
    EXPECT_TRUE(test::anyPixelNear(renderAt(field), clear, blend(over(Qt::black, 0.4), Qt::white, 0.5), 20));
    test::click(field, clear.center());
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(edited, QStringList {""}) << "clearing is the user's edit";
    EXPECT_EQ(changed, (QStringList {"safari", ""}));
    EXPECT_TRUE(field.isFocused());
    EXPECT_TRUE(field.clearButtonRect().isEmpty());

    field.setMagnifierVisible(false);
    field.setClearButtonVisible(false);
    // With text in the field the clear button would appear if it were allowed, so an empty
    // rectangle below is due to the setting and not to a lack of text.
    field.setText("x");
    EXPECT_TRUE(field.magnifierRect().isEmpty());
    EXPECT_TRUE(field.clearButtonRect().isEmpty());
    EXPECT_LE(field.lineEdit()->geometry().left(), 6) << "the drawers' plain search field";
}

TEST(TextFieldLook, DropsGoToTheHandler)
{
    TextField field;
    field.resize(200, 28);
    field.setText("before");
    QList<QUrl> handed;
    bool take = false;
    // The handler's answer decides whether the drop is accepted. It reads take by reference, so
    // the test can change the answer between drops.
    field.setDropHandler([&](const QMimeData& data) {
        handed << data.urls();
        return take;
    });
    // Plays a whole drop on the line edit, entering and then letting go, and returns whether each
    // half was accepted. The drop is sent even when the entry was refused.
    auto drop = [&](QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 14), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field.lineEdit(), &enter);
        QDropEvent dropped(QPointF(20, 14), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field.lineEdit(), &dropped);
        return std::pair {enter.isAccepted(), dropped.isAccepted()};
    };
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile("/tmp/Folder")});
    // The entry is accepted for its URL before the handler is asked; the handler sees the data
    // only at the drop, and its false leaves that event unaccepted.
    EXPECT_EQ(drop(folder), std::pair(true, false)) << "offered, refused by the handler";
    take = true;
    EXPECT_EQ(drop(folder), std::pair(true, true));
    EXPECT_EQ(handed.size(), 2);
    EXPECT_EQ(field.text(), "before") << "a handled drop inserts nothing";
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_FALSE(drop(image).first) << "neither URL nor text";
    // Still two: data with neither URL nor text never reached the handler, though it would now
    // have said yes.
    EXPECT_EQ(handed.size(), 2);

    // A file manager proposing a move gets a copy, or nothing: a move it sees
    // taken deletes the file.
    auto dropAs = [&](Qt::DropActions offered) {
        // The second way to drop sets the proposed action to a move and returns the action that
        // was accepted, or nothing when the drop was refused.
        QDragEnterEvent enter(QPoint(20, 14), offered, &folder, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(field.lineEdit(), &enter);
        QDropEvent dropped(QPointF(20, 14), offered, &folder, Qt::LeftButton, Qt::NoModifier);
        dropped.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(field.lineEdit(), &dropped);
        return dropped.isAccepted() ? std::optional(dropped.dropAction()) : std::nullopt;
    };
    EXPECT_EQ(dropAs(Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    // The handler would still accept, so the refusal comes from the offer holding no copy. The
    // count below rises by one, not two: the handler is not even called for a bare move.
    EXPECT_EQ(dropAs(Qt::MoveAction), std::nullopt);
    EXPECT_EQ(handed.size(), 3);
}

TEST(SegmentedControlLook, MarkedSegmentInTheAccentAndPressesReported)
{
    test::DarkPanel panel({360, 50});
    SegmentedControl tabs({"TRIG", "CTRL", "MNTR", "WKSP", "TPAD"}, &panel);
    tabs.setGeometry(8, 6, 342, 36);
    panel.show();
    const QColor row = over(Qt::white, 0.1);
    // Idle segments are white at 6 % on top of the row's own 10 %, so the gaps between them show
    // the darker row colour.
    const QColor idle = blend(row, Qt::white, 0.06);
    // -1 marks no segment, and the last index checks the far end. The loop leaves index 4 current,
    // which the clicks below rely on.
    for (int current : {1, -1, 4}) {
        tabs.setCurrentIndex(current);
        const QImage img = renderAt(tabs);
        for (int i = 0; i < 5; ++i) {
            const QRectF seg = tabs.segmentRect(i);
            EXPECT_TRUE(near(pixelAt(img, {seg.left() + 3, seg.center().y()}), i == current ? accent : idle, 3))
                << current << " segment " << i;
        }
        EXPECT_TRUE(near(pixelAt(img, {0, 18}), ControlPalette::defaultBorderColor(), 40)) << "outline";
        // One pixel past the first segment is the middle of the gap of 2.
        EXPECT_TRUE(near(pixelAt(img, {tabs.segmentRect(0).right() + 1, 18}), row, 3)) << "2 points between";
    }
    QList<int> asked;
    QObject::connect(&tabs, &SegmentedControl::activated, [&](int i) { asked << i; });
    test::click(tabs, tabs.segmentRect(4).center());
    EXPECT_TRUE(asked.isEmpty()) << "the marked segment again";
    test::click(tabs, tabs.segmentRect(2).center());
    EXPECT_EQ(asked, QList<int> {2});
    // The click was reported but the mark stayed, so an owner that ignores the signal sees no
    // change.
    EXPECT_EQ(tabs.currentIndex(), 4) << "marked by its owner only";
    // Column 1 lies in the 2 pixels of padding before the first segment.
    test::click(tabs, {1, 18});
    EXPECT_EQ(asked.size(), 1) << "the padding is no segment";
}

TEST(MenuPickerLook, LabelChevronAndTheDarkMenu)
{
    test::DarkPanel panel({200, 40});
    MenuPicker picker(&panel);
    picker.setGeometry(10, 8, 140, 24);
    picker.addItem("ALL (All Displays)", 0);
    picker.addItem("Display 1 (Main)", 1);
    picker.addItem("Display 2 (Ext 1)", 2);
    bool extra = false;
    picker.addExtraEntry("Refresh", [&] { extra = true; });
    panel.show();

    EXPECT_EQ(picker.displayedTitle(), "");
    // Looks the item up by the value it carries, not by its position; a value that is not found
    // clears the choice, as the 7 below shows.
    picker.setCurrentValue(2);
    EXPECT_EQ(picker.displayedTitle(), "Display 2 (Ext 1)");
    picker.setTitle(QString("Display 2"));
    EXPECT_EQ(picker.displayedTitle(), "Display 2");
    picker.setCurrentValue(7);
    EXPECT_EQ(picker.currentIndex(), -1) << "a value no item carries";
    picker.setCurrentIndex(0);

    // The first item is current again but the set title stays in force, so the text drawn here is
    // the title.
    QImage img = renderAt(picker);
    EXPECT_TRUE(near(pixelAt(img, {3, 12}), ControlPalette::menuGrey(), 2));
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(118, 6, 16, 12), Qt::white, 40)) << "chevron";
    EXPECT_TRUE(test::anyPixelNear(img, QRectF(8, 4, 60, 16), Qt::white, 40)) << "title";

    QList<std::pair<int, QVariant>> picked;
    QObject::connect(&picker, &MenuPicker::activated, [&](int i, const QVariant& v) { picked.append({i, v}); });
    test::click(picker, {30, 12});
    QMenu* menu = picker.menu();
    ASSERT_TRUE(menu);
    // The menu may take a moment to appear, so the test waits before it measures its width.
    EXPECT_TRUE(test::waitFor([&] { return menu->isVisible(); }, 2000));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5) << "three items, a separator, one extra entry";
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_GE(menu->width(), picker.width());
    // Triggering an action from code does not close a menu as a click would, hence the explicit
    // close further down.
    actions[2]->trigger();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].first, 2);
    EXPECT_EQ(picked[0].second, QVariant(2));
    EXPECT_EQ(picker.currentIndex(), 0) << "the owner sets the current item";
    menu->close();
    // The picker drops its menu some time after the close, so the old pointer must not be used
    // from here on. The next click is made only after this wait and opens a new menu.
    EXPECT_TRUE(test::waitFor([&] { return !picker.menu(); }, 2000)) << "the menu goes when it closes";

    test::click(picker, {30, 12});
    ASSERT_TRUE(picker.menu());
    // Extra entries come after the items and the separator, so the last action is Refresh. It runs
    // its own callback and leaves the picked list alone.
    picker.menu()->actions().last()->trigger();
    EXPECT_TRUE(extra);
    EXPECT_EQ(picked.size(), 1) << "an extra entry is no item";
    picker.menu()->close();
    test::waitFor([&] { return !picker.menu(); }, 2000);

    picker.setEnabled(false);
    EXPECT_TRUE(near(pixelAt(renderAt(picker), {3, 12}), over(ControlPalette::menuGrey(), 0.3), 2));
    test::click(picker, {30, 12});
    EXPECT_FALSE(picker.menu()) << "a disabled menu does not open";
}

TEST(BarSliderLook, TrackFillThumbAndValuesBeyondTheRange)
{
    test::DarkPanel panel({220, 30});
    BarSlider slider(Qt::Horizontal, &panel);
    slider.setGeometry(10, 5, 200, 20);
    panel.show();
    slider.setValue(0.25);
    QImage img = renderAt(slider);
    // The thumb's centre stays 7 from either end, leaving 200 - 14 = 186 to travel: a quarter
    // gives 7 + 46.5 = 53.5.
    const double x = 7 + 0.25 * 186; // the thumb's travel keeps it inside
    EXPECT_DOUBLE_EQ(slider.thumbRect().center().x(), x);
    EXPECT_TRUE(near(pixelAt(img, {20, 10}), accent, 3)) << "filled up to the thumb";
    EXPECT_TRUE(near(pixelAt(img, {150, 10}), over(Qt::white, 0.15), 3)) << "the rest of the track";
    EXPECT_TRUE(near(pixelAt(img, {x, 10}), Qt::white, 3)) << "thumb";
    // Row 3 is within the widget but above the track, so the panel must show there.
    EXPECT_TRUE(near(pixelAt(img, {150, 3}), test::panelColor(), 2)) << "a thin track";

    slider.setRange(0.5, 8.0);
    slider.setStep(0.1);
    slider.setValue(12);
    EXPECT_EQ(slider.value(), 12) << "kept as given";
    img = renderAt(slider);
    // The value stays 12 while the thumb stops at the end of its travel, 7 + 186 = 193.
    EXPECT_TRUE(near(pixelAt(img, {193, 10}), Qt::white, 3)) << "drawn at its end";

    QList<double> asked;
    QObject::connect(&slider, &BarSlider::valueEdited, [&](double v) { asked << v; });
    slider.setValue(1.0);
    EXPECT_TRUE(asked.isEmpty()) << "setting a value asks nothing";
    // The position for 2.5 on the range 0.5 to 8.0: 2.0 / 7.5 of 186 is 49.6, plus 7 gives 56.6.
    // The step then turns the position into exactly 2.5.
    sendMouse(slider, QEvent::MouseButtonPress, {7 + 186.0 * (2.5 - 0.5) / 7.5, 10}, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, {7 + 186.0 * (2.5 - 0.5) / 7.5, 10}, Qt::NoButton);
    EXPECT_EQ(asked, QList<double> {2.5}) << "a press on the track jumps there";
    // No owner takes the values, so every key starts again from 1.0: an arrow moves one step of
    // 0.1, Page Up ten steps to 2.0, and Home and End go to the limits. The comparison is exact
    // because stepped values land on their decimal.
    for (auto [key, expected] : {std::pair {Qt::Key_Right, 1.1}, {Qt::Key_Down, 0.9}, {Qt::Key_PageUp, 2.0},
                                 {Qt::Key_End, 8.0}, {Qt::Key_Home, 0.5}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &press);
        EXPECT_EQ(asked.last(), expected) << key;
    }
    EXPECT_EQ(slider.value(), 1.0) << "the owner moves it";
}

TEST(BarSliderLook, VerticalColourBarPaintsTheCallersTrack)
{
    BarSlider bar(Qt::Vertical);
    bar.setSliderStyle(BarSlider::Style::colorBar());
    bar.resize(bar.sizeHint());
    EXPECT_EQ(bar.size(), QSize(16, 124));
    bar.setTrackPainter([](QPainter& p, const QRectF& r) {
        p.fillRect(r, paint::linearGradient(r, {0.5, 1}, {0.5, 0}, {{0, Qt::black}, {1, QColor(255, 0, 0)}}));
    });
    bar.setValue(0);
    // Drawn at ratio 2 so that the thin outline can be probed by itself: 0.25 falls in the
    // outermost device pixel.
    const QImage img = renderAt(bar, 2);
    EXPECT_DOUBLE_EQ(bar.thumbRect().center().y(), 124 - 7) << "0 at the bottom";
    // One probe near each end, clear of the thumb at the bottom. The red grows with height: about
    // 104/124 of 255, or 214, at row 20 and about 60 at row 95.
    const QColor high = pixelAt(img, {8, 20}), low = pixelAt(img, {8, 95});
    EXPECT_GT(high.red(), 200);
    EXPECT_LT(low.red(), 80);
    EXPECT_LT(high.green() + low.green(), 10);
    // The caller's gradient has no green at all, so green at the edge can only come from the white
    // outline, and its absence at column 3 shows how thin that is.
    EXPECT_GT(pixelAt(img, {0.25, 60}).green(), 30) << "outlined in white at 20 %";
    EXPECT_LT(pixelAt(img, {3, 60}).green(), 5);
    EXPECT_TRUE(near(pixelAt(img, {8, 117}), Qt::white, 6)) << "thumb";

    QList<double> asked;
    QObject::connect(&bar, &BarSlider::valueEdited, [&](double v) { asked << v; });
    // Row 7 is the thumb's centre at its highest place, so the press gives 1 exactly.
    sendMouse(bar, QEvent::MouseButtonPress, {8, 7}, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, {8, 7}, Qt::NoButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_DOUBLE_EQ(asked[0], 1.0) << "the top is 1";
}

TEST(ScrollAreaLook, IndicatorShowsOnlyWhileTheContentOverflowsAndDrags)
{
    test::DarkPanel panel({220, 140});
    ScrollArea area(&panel);
    area.setGeometry(10, 10, 200, 120);
    auto* content = new QWidget;
    // Lower than the area's 120, so nothing overflows at first.
    content->setMinimumHeight(100);
    area.setWidget(content);
    panel.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.indicatorRect().isEmpty());
    EXPECT_TRUE(near(pixelAt(renderAt(area), {100, 60}), test::panelColor(), 1)) << "no background of its own";

    content->setMinimumHeight(480);
    // The new height takes effect through the event loop. The room to scroll is 480 - 120 = 360.
    ASSERT_TRUE(test::waitFor([&] { return area.maximumScrollOffset() == 360; }, 2000));
    QRectF bar = area.indicatorRect();
    ASSERT_FALSE(bar.isEmpty());
    // The visible share is 120 / 480, a quarter, and a quarter of 120 is 30.
    EXPECT_DOUBLE_EQ(bar.height(), 30);
    EXPECT_TRUE(near(pixelAt(renderAt(area), bar.center()), over(Qt::white, 0.3), 3));
    area.setScrollOffset(360);
    EXPECT_DOUBLE_EQ(area.indicatorRect().bottom(), 120);
    // Back to the top, so that the rectangle taken earlier describes the bar again for the probes
    // below.
    area.setScrollOffset(0);

    // The bar takes the pointer; the strip around it does not.
    QWidget* strip = area.childAt(QPoint(int(bar.center().x()), 100));
    // Same column as the bar but at row 100, well below its end at 30: a click there must reach
    // the content.
    EXPECT_TRUE(strip == content || strip == area.viewport());
    QWidget* grip = area.childAt(bar.center().toPoint());
    ASSERT_TRUE(grip && grip != content && grip != area.viewport());
    // The event needs a position in the grip's own coordinates, while the rectangle is in the
    // area's.
    const QPointF at = grip->mapFrom(&area, bar.center().toPoint());
    sendMouse(*grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(*grip, QEvent::MouseMove, at + QPointF(0, 45), Qt::LeftButton);
    sendMouse(*grip, QEvent::MouseButtonRelease, at + QPointF(0, 45), Qt::NoButton);
    // The bar is 30 high in 120, so it can move 90. Dragging it by 45 is half of that, and half of
    // 360 is 180.
    EXPECT_EQ(area.scrollOffset(), 180) << "half the room the bar has is half the content";

    auto* row = new QWidget(content);
    row->setGeometry(0, 240, 200, 20);
    area.scrollToTop(row);
    // Row 240 can come to the top because it is less than the 360 there is to scroll.
    EXPECT_EQ(area.scrollOffset(), 240);

    area.setIndicatorVisible(false);
    EXPECT_EQ(area.childAt(area.indicatorRect().center().toPoint()), content);
}

TEST(DimmingMaskLook, DimsAroundTheHoleAndFollowsItsParent)
{
    test::DarkPanel panel({300, 200});
    FlatButton beneath("Colours", FlatButton::Style::filled(accent), &panel);
    beneath.setGeometry(20, 30, 140, 32);
    // Made after the button so that it lies above it; otherwise the button would take clicks and
    // show undimmed wherever the hole is.
    DimmingMask mask(&panel);
    mask.setHoleRect(QRectF(14, 24, 152, 44));
    panel.show();
    // The whole panel is drawn, since the dimming shows only where the mask lies over its
    // siblings.
    QImage img = test::render(panel);
    EXPECT_TRUE(near(test::pixel(img, {25, 45}), accent, 3)) << "the button shows through the hole";
    // Inside the hole but outside the button, so the bare panel must show at its full colour. The
    // later probe at 170 is just past the hole's right edge at 166.
    EXPECT_TRUE(near(test::pixel(img, {16, 26}), test::panelColor(), 2));
    EXPECT_TRUE(near(test::pixel(img, {200, 150}), blend(test::panelColor(), Qt::black, 0.7), 2)) << "black at 70 %";
    EXPECT_TRUE(near(test::pixel(img, {170, 45}), blend(test::panelColor(), Qt::black, 0.7), 2));
    // The hole is open to the pointer as well as to the eye: a lookup there finds the button,
    // elsewhere the mask.
    EXPECT_EQ(panel.childAt(25, 45), &beneath);
    EXPECT_EQ(panel.childAt(200, 150), &mask);

    // No layout holds the mask, so it has to follow the panel's size by itself, and its hit area
    // must grow with it while keeping the hole.
    panel.resize(400, 320);
    QApplication::processEvents();
    EXPECT_EQ(mask.geometry(), QRect(0, 0, 400, 320));
    EXPECT_TRUE(mask.hitArea().contains(QPoint(395, 315)));
    EXPECT_FALSE(mask.hitArea().contains(QPoint(25, 45)));

    mask.setHoleRect(QRectF());
    EXPECT_EQ(panel.childAt(25, 45), &mask) << "no hole: everything dimmed";
    EXPECT_TRUE(near(test::pixel(test::render(panel), {25, 45}), blend(accent, Qt::black, 0.7), 3));

    // The opposite of the empty rectangle above: now nothing is left to dim or to hit. The lookup
    // returns null where only the panel itself is, and the button where that lies.
    mask.setHoleRect(QRectF(0, 0, 400, 320));
    EXPECT_EQ(panel.childAt(200, 150), nullptr) << "a hole over everything lets every click through";
    EXPECT_EQ(panel.childAt(25, 45), &beneath);
}

TEST(SpinnerLook, TheLitSpokeTurnsWithTheClock)
{
    Spinner spinner;
    spinner.resize(32, 32);
    spinner.setDiameter(30);
    // Phase is counted from the moment of start, not from the clock's zero: 1000 ms by itself
    // would be the fourth phase, yet the spinner must begin at 0.
    qint64 now = 1000;
    // The clock reads now by reference, so the test moves time by changing the variable and never
    // has to wait.
    spinner.setClock([&] { return now; });
    // Both points lie 0.3 of the diameter, or 9 pixels, from the centre: the upper spoke at (16,
    // 7) and the right one at (25, 16).
    const QPointF top(16, 16 - 0.3 * 30), right(16 + 0.3 * 30, 16);
    auto brightness = [&](QPointF at) { return pixelAt(renderAt(spinner), at).lightness(); };
    EXPECT_EQ(brightness(top), test::panelColor().lightness()) << "stopped, it draws nothing";
    spinner.start();
    EXPECT_EQ(spinner.phase(), 0);
    EXPECT_GT(brightness(top), brightness(right) + 60);
    // A full turn is 8 steps, so two of them carry the lit spoke from the top to the right.
    now += 2 * Spinner::stepMs; // a quarter turn
    EXPECT_EQ(spinner.phase(), 2);
    EXPECT_GT(brightness(right), brightness(top) + 30) << "the spoke behind it fades";
    spinner.stop();
    // Stopping resets the phase although the clock still stands two steps on.
    EXPECT_EQ(spinner.phase(), 0);
}
