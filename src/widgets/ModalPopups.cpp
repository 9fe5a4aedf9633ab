/*
 * Draws pop-ups over a parent widget and turns clicks on them into callbacks. A subclass hands its
 * texts, buttons and callbacks to ModalPopup and supplies computeLayout(). Painting and hit
 * testing both compute that layout afresh from the current size, so what is drawn and what is
 * clicked agree without a stored copy. Taking the pop-up down is left to the callbacks;
 * showPaneNotice() supplies one that does it itself.
 */
#include "widgets/ModalPopups.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "platform/SystemSettingsPanes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {
// A card of at most that width, centred, 16 points clear of narrow edges.
PopupCardLayout centredCard(const QRectF& area, double width, const QString& message, int buttons)
{
    // In an area 300 wide, a card of 380 shrinks to 268. The inner max keeps the width from going
    // negative in areas narrower than 32.
    const double w = std::min(width, std::max(0.0, area.width() - 32));
    return PopupCardLayout::compute(area, w, message, buttons, [area](QSizeF card) {
        return QPointF(area.center().x() - card.width() / 2, area.center().y() - card.height() / 2);
    });
}

QFont titleFont() { return font(FontDesign::Default, 15, FontWeight::Bold); }
QFont messageFont() { return font(FontDesign::Default, 12); }
QFont buttonFont() { return font(FontDesign::Default, 13, FontWeight::Medium); }
TextStyle messageStyle() { return TextStyle(messageFont(), withOpacity(Qt::white, 0.7), Qt::AlignHCenter | Qt::AlignTop); }
} // namespace

PopupCardLayout PopupCardLayout::compute(const QRectF& area, double cardWidth, const QString& message,
                                         int buttonCount, const std::function<QPointF(QSizeF)>& place)
{
    // The heights below are measured with these fonts, so loading comes first.
    ensureFontsLoaded();
    PopupCardLayout l;
    const double innerW = std::max(0.0, cardWidth - 2 * horizontalPadding);
    const double titleH = std::ceil(lineHeight(titleFont()));
    // Without a painter this only measures the wrapped text. Width, style and line spacing must
    // match the drawing in paintEvent(), or the message would not fit its rectangle.
    const double messageH = std::ceil(drawWrapped(nullptr, QRectF(0, 0, innerW, 0), message, messageStyle(),
                                                  messageLineSpacing));
    // The fixed parts add up to 108, so a title 18 high and a message 34 high give a card of 160.
    const double h = verticalPadding + titleH + spacing + messageH + spacing + 8 + buttonHeight + verticalPadding;
    // place is asked only now because a card set against the bottom needs the finished height.
    const QPointF origin = place(QSizeF(cardWidth, h));
    Q_UNUSED(area);
    l.card = QRectF(origin, QSizeF(cardWidth, h));
    const double x = l.card.left() + horizontalPadding;
    // y walks down through the same terms that make up h; a gap changed in one place must change
    // in the other to keep the bottom padding.
    double y = l.card.top() + verticalPadding;
    l.title = QRectF(x, y, innerW, titleH);
    y += titleH + spacing;
    l.message = QRectF(x, y, innerW, messageH);
    y += messageH + spacing + 8;
    // At least 1, so that no buttons does not divide by zero; the loop then adds none. A card of
    // 380 has 332 inside, which gives two buttons (332 - 12) / 2 = 160 each.
    const int n = std::max(1, buttonCount);
    const double bw = (innerW - (n - 1) * buttonSpacing) / n;
    for (int i = 0; i < buttonCount; ++i)
        l.buttons << QRectF(x + i * (bw + buttonSpacing), y, bw, buttonHeight);
    return l;
}

ModalPopup::ModalPopup(QWidget* parent, QString title, QString message, QList<Button> buttons,
                       std::function<void()> onDim)
    : QWidget(parent)
    , title_(std::move(title))
    , message_(std::move(message))
    , buttons_(std::move(buttons))
    , onDim_(std::move(onDim))
{
    if (parent) {
        setGeometry(parent->rect());
        // Qt does not resize a child along with its parent, so the filter watches for the parent's
        // resizes to keep it covered.
        parent->installEventFilter(this);
    }
    raise();
}

PopupCardLayout ModalPopup::cardLayout() const { return computeLayout(); }

QStringList ModalPopup::buttonTexts() const
{
    QStringList out;
    for (const Button& b : buttons_)
        out << b.text;
    return out;
}

bool ModalPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is not swallowed: the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

void ModalPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), rgb(0, 0, 0, 0.7));
    const PopupCardLayout l = computeLayout();
    const QPainterPath card = continuousRoundedRect(l.card, 12);
    drawDropShadow(p, card, rgb(0, 0, 0, 0.4), 15, {0, 10});
    p.fillPath(card, rgb(0, 0, 0, 0.8));
    p.strokePath(card, makePen(PopupPalette::cardOutline(), 1));
    drawLine(p, l.title, title_, {titleFont(), Qt::white, Qt::AlignCenter});
    drawWrapped(&p, l.message, message_, messageStyle(), PopupCardLayout::messageLineSpacing);
    // The layout's button count is given separately from buttons_ by each subclass, so both bounds
    // are checked.
    for (int i = 0; i < buttons_.size() && i < l.buttons.size(); ++i) {
        const QPainterPath shape = continuousRoundedRect(l.buttons[i], 6);
        p.fillPath(shape, buttons_[i].fill);
        p.strokePath(shape, makePen(PopupPalette::defaultBorderColor(), 1));
        // The text stays 4 points clear of the button's sides.
        drawLine(p, l.buttons[i].adjusted(4, 0, -4, 0), buttons_[i].text,
                 {buttonFont(), buttons_[i].textColor, Qt::AlignCenter});
    }
}

// Gives a button's index, -1 for the dimming layer or -2 for the card's own surface. Buttons are
// tested first because they lie within the card. The card is tested by its rounded shape, so a
// click just outside a corner's curve counts as the dimming layer.
int ModalPopup::hitIndex(QPointF pos) const
{
    const PopupCardLayout l = computeLayout();
    for (int i = 0; i < l.buttons.size(); ++i)
        if (l.buttons[i].contains(pos))
            return i;
    if (continuousRoundedRect(l.card, 12).contains(pos))
        return -2;
    return -1;
}

void ModalPopup::mousePressEvent(QMouseEvent* event)
{
    // Other mouse buttons record -2, which triggers nothing on release. Accepting the event keeps
    // it from going on to the parent underneath.
    pressed_ = event->button() == Qt::LeftButton ? hitIndex(event->position()) : -2;
    event->accept();
}

void ModalPopup::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const int pressed = pressed_;
    // Reset before any callback runs, since this object may be gone afterwards.
    pressed_ = -2;
    // A click counts only when released on the part where it was pressed: pressing "Save" and
    // letting go over "Cancel" does nothing.
    if (event->button() != Qt::LeftButton || hitIndex(event->position()) != pressed)
        return;
    if (pressed == -1) {
        if (onDim_)
            onDim_();
    } else if (pressed >= 0 && pressed < buttons_.size() && buttons_[pressed].action) {
        const auto action = buttons_[pressed].action; // the caller may delete this pop-up in it
        action();
    }
}

// The buttons stand from left to right in the order listed, and a click on the dimming layer does
// the same as "Cancel". False is written before the callback runs, so a callback that raises the
// flag again is not overruled. Empty callbacks are skipped.
UnsavedChangesPopup::UnsavedChangesPopup(QWidget* parent, std::function<void(bool)> setPresented,
                                         const QString& message, std::function<void()> onSaveAndMove,
                                         std::function<void()> onDiscardAndMove, std::function<void()> onCancel)
    : ModalPopup(parent, "Unsaved Changes", message,
                 {
                     {"Cancel", Qt::white, withOpacity(Qt::white, 0.15),
                      [setPresented, onCancel] {
                          setPresented(false);
                          if (onCancel)
                              onCancel();
                      }},
                     {"Discard", PopupPalette::accentRed(), withOpacity(PopupPalette::accentRed(), 0.15),
                      [setPresented, onDiscardAndMove] {
                          setPresented(false);
                          if (onDiscardAndMove)
                              onDiscardAndMove();
                      }},
                     {"Save", Qt::white, PopupPalette::accentRed(),
                      [setPresented, onSaveAndMove] {
                          setPresented(false);
                          if (onSaveAndMove)
                              onSaveAndMove();
                      }},
                 },
                 [setPresented, onCancel] {
                     setPresented(false);
                     if (onCancel)
                         onCancel();
                 })
{
}

PopupCardLayout UnsavedChangesPopup::computeLayout() const
{
    const QRectF area = rect();
    // The 3 must match the number of buttons given to the constructor. In an area 800 wide the
    // card's left edge is at 400 - 190 = 210.
    return PopupCardLayout::compute(area, cardWidth, message_, 3, [area](QSizeF card) {
        return QPointF(area.center().x() - card.width() / 2, area.center().y() - card.height() / 2);
    });
}

ClearConfirmPopup::ClearConfirmPopup(QWidget* parent, std::function<void(bool)> setPresented,
                                     std::function<void()> onClear, double footerHeight)
    : ModalPopup(parent, "Are you sure you want to clear?", "This PAD's assignment will be\ncompletely deleted.",
                 {
                     {"Cancel", Qt::white, withOpacity(Qt::white, 0.15), [setPresented] { setPresented(false); }},
                     {"Clear", PopupPalette::accentRed(), withOpacity(PopupPalette::accentRed(), 0.15),
                      [onClear] {
                          // "Clear" runs onClear alone and writes nothing through setPresented.
                          if (onClear)
                              onClear();
                      }},
                 },
                 [setPresented] { setPresented(false); })
    , footerHeight_(footerHeight)
{
}

PopupCardLayout ClearConfirmPopup::computeLayout() const
{
    // As a QRectF its bottom is the full height, where QRect::bottom() would give one less.
    const QRectF area = rect();
    const double footer = footerHeight_;
    return PopupCardLayout::compute(area, std::max(0.0, area.width() - 32), message_, 2, [area, footer](QSizeF card) {
        // Set above the footer rather than centred: in an area of 400 x 600 with a footer of 50,
        // the card is 368 wide, starts at 16 and ends at 600 - 52 = 548.
        return QPointF(area.left() + 16, area.bottom() - (footer + 2) - card.height());
    });
}

// "Cancel" and the dimming layer only write false, so the caller gets no separate word of a
// refusal.
ConfirmPopup::ConfirmPopup(QWidget* parent, std::function<void(bool)> setPresented, const QString& title,
                           const QString& message, const QString& confirmText, bool destructive,
                           std::function<void()> onConfirm)
    : ModalPopup(parent, title, message,
                 {
                     {"Cancel", Qt::white, withOpacity(Qt::white, 0.15), [setPresented] { setPresented(false); }},
                     {confirmText, destructive ? PopupPalette::accentRed() : QColor(Qt::white),
                      destructive ? withOpacity(PopupPalette::accentRed(), 0.15) : PopupPalette::accentRed(),
                      [setPresented, onConfirm] {
                          setPresented(false);
                          if (onConfirm)
                              onConfirm();
                      }},
                 },
                 [setPresented] { setPresented(false); })
{
}

PopupCardLayout ConfirmPopup::computeLayout() const { return centredCard(rect(), cardWidth, message_, 2); }

NoticePopup::NoticePopup(QWidget* parent, std::function<void(bool)> setPresented, const QString& title,
                         const QString& message)
    : ModalPopup(parent, title, message,
                 {{"OK", Qt::white, PopupPalette::accentRed(), [setPresented] { setPresented(false); }}},
                 [setPresented] { setPresented(false); })
{
}

PopupCardLayout NoticePopup::computeLayout() const { return centredCard(rect(), cardWidth, message_, 1); }

NoticePopup* showPaneNotice(QWidget* over, const PaneOpening& opening)
{
    if (!over || !opening.hasNotice())
        return nullptr;
    // The callback has to exist before the pop-up it closes, so it captures this shared cell,
    // filled in after construction. The QPointer turns null once the pop-up is deleted, by its
    // parent for instance, and the callback then does nothing.
    auto self = std::make_shared<QPointer<NoticePopup>>();
    auto* popup = new NoticePopup(
        over,
        [self](bool presented) {
            if (!presented && *self) {
                (*self)->hide();
                (*self)->deleteLater();
            }
        },
        opening.noticeTitle, opening.notice);
    *self = popup;
    // A child added to a parent already on screen stays hidden until shown explicitly.
    popup->show();
    popup->raise();
    return popup;
}

} // namespace kestrune
