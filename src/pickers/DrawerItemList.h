#pragma once
#include <QRectF>
#include <QWidget>
#include <functional>

class QPainter;

namespace kestrune {

// A column of equal rows that its owner draws, spacing apart, as tall as
// its rows for a scroll area to scroll. Only the rows in view are drawn, so
// a list of hundreds repaints as fast as a screenful. A press and release
// on the same row reports it. Rows are known by position, so two rows that
// show the same thing stay two rows.
class DrawerItemList : public QWidget {
    Q_OBJECT
public:
    using RowPainter = std::function<void(QPainter& p, int row, const QRectF& rect)>;

    DrawerItemList(double rowHeight, double spacing, RowPainter paint, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return count_; }
    double rowHeight() const { return rowHeight_; }
    QRectF rowRect(int row) const;
    // The row under a point, or -1.
    int rowAt(QPointF pos) const;
    double contentHeight() const;

signals:
    void activated(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double rowHeight_;
    double spacing_;
    RowPainter paint_;
    int count_ = 0;
    int pressed_ = -1;
};

} // namespace kestrune
