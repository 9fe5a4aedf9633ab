/*
 * Puts a frameless line edit inside a painted box and keeps the two acting as one control. The
 * inner edit holds the text and receives the keyboard; the outer widget paints box, ring and
 * decorations, and tracks focus by filtering the edit's events. Drags over either one end in the
 * same two answer functions once a drop handler is set. The search variant reserves room at the
 * ends through decorationInsets(), and relayout() must run whenever those insets change, or the
 * edit would cover the symbols.
 */
#include "widgets/controls/TextField.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/ControlDrawing.h"

#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {
// QLineEdit keeps this much room inside its own edges before the text.
constexpr double lineEditMargin = 2;
} // namespace

// The line edit inside the field: asks the field what to do with drags.
class FieldEdit : public QLineEdit {
public:
    FieldEdit(TextField* field)
        : QLineEdit(field)
        , field_(field)
    {
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // With a handler set, the text part must answer as the surrounding padding does; otherwise
        // QLineEdit would insert the dropped text itself.
        if (field_->dropHandler_)
            field_->answerDrag(e);
        else
            QLineEdit::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (field_->dropHandler_)
            field_->answerDrag(e);
        else
            QLineEdit::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        if (field_->dropHandler_)
            field_->answerDrop(e);
        else
            QLineEdit::dropEvent(e);
    }

private:
    TextField* field_;
};

TextField::Style TextField::Style::plain()
{
    ensureFontsLoaded();
    Style s;
    s.fill = withOpacity(Qt::white, 0.08);
    s.padding = {6, 6, 6, 6};
    // Qualified because plain font would name this struct's own member.
    s.font = paint::font(FontDesign::Default, 13);
    s.placeholderColor = ControlPalette::placeholder();
    s.focusRing = withOpacity(ControlPalette::accentRed(), 0.8);
    return s;
}

TextField::Style TextField::Style::search()
{
    ensureFontsLoaded();
    Style s;
    s.fill = rgb(0, 0, 0, 0.4);
    s.border = withOpacity(Qt::white, 0.3);
    s.borderWidth = 1;
    s.padding = {6, 6, 6, 6};
    s.font = paint::font(FontDesign::Monospaced, 11);
    s.placeholderColor = ControlPalette::placeholder();
    s.focusRing = withOpacity(ControlPalette::accentRed(), 0.8);
    return s;
}

TextField::TextField(QWidget* parent)
    : TextField(Style::plain(), parent)
{
}

TextField::TextField(const Style& style, QWidget* parent)
    : QWidget(parent)
    , style_(style)
    , edit_(new FieldEdit(this))
{
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The focus proxy set below sends the keyboard to the edit, so focus changes are seen there
    // and not in the field's own focus events.
    edit_->installEventFilter(this);
    // Only a click or the owner gives a field the keyboard: a window that
    // opens does not hand it to its first field by itself.
    edit_->setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    connect(edit_, &QLineEdit::textChanged, this, &TextField::textChanged);
    connect(edit_, &QLineEdit::textEdited, this, &TextField::textEdited);
    connect(edit_, &QLineEdit::returnPressed, this, &TextField::returnPressed);
    applyPalette();
    // Inside this constructor decorationInsets() resolves to TextField's empty version, even for a
    // subclass. A subclass's insets take effect at a later relayout(), such as the one in
    // resizeEvent().
    relayout();
}

// Both steps are needed before the repaint: applyPalette() carries colors, font and alignment into
// the edit, and relayout() moves it to the new padding. updateGeometry() is there because font and
// padding feed sizeHint().
void TextField::setFieldStyle(const Style& style)
{
    style_ = style;
    applyPalette();
    relayout();
    updateGeometry();
    update();
}

void TextField::applyPalette()
{
    QPalette pal = edit_->palette();
    // All three groups are set so the text and selection look the same in a background window. The
    // disabled group is dimmed here because the edit paints its own text, out of reach of the
    // opacity in paintEvent().
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const double dim = g == QPalette::Disabled ? ControlPalette::disabledOpacity : 1.0;
        // Lets the box painted by the field show through the edit.
        pal.setColor(g, QPalette::Base, Qt::transparent);
        pal.setColor(g, QPalette::Window, Qt::transparent);
        pal.setColor(g, QPalette::Text, withOpacity(style_.textColor, dim));
        pal.setColor(g, QPalette::PlaceholderText, withOpacity(style_.placeholderColor, dim));
        pal.setColor(g, QPalette::Highlight, withOpacity(ControlPalette::accentRed(), 0.55));
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    edit_->setPalette(pal);
    edit_->setFont(style_.font);
    edit_->setAlignment(style_.alignment);
}

QString TextField::text() const { return edit_->text(); }
void TextField::setText(const QString& text) { edit_->setText(text); }
QString TextField::placeholderText() const { return edit_->placeholderText(); }
void TextField::setPlaceholderText(const QString& text) { edit_->setPlaceholderText(text); }

void TextField::setFocused(bool focused)
{
    if (focused)
        edit_->setFocus(Qt::OtherFocusReason);
    else
        edit_->clearFocus();
    // Set directly as well, because a focus event may not come at once, for instance while the
    // window is inactive. If one did come, the state already matches and this call does nothing.
    setFocusedState(focused);
}

void TextField::setFocusedState(bool focused)
{
    // Both setFocused() and the event filter report here; this check keeps one change from
    // emitting focusChanged twice.
    if (focused == focused_)
        return;
    // Stored before the signal, so a slot that calls isFocused() gets the new state.
    focused_ = focused;
    update();
    emit focusChanged(focused);
}

void TextField::setDropHandler(DropHandler handler, DropHandler accepts)
{
    dropHandler_ = std::move(handler);
    dropAccepts_ = std::move(accepts);
    // This governs drops on the field around the edit. An empty handler turns them off, while the
    // edit goes back to QLineEdit's own handling.
    setAcceptDrops(bool(dropHandler_));
}

// Answers enter and move events alike, and only asks: dropAccepts_ may look at the data, but the
// handler does not run until the drop. Without dropAccepts_, any URLs or text will do. A source
// that offers no copy is refused.
void TextField::answerDrag(QDragMoveEvent* event) const
{
    const QMimeData* data = event->mimeData();
    // Always a copy: a file manager deletes the source of a move it sees taken.
    if (dropHandler_ && data && (data->hasUrls() || data->hasText()) && (event->possibleActions() & Qt::CopyAction)
        && (!dropAccepts_ || dropAccepts_(*data))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TextField::answerDrop(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // The handler comes last because it acts on the data: it must not run for a drop that the
    // earlier checks refuse. dropAccepts_ is not asked again, so the handler's own result decides.
    if (dropHandler_ && data && (data->hasUrls() || data->hasText()) && (event->possibleActions() & Qt::CopyAction)
        && dropHandler_(*data)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

QRectF TextField::contentRect() const
{
    const QMarginsF d = decorationInsets();
    return QRectF(rect()).adjusted(style_.padding.left() + d.left(), style_.padding.top(),
                                   -(style_.padding.right() + d.right()), -style_.padding.bottom());
}

void TextField::relayout()
{
    // Full height, so a click anywhere above or below the text lands in it;
    // the line edit's own margin is taken out of the padding.
    const QRectF c = contentRect();
    // In a field 200 wide with padding 6 and no decorations, the content runs from 6 to 194 and
    // the edit from 4 to 196, so its text starts at 6. The lower bound of 0 covers a field
    // narrower than its padding and decorations.
    edit_->setGeometry(QRectF(c.left() - lineEditMargin, 0, std::max(0.0, c.width() + 2 * lineEditMargin), height())
                           .toAlignedRect());
}

QSize TextField::sizeHint() const
{
    const double h = std::ceil(lineHeight(style_.font)) + style_.padding.top() + style_.padding.bottom();
    const QMarginsF d = decorationInsets();
    // The 160 includes the padding, and decorations are added on top, so symbols do not take width
    // from the text. For the height, a line of 16 with padding 6 above and below gives 28.
    return QSize(int(std::ceil(160 + d.left() + d.right())), int(std::ceil(h)));
}

QSize TextField::minimumSizeHint() const
{
    const QSize s = sizeHint();
    // Leaves 20 points beside the padding, so 32 with the built-in styles; the height does not
    // shrink.
    return QSize(int(std::ceil(style_.padding.left() + style_.padding.right() + 20)), s.height());
}

void TextField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(ControlPalette::disabledOpacity);
    drawFieldBox(p, QRectF(rect()), style_.fill, style_.border, style_.borderWidth, style_.cornerRadius);
    // The stroke is 1.5 wide and centered on its path, so an inset of 0.75 keeps all of it inside
    // the widget. A ring color with alpha 0 draws none.
    if (focused_ && style_.focusRing.alpha() > 0)
        p.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), style_.cornerRadius),
                     makePen(style_.focusRing, 1.5));
    paintDecorations(p);
}

void TextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TextField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocused(true);
    event->accept();
}

void TextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The box is painted fainter while disabled, so it needs a repaint; the edit's palette already
    // has its disabled colors.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TextField::dragEnterEvent(QDragEnterEvent* event) { answerDrag(event); }
void TextField::dragMoveEvent(QDragMoveEvent* event) { answerDrag(event); }
void TextField::dropEvent(QDropEvent* event) { answerDrop(event); }

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A menu or another window in front does not end the editing.
        const bool passing = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // After a passing loss the state is still true, so the matching return of focus emits
        // nothing.
        if (event->type() == QEvent::FocusIn)
            setFocusedState(true);
        else if (!passing)
            setFocusedState(false);
    }
    // The base filter lets the event through, so the edit still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

SearchField::SearchField(QWidget* parent)
    : TextField(Style::search(), parent)
{
    // Without tracking, moves arrive only while a button is held, and the clear button could not
    // react to hovering.
    setMouseTracking(true);
    // The clear button comes and goes with the text, which changes the right inset and so the
    // width left for the edit.
    connect(this, &TextField::textChanged, this, [this] {
        relayout();
        update();
    });
}

void SearchField::setMagnifierVisible(bool visible)
{
    magnifier_ = visible;
    relayout();
    update();
}

void SearchField::setClearButtonVisible(bool visible)
{
    clearButton_ = visible;
    relayout();
    update();
}

double SearchField::symbolSize() const { return std::round(lineHeight(fieldStyle().font)); }

bool SearchField::clearShown() const { return clearButton_ && !text().isEmpty(); }

QMarginsF SearchField::decorationInsets() const
{
    // The symbol plus a gap of 4. With a symbol of 14 and padding 6, the magnifier spans 6 to 20
    // and the text starts at 24. This also keeps the edit off the symbols, so presses on them
    // reach this widget.
    const double room = symbolSize() + 4;
    return QMarginsF(magnifier_ ? room : 0, 0, clearShown() ? room : 0, 0);
}

QRectF SearchField::magnifierRect() const
{
    if (!magnifier_)
        return {};
    const double s = symbolSize();
    return QRectF(fieldStyle().padding.left(), (height() - s) / 2, s, s);
}

QRectF SearchField::clearButtonRect() const
{
    if (!clearShown())
        return {};
    const double s = symbolSize();
    return QRectF(width() - fieldStyle().padding.right() - s, (height() - s) / 2, s, s);
}

void SearchField::paintDecorations(QPainter& p)
{
    const QColor symbol = fieldStyle().placeholderColor;
    if (magnifier_)
        drawControlSymbol(p, "magnifyingglass", magnifierRect(), symbol);
    if (clearShown())
        drawControlSymbol(p, "xmark.circle.fill", clearButtonRect(),
                          clearHovered_ ? withOpacity(Qt::white, 0.8) : withOpacity(Qt::white, 0.5));
}

void SearchField::mousePressEvent(QMouseEvent* event)
{
    // The clear button's target is a little larger than its symbol.
    if (event->button() == Qt::LeftButton && clearButtonRect().adjusted(-3, -3, 3, 3).contains(event->position())) {
        lineEdit()->clear();
        // QLineEdit::clear() emits textChanged but not textEdited, so the user's change is
        // reported by hand. Listeners to textEdited find the text already empty.
        emit textEdited(QString());
        setFocused(true);
        event->accept();
        return;
    }
    TextField::mousePressEvent(event);
}

void SearchField::mouseMoveEvent(QMouseEvent* event)
{
    const bool hot = clearButtonRect().adjusted(-3, -3, 3, 3).contains(event->position());
    // Cursor and repaint are touched only when the pointer crosses the target's edge, not on every
    // move.
    if (hot != clearHovered_) {
        clearHovered_ = hot;
        setCursor(hot ? Qt::ArrowCursor : Qt::IBeamCursor);
        update();
    }
    TextField::mouseMoveEvent(event);
}

void SearchField::leaveEvent(QEvent* event)
{
    clearHovered_ = false;
    update();
    TextField::leaveEvent(event);
}

} // namespace kestrune::controls
