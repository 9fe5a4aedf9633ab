/*
 * Arranges a settings bar, two columns and a footer inside the frame's content rectangle.
 * layOutContent places them from top to bottom and records the divider and column rectangles,
 * which paintEvent then fills. New footer buttons, a new option view and a layout request from
 * that view all lead back to layOutContent, so geometry set elsewhere would be overwritten at the
 * next pass.
 */
#include "pickers/CatalogueDrawerView.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {
constexpr double footerInsetX = 10;
constexpr double footerInsetY = 8;
constexpr double footerSpacing = 12;
} // namespace

CatalogueDrawerView::CatalogueDrawerView(DrawerKind kind, QWidget* layer, const Frame& frame, bool indicators,
                                         bool dividerAfterBar)
    : DrawerFrameView(kind, layer, frame.trigger, frame.accent)
    , frame_(frame)
    , dividerAfterBar_(dividerAfterBar)
{
    bar_ = new DrawerSettingsBar(this);
    categories_ = new DrawerRowList(DrawerRowStyle::categories(), frame.accent);
    options_ = new DrawerRowList(DrawerRowStyle::options(), frame.accent);
    categoryArea_ = categories_->wrapInScrollArea(this, indicators);
    optionArea_ = options_->wrapInScrollArea(this, indicators);
    contentArea_ = new controls::ScrollArea(this);
    contentArea_->setIndicatorVisible(indicators);
    // Its height is the view's, for the column's width; layOutContent sets it.
    contentArea_->setWidgetResizable(false);
    // Once set, the option view is a child of the viewport, and Qt posts a child's layout request
    // to its parent, so this is where the filter hears it.
    contentArea_->viewport()->installEventFilter(this);
    contentArea_->hide();
}

controls::FlatButton* CatalogueDrawerView::makeFooterButton(const QString& text, const QColor& accent, QWidget* parent)
{
    controls::FlatButton::Style style = controls::FlatButton::Style::filled(withOpacity(accent, 0.8));
    style.border = Qt::transparent;
    style.font = paint::font(FontDesign::Default, 12, FontWeight::Bold);
    style.padding = {16, 8, 16, 8};
    style.cornerRadius = 6;
    return new controls::FlatButton(text, style, parent);
}

void CatalogueDrawerView::setFooterButtons(const QList<controls::FlatButton*>& buttons)
{
    // Buttons left out of the new list are hidden, not deleted, so a caller can bring them back
    // later.
    for (controls::FlatButton* b : footer_)
        if (!buttons.contains(b))
            b->hide();
    footer_ = buttons;
    for (controls::FlatButton* b : footer_) {
        // Changing the parent hides a widget, so show has to follow it.
        b->setParent(this);
        b->show();
    }
    layOutContent();
}

void CatalogueDrawerView::setOptionContent(QWidget* content)
{
    if (optionContent_ == content)
        return;
    if (optionContent_) {
        // takeWidget hands ownership back, which leaves the deletion to this method. It is
        // deferred so that a swap begun by one of the view's own signals does not destroy the view
        // in mid-call.
        contentArea_->takeWidget();
        optionContent_->deleteLater();
    }
    optionContent_ = content;
    if (content) {
        // The area keeps the rows; the view lies in the column instead.
        contentArea_->setWidget(content);
        content->show();
    }
    optionArea_->setVisible(!content);
    contentArea_->setVisible(content);
    layOutContent();
}

bool CatalogueDrawerView::eventFilter(QObject* watched, QEvent* event)
{
    // The view asks for another height (the macro prompt comes or goes).
    if (watched == contentArea_->viewport() && event->type() == QEvent::LayoutRequest)
        layOutContent();
    return DrawerFrameView::eventFilter(watched, event);
}

void CatalogueDrawerView::closeDrawer()
{
    if (frame_.close)
        frame_.close();
}

void CatalogueDrawerView::layOutContent()
{
    const QRectF content = contentRect();
    double top = content.top();
    // The list is rebuilt on each pass; without this the old lines would be painted along with the
    // new ones.
    dividers_.clear();

    const bool withBar = !bar_->items().empty();
    bar_->setVisible(withBar);
    if (withBar) {
        const double h = bar_->preferredHeight(content.width());
        bar_->setGeometry(QRectF(content.left(), top, content.width(), h).toRect());
        top += h;
        if (dividerAfterBar_) {
            dividers_ << QRectF(content.left(), top, content.width(), 1);
            top += 1;
        }
    }

    double buttonHeight = 0;
    for (controls::FlatButton* b : footer_)
        buttonHeight = std::max(buttonHeight, double(b->sizeHint().height()));
    const double footerHeight = buttonHeight + 2 * footerInsetY;
    // One pixel is kept for the divider above the footer: buttons 30 high give a footer of 46, and
    // the columns end 47 above the bottom. The maximum keeps their height from going negative in a
    // very low drawer.
    const double mainBottom = std::max(top, content.bottom() - footerHeight - 1);

    // Rounding puts the divider on a whole pixel: of a width of 301 the categories get 120, the
    // divider 1 and the options 180.
    const double categoryWidth = std::round(content.width() * 0.4);
    categoryColumn_ = QRectF(content.left(), top, categoryWidth, mainBottom - top);
    dividers_ << QRectF(categoryColumn_.right(), top, 1, mainBottom - top);
    optionColumn_ = QRectF(categoryColumn_.right() + 1, top, content.right() - categoryColumn_.right() - 1,
                           mainBottom - top);
    categoryArea_->setGeometry(categoryColumn_.toRect());
    optionArea_->setGeometry(optionColumn_.toRect());
    if (optionContent_) {
        const double in = DrawerRowList::inset;
        const QRect box = optionColumn_.adjusted(in, in, -in, -in).toRect();
        contentArea_->setGeometry(box);
        const int w = std::max(0, box.width());
        // A view without height-for-width answers -1, and the maximum below then gives it the
        // height of the box.
        const int needed = optionContent_->heightForWidth(w);
        const QSize size(w, std::max(box.height(), needed));
        if (optionContent_->size() != size)
            optionContent_->resize(size);
    }
    dividers_ << QRectF(content.left(), mainBottom, content.width(), 1);

    // Placed from the trailing end backwards: with the right edge at 300 and widths of 70 and 60,
    // the last button starts at 230 and the one before it at 148, which ends 12 short of it.
    double x = content.right() - footerInsetX;
    for (qsizetype i = footer_.size() - 1; i >= 0; --i) {
        controls::FlatButton* b = footer_[i];
        const QSize hint = b->sizeHint();
        x -= hint.width();
        b->setGeometry(QRectF(x, mainBottom + 1 + footerInsetY, hint.width(), buttonHeight).toRect());
        x -= footerSpacing;
    }
    update();
}

void CatalogueDrawerView::paintEvent(QPaintEvent* event)
{
    // The frame is painted first, since the tint and the lines are translucent and go over it.
    DrawerFrameView::paintEvent(event);
    QPainter p(this);
    p.fillRect(categoryColumn_, rgb(0, 0, 0, 0.2));
    for (const QRectF& d : dividers_)
        p.fillRect(d, withOpacity(Qt::white, 0.1));
}

} // namespace kestrune
