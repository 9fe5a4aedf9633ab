/*
 * Wraps a transparent QPlainTextEdit in a painted box and lays a scroll indicator over it. The
 * editor holds the text, the cursor and the scroll position; its own scroll bars are hidden, but
 * the vertical one is still read for the indicator's size and place. Each change of that bar's
 * range or value repaints the overlay, which asks indicatorRect() for the current shape. The outer
 * widget paints the box and passes focus to the editor.
 */
#include "widgets/controls/TextArea.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/controls/ControlDrawing.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/ScrollArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace kestrune::controls {

using namespace paint;

namespace {

// Paints the indicator over the editor and lets the pointer through.
class AreaIndicator : public QWidget {
public:
    explicit AreaIndicator(TextArea* area)
        : QWidget(area)
        , area_(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The rectangle is in the area's coordinates. It can be used unchanged because
        // resizeEvent() gives this overlay the area's whole rectangle.
        const QRectF bar = area_->indicatorRect();
        if (bar.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsule(bar), area_->areaStyle().indicatorColor);
    }

private:
    TextArea* area_;
};

} // namespace

TextArea::TextArea(const Style& style, QWidget* parent)
    : QWidget(parent)
    , style_(style)
    , edit_(new QPlainTextEdit(this))
    , indicator_(new AreaIndicator(this))
{
    // A style may leave the indicator color unset; the overlay reads it back through areaStyle(),
    // so the default is stored there.
    if (!style_.indicatorColor.isValid())
        style_.indicatorColor = withOpacity(Qt::white, 0.3);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setTabChangesFocus(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->viewport()->setAutoFillBackground(false);
    // Without this the document would add its own margin to the style's padding.
    edit_->document()->setDocumentMargin(0);
    edit_->setFont(style_.font);
    QPalette pal = edit_->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The editor paints its own text, so the opacity set in paintEvent() does not reach it;
        // the disabled color group carries the dimming instead.
        const double dim = g == QPalette::Disabled ? ControlPalette::disabledOpacity : 1.0;
        pal.setColor(g, QPalette::Base, Qt::transparent);
        pal.setColor(g, QPalette::Window, Qt::transparent);
        pal.setColor(g, QPalette::Text, withOpacity(style_.textColor, dim));
        pal.setColor(g, QPalette::Highlight, withOpacity(ControlPalette::accentRed(), 0.55));
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    edit_->setPalette(pal);
    setFocusProxy(edit_);
    setCursor(Qt::IBeamCursor);
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(text()); });
    QScrollBar* bar = edit_->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &TextArea::refreshIndicator);
    connect(bar, &QScrollBar::valueChanged, this, &TextArea::refreshIndicator);
}

QString TextArea::text() const { return edit_->toPlainText(); }

void TextArea::setText(const QString& text)
{
    // Setting equal text again would emit textChanged and lose the user's cursor and undo history.
    if (text == this->text())
        return;
    edit_->setPlainText(text);
    edit_->moveCursor(QTextCursor::End);
}

QRectF TextArea::indicatorRect() const
{
    // The bar counts lines; its share of them is the visible share.
    const QScrollBar* bar = edit_->verticalScrollBar();
    // At least 1, since the next step divides by it.
    const double page = std::max(1, bar->pageStep());
    const QRectF view = QRectF(edit_->geometry());
    const double scale = view.height() / page;
    // The content is the scroll range plus one page. With a view 100 high, a page of 5 lines and a
    // maximum of 15, a line is 20 high, the content 400, and value 3 lies 60 down.
    return scrollIndicatorRect(view, (bar->maximum() + page) * scale, bar->value() * scale);
}

void TextArea::refreshIndicator() { indicator_->update(); }

void TextArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(ControlPalette::disabledOpacity);
    drawFieldBox(p, QRectF(rect()), style_.fill, style_.border, style_.borderWidth, style_.cornerRadius);
}

void TextArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    edit_->setGeometry(QRectF(rect()).marginsRemoved(style_.padding).toAlignedRect());
    indicator_->setGeometry(rect());
    // The overlay covers the editor too, so it has to stay on top of it to be seen.
    indicator_->raise();
}

void TextArea::mousePressEvent(QMouseEvent* event)
{
    // A click on the padding puts the cursor in the text.
    if (event->button() == Qt::LeftButton)
        edit_->setFocus(Qt::MouseFocusReason);
    event->accept();
}

} // namespace kestrune::controls
