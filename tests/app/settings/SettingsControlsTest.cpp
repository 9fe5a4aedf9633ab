// The settings' switch and permission badge, drawn and tapped, and their
// sheet in the gallery (build/gallery/settings_controls.png).
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsModel.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/TextLayout.h"
#include "support/ViewProbe.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;
using P = SettingsPalette;

namespace {

// Checks an on/off switch and a status badge through what they report and what they paint. Taps go
// straight to the widget as mouse events and are handled before tap() returns, so a test can look
// at once at what the owner's setter received and what the switch shows from the getter. For
// colours, a widget is painted over the panel colour into an image, and pixels or small regions
// are compared with a tolerance. The last test lays both controls out in several states and saves
// them as one picture.
void tap(SolidToggleButton& t)
{
    // Asked for again at each tap, because the face changes width with its state and its centre
    // moves with it.
    const QPointF at = t.switchRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, t.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&t, &press);
    // The set of held buttons no longer contains the one that has just gone up, hence NoButton
    // here and LeftButton in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, t.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&t, &release);
}

// Passing DrawChildren alone leaves out the window background, so places the widget does not paint
// keep the panel colour filled in here. The check for empty space beside the face depends on that.
QImage onPanel(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(P::panelBg());
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

} // namespace

TEST(SolidToggleButton, WritesTheNegatedValueOnceATapAndShowsWhatTheOwnerKeeps)
{
    bool value = false;
    // Records the setter's calls in order, so a tap that wrote twice or not at all would show up,
    // which the final value alone could hide.
    QList<bool> writes;
    SolidToggleButton t("Enable Trackpad Control", {[&] { return value; }, [&](bool v) {
                                                        writes << v;
                                                        value = v;
                                                    }},
                        false, P::accentRed());
    t.resize(300, 24);
    tap(t);
    tap(t);
    EXPECT_EQ(writes, (QList<bool> {true, false})) << "two quick taps come back to where they started";
    EXPECT_FALSE(t.isOn());

    // An owner that refuses the change keeps the old face.
    bool kept = false;
    // The setter drops the value, so the getter still answers false after the tap. The switch has
    // to show that answer and not the value it asked for.
    SolidToggleButton stubborn("Launch at Login", {[&] { return kept; }, [&](bool) {}}, false, P::accentRed());
    stubborn.resize(300, 24);
    tap(stubborn);
    EXPECT_FALSE(stubborn.isOn());
    kept = true; // the owner's change arrives later
    // The switch is not told of a change made behind its back; refresh() makes it read the getter
    // again.
    stubborn.refresh();
    EXPECT_TRUE(stubborn.isOn());

    // Disabled: the state shows, taps change nothing.
    value = true;
    // The first switch left true and false in the list, which would fail the isEmpty() check
    // below.
    writes.clear();
    SolidToggleButton off("Center cursor on App/URL launch", {[&] { return value; }, [&](bool v) { writes << v; }},
                          true, P::accentRed());
    off.resize(300, 24);
    tap(off);
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_TRUE(off.isOn());
    const QImage img = onPanel(off);
    // Samples 3 px inside the left edge at half height, where the face shows its accent fill. A
    // disabled switch that is on keeps that fill; its caption is what changes.
    EXPECT_TRUE(near(pixel(img, off.switchRect().topLeft() + QPointF(3, off.switchRect().height() / 2)),
                     P::accentRed(), 3));
    EXPECT_TRUE(anyPixelNear(img, QRectF(0, 0, 60, 24), paint::palette::gray(), 40)) << "the caption turns grey";
    // The first 60 px hold the start of the caption and lie well left of the face, so lettering on
    // the face cannot disturb either colour check.
    EXPECT_FALSE(anyPixelNear(img, QRectF(0, 0, 60, 24), Qt::white, 30));
}

TEST(SolidToggleButton, TheFaceSitsAtTheTrailingEdgeAndGrowsByOneCharacterWhenOn)
{
    bool value = false;
    // With no caption, the face is the one thing to be painted in the 80 px width.
    SolidToggleButton t({}, {[&] { return value; }, [&](bool v) { value = v; }}, false, P::accentRed());
    t.resize(80, 24);
    const QRectF off = t.switchRect();
    EXPECT_DOUBLE_EQ(off.right(), 80);
    tap(t);
    const QRectF on = t.switchRect();
    EXPECT_DOUBLE_EQ(on.right(), 80);
    // In a monospaced font one letter measures the same as another, so "O" stands for whichever
    // character is added. The tolerance of 1 px leaves room for rounding.
    const double oneChar = paint::textWidth(paint::font(paint::FontDesign::Monospaced, 11, paint::FontWeight::Bold), "O");
    EXPECT_NEAR(on.width() - off.width(), oneChar, 1);
    const QImage img = onPanel(t);
    EXPECT_TRUE(near(pixel(img, {on.left() + 3, 12}), P::accentRed(), 3));
    // The right edge is fixed at 80, so the face grows to the left; 4 px before its new left edge
    // must still be bare panel.
    EXPECT_TRUE(near(pixel(img, {on.left() - 4, 12}), P::panelBg(), 2)) << "nothing drawn before the face";
}

TEST(PermissionBadge, GreenEnabledOrOrangeDisabled)
{
    for (bool valid : {true, false}) {
        PermissionBadge b(valid);
        b.resize(b.sizeHint());
        const QImage img = onPanel(b);
        const QColor expected = valid ? paint::palette::green() : paint::palette::orange();
        const QColor other = valid ? paint::palette::orange() : paint::palette::green();
        EXPECT_EQ(b.text(), valid ? "Enabled" : "Disabled");
        EXPECT_EQ(b.symbol(), valid ? "checkmark.circle.fill" : "exclamationmark.triangle.fill");
        // The symbol takes a square as wide as the badge is high, and the text is looked for from
        // 4 px after it. Testing the two regions apart catches a badge that colours just one of
        // them.
        const double h = b.height();
        EXPECT_TRUE(anyPixelNear(img, QRectF(0, 0, h, h), expected, 30)) << "the symbol";
        EXPECT_TRUE(anyPixelNear(img, QRectF(h + 4, 0, b.width() - h - 4, h), expected, 30)) << "the text";
        EXPECT_FALSE(anyPixelNear(img, QRectF(0, 0, b.width(), h), other, 30));
    }
    // The width follows the text: "Disabled" needs more room than "Enabled".
    EXPECT_GT(PermissionBadge(false).sizeHint().width(), PermissionBadge(true).sizeHint().width());
}

// XTest on a Wayland desktop that offers no remote desktop interface.
TEST(PermissionBadge, AnEnabledBadgeWithALimitationSaysItInOrange)
{
    const QString why = "Native Wayland windows are not reached.";
    PermissionBadge b(true);
    const int plainWidth = b.sizeHint().width();
    b.setLimitation(why);
    EXPECT_EQ(b.text(), "XWayland only");
    EXPECT_EQ(b.toolTip(), why);
    EXPECT_EQ(b.symbol(), "exclamationmark.triangle.fill");
    // The hint has to be worked out again for the longer text. Keeping the width of "Enabled"
    // would cut off "XWayland only".
    EXPECT_GT(b.sizeHint().width(), plainWidth);
    b.resize(b.sizeHint());
    for (int ratio : {1, 2}) {
        // The image is counted in device pixels while the badge paints in logical ones, so the
        // regions below are multiplied by the ratio too. At ratio 2 the last 20 logical pixels are
        // the last 40 of the image.
        QImage img(b.size() * ratio, QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        img.fill(P::panelBg());
        b.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        const double h = b.height() * ratio, w = b.width() * ratio;
        EXPECT_TRUE(anyPixelNear(img, QRectF(0, 0, h, h), paint::palette::orange(), 30)) << "the symbol " << ratio;
        // Orange in the last 20 logical pixels shows that the text reaches the end of the widened
        // badge and was not clipped.
        EXPECT_TRUE(anyPixelNear(img, QRectF(w - 20 * ratio, 0, 20 * ratio, h), paint::palette::orange(), 30))
            << "the end of the text " << ratio;
        EXPECT_FALSE(anyPixelNear(img, QRectF(0, 0, w, h), paint::palette::green(), 30)) << ratio;
    }

    // A disabled badge says only that.
    b.setValid(false);
    // The limitation is still set at this point, so being invalid takes precedence over it. An
    // empty limitation then brings back the plain enabled badge.
    EXPECT_EQ(b.text(), "Disabled");
    b.setValid(true);
    b.setLimitation({});
    EXPECT_EQ(b.text(), "Enabled");
    EXPECT_EQ(b.symbol(), "checkmark.circle.fill");
}

TEST(SettingsControlsSheet, WritesTheSwitchAndTheBadgeInTheirStates)
{
    paint::ensureFontsLoaded();
    QWidget sheet;
    sheet.resize(560, 190);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, P::panelBg());
    sheet.setPalette(pal);
    sheet.setAutoFillBackground(true);
    auto caption = [&](const QString& text, int y) {
        auto* l = new QLabel(text, &sheet);
        l->setFont(paint::font(paint::FontDesign::Monospaced, 10, paint::FontWeight::Bold));
        l->setStyleSheet("color: rgb(255, 45, 85)");
        l->setGeometry(12, y, 150, 24);
    };
    // The getters below hold references to these two locals, so both must live until the sheet has
    // been rendered. The setters do nothing, as nobody taps here.
    bool on = true, off = false;
    caption("SolidToggleButton", 14);
    (new SolidToggleButton("Launch at Login", {[&] { return off; }, [](bool) {}}, false, P::accentRed(), &sheet))
        ->setGeometry(170, 14, 250, 24);
    (new SolidToggleButton("Enable Trackpad Control", {[&] { return on; }, [](bool) {}}, false, P::accentRed(), &sheet))
        ->setGeometry(170, 46, 250, 24);
    (new SolidToggleButton("Center cursor on App/URL launch", {[&] { return on; }, [](bool) {}}, true, P::accentRed(),
                           &sheet))
        ->setGeometry(170, 78, 250, 24);
    (new SolidToggleButton({}, {[&] { return on; }, [](bool) {}}, false, P::accentRed(), &sheet))
        ->setGeometry(440, 14, 80, 24);
    (new SolidToggleButton({}, {[&] { return off; }, [](bool) {}}, false, P::accentRed(), &sheet))
        ->setGeometry(440, 46, 80, 24);
    caption("PermissionBadge", 124);
    auto* yes = new PermissionBadge(true, &sheet);
    yes->setGeometry(QRect(QPoint(170, 128), yes->sizeHint()));
    auto* no = new PermissionBadge(false, &sheet);
    no->setGeometry(QRect(QPoint(290, 128), no->sizeHint()));
    auto* limited = new PermissionBadge(true, &sheet);
    // Set before sizeHint() is read, since the limitation changes the text and with it the width.
    limited->setLimitation("Native Wayland windows are not reached.");
    limited->setGeometry(QRect(QPoint(170, 156), limited->sizeHint()));

    // Twice the sheet's 560 by 190 gives 1120 by 380 device pixels. The fill supplies the
    // background, because rendering with DrawChildren alone skips the sheet's own.
    QImage img(sheet.size() * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(P::panelBg());
    sheet.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + "/settings_controls.png"));
    // Reads the file back from disk, so a picture that was written but cannot be decoded fails as
    // well.
    EXPECT_EQ(QImage(dir + "/settings_controls.png").size(), sheet.size() * 2);
}
