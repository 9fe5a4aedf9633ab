/*
 * Lays out, paints and hit-tests equally tall rows by arithmetic on their pitch, the row height
 * plus the spacing. setCount fixes the widget's height; paintEvent hands the owner's painter the
 * rows that meet the dirty area; a press stores its row for the release to compare.
 */
#include "pickers/DrawerItemList.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrune {

DrawerItemList::DrawerItemList(double rowHeight, double spacing, RowPainter paint, QWidget* parent)
    : QWidget(parent)
    , rowHeight_(rowHeight)
    , spacing_(spacing)
    , paint_(std::move(paint))
{
    setFixedHeight(0);
}

void DrawerItemList::setCount(int count)
{
    count_ = std::max(0, count);
    // A press begun on the old rows must not activate the row that now has its number.
    pressed_ = -1;
    setFixedHeight(int(std::ceil(contentHeight())));
    update();
}

QRectF DrawerItemList::rowRect(int row) const { return {0, row * (rowHeight_ + spacing_), double(width()), rowHeight_}; }

double DrawerItemList::contentHeight() const
{
    return count_ == 0 ? 0 : count_ * rowHeight_ + (count_ - 1) * spacing_;
}

int DrawerItemList::rowAt(QPointF pos) const
{
    if (pos.x() < 0 || pos.x() >= width() || pos.y() < 0)
        return -1;
    const int row = int(pos.y() / (rowHeight_ + spacing_));
    // The division also assigns the gap to the row above it, so contains() sorts it out: with rows
    // of 30 and a spacing of 4, y = 32 gives row 0, which ends at 30, hence -1.
    return row < count_ && rowRect(row).contains(pos) ? row : -1;
}

void DrawerItemList::paintEvent(QPaintEvent* event)
{
    if (count_ == 0 || !paint_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    const double pitch = rowHeight_ + spacing_;
    const int first = std::clamp(int(dirty.top() / pitch), 0, count_ - 1);
    const int last = std::clamp(int(dirty.bottom() / pitch), 0, count_ - 1);
    for (int row = first; row <= last; ++row) {
        p.save();
        paint_(p, row, rowRect(row));
        p.restore();
    }
}

void DrawerItemList::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
    event->accept();
}

void DrawerItemList::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
    const bool hit = row >= 0 && row == pressed_;
    pressed_ = -1;
    event->accept();
    if (hit)
        emit activated(row);
}

} // namespace kestrune
