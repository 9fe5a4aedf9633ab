/*
 * Paints an on/off switch with a caption and turns clicks on it into requests for the opposite
 * state. on_ is written in setOn alone, so the picture waits for the owner's answer. faceSize is
 * the root of the geometry: switchRect places that size at the right edge, and painting and hit
 * testing both read switchRect, so what is drawn and what is clickable stay the same. Setters that
 * can alter the size call updateGeometry as well as update; the colour setters just repaint.
 */
#include "widgets/controls/ToggleSwitch.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlDrawing.h"
#include "widgets/controls/ControlPalette.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {
QFont faceFont() { return paint::font(FontDesign::Monospaced, 11, FontWeight::Bold); }
QString faceText(bool on) { return on ? QStringLiteral(" ON ") : QStringLiteral("OFF"); }
constexpr double captionGap = 8;
constexpr QSizeF capsuleSize {36, 20};
constexpr double knobInset = 2;
} // namespace

ToggleSwitch::ToggleSwitch(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , accent_(ControlPalette::accentRed())
{
    ensureFontsLoaded();
    captionFont_ = paint::font(FontDesign::Default, 12, FontWeight::Medium);
    setText(title);
    // A short row squeezes the caption, which shrinks rather than push the
    // switch out of sight.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab and clicks pass focus by. setFocus in code, or another policy set by the owner, can
    // still bring it, and paintEvent has a ring for that case.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The button is not made checkable, so on_ is the one record of the state. It is read at the
    // moment of the click: a switch that is off emits true.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!on_); });
}

void ToggleSwitch::setOn(bool on)
{
    // Setting the same state again costs no layout pass. A real change needs one, because " ON "
    // has four characters and "OFF" three.
    if (on == on_)
        return;
    on_ = on;
    updateGeometry();
    update();
}

void ToggleSwitch::setFace(Face face)
{
    face_ = face;
    updateGeometry();
    update();
}

void ToggleSwitch::setAccentColor(const QColor& color)
{
    accent_ = color;
    update();
}

void ToggleSwitch::setCaptionFont(const QFont& font)
{
    captionFont_ = font;
    updateGeometry();
    update();
}

void ToggleSwitch::setCaptionColor(const QColor& color)
{
    captionColor_ = color;
    update();
}

QSizeF ToggleSwitch::faceSize() const
{
    if (face_ == Face::Capsule)
        return capsuleSize;
    // The text is rounded up before the padding is added: a width of 26.4 gives 27 + 20 = 47.
    const QFont f = faceFont();
    return QSizeF(std::ceil(textWidth(f, faceText(on_))) + 20, std::ceil(lineHeight(f)) + 8);
}

QRectF ToggleSwitch::switchRect() const
{
    // In a widget 100 by 30, the capsule of 36 by 20 starts at x = 64, y = 5.
    const QSizeF s = faceSize();
    return QRectF(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

QSize ToggleSwitch::sizeHint() const
{
    const QSizeF face = faceSize();
    // The gap counts only beside a caption: text 50.2 wide with the capsule asks for 51 + 8 + 36 =
    // 95.
    const double caption = text().isEmpty() ? 0 : std::ceil(textWidth(captionFont_, text())) + captionGap;
    return QSize(int(std::ceil(caption + face.width())),
                 int(std::ceil(std::max(face.height(), lineHeight(captionFont_)))));
}

QSize ToggleSwitch::minimumSizeHint() const
{
    // The caption is left out, so a layout may narrow the row down to the bare switch. Its height
    // is held at sizeHint by the Fixed vertical policy.
    const QSizeF face = faceSize();
    return QSize(int(std::ceil(face.width())), int(std::ceil(face.height())));
}

bool ToggleSwitch::hitButton(const QPoint& pos) const { return switchRect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF face = switchRect();
    // The caption gets what the switch leaves. At width 40 the capsule starts at 4, and 4 - 8
    // would be negative, hence the floor of 0.
    if (!text().isEmpty())
        drawLabel(p, QRectF(0, 0, std::max(0.0, face.left() - captionGap), height()), text(),
                  TextStyle::label(captionFont_, isEnabled() ? captionColor_ : ControlPalette::grey()));

    const QColor fill = on_ ? accent_ : withOpacity(Qt::white, 0.12);
    const QColor outline = on_ ? accent_ : withOpacity(Qt::white, 0.3);
    if (face_ == Face::Solid) {
        // A stroke straddles its path, so half a unit of inset keeps the 1-wide outline inside the
        // face, which touches the widget's right edge.
        const QPainterPath shape = continuousRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 4);
        p.fillPath(shape, fill);
        p.strokePath(shape, makePen(outline, 1));
        drawLabel(p, face, faceText(on_), TextStyle::label(faceFont(), Qt::white, Qt::AlignCenter));
    } else {
        const QPainterPath track = capsule(face.adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(track, fill);
        p.strokePath(track, makePen(outline, 1));
        // The height of 20 gives a knob of 16. In a face from 64 to 100 its left side is at 66
        // when off and at 82 when on.
        const double d = face.height() - 2 * knobInset;
        const double x = on_ ? face.right() - knobInset - d : face.left() + knobInset;
        const QPainterPath knob = circle(QPointF(x + d / 2, face.center().y()), d / 2);
        p.fillPath(knob, Qt::white);
        p.strokePath(knob, makePen(rgb(0, 0, 0, 0.15), 0.5));
    }
    // The ring's box is 2 larger on each side, so the capsule's radius of 20 / 2 + 2 = 12 is half
    // its height of 24 and the ends stay round.
    if (showsKeyboardFocus(this))
        drawFocusRing(p, continuousRoundedRect(face.adjusted(-2, -2, 2, 2), face_ == Face::Solid ? 5 : face.height() / 2 + 2));
}

void ToggleSwitch::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // paintEvent picks the caption colour from isEnabled(), so the change needs a repaint.
    // Disabling a parent arrives here too.
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace kestrune::controls
