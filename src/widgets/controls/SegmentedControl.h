#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace kestrune::controls {

// A row of equal segments of which one (or none) is marked. By default it
// has the look of the assign panel's mode tabs: the row on white at 10 %
// with the panel's grey outline, corner radius 6, 2 points of padding and 2
// between segments; a marked segment in the accent with white text, the
// others on white at 6 % with grey text; 11-point bold monospaced labels.
// Like the other controls it does not mark a segment itself: a press on a
// segment other than the marked one is reported through activated, and the
// owner marks it with setCurrentIndex.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor rowFill;
        QColor rowBorder;
        double rowRadius = 6;
        double padding = 2;
        double spacing = 2;
        QColor segmentFill;
        QColor selectedFill;
        QColor textColor;
        QColor selectedTextColor = Qt::white;
        double segmentRadius = 4;
        double verticalPadding = 9;
        QFont font;

        static Style modeTabs();
    };

    explicit SegmentedControl(QWidget* parent = nullptr);
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    void setSegments(const QStringList& titles);
    QStringList segments() const { return titles_; }
    int count() const { return int(titles_.size()); }
    // -1 (or any index out of range) marks none.
    void setCurrentIndex(int index);
    int currentIndex() const { return current_; }
    void setSegmentStyle(const Style& style);
    const Style& segmentStyle() const { return style_; }

    QRectF segmentRect(int index) const;
    // The segment under a point, or -1.
    int segmentAt(QPointF pos) const;
    // The segments of a row in bounds: n equal parts inside the padding.
    static QList<QRectF> segmentRects(const QRectF& bounds, int n, double padding, double spacing);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList titles_;
    int current_ = -1;
    int pressed_ = -1;
    Style style_;
};

} // namespace kestrune::controls
