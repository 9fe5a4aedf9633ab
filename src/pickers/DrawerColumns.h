#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace kestrune {

namespace controls {
class ScrollArea;
}

// One row of a drawer's category or option column.
struct DrawerRow {
    QString icon; // a system symbol; none on option rows
    QString text; // may hold a line feed
    double fillOpacity = 0.2; // of the accent behind the row
};

// The look of a column's rows.
struct DrawerRowStyle {
    QFont font;
    double cornerRadius = 4;
    double horizontalInset = 10;
    // Above and below a one-line and a two-line text.
    double oneLineInset = 8;
    double twoLineInset = 8;
    bool withIcon = false;
    int maxLines = 2;
    double minimumScale = 1.0;
    double lineSpacing = 0;

    // The category rows: a symbol box of 16, 8 apart from the name, which
    // shrinks to 80 % before it is cut; 6 above and below a one-line name,
    // none around two lines; corners of 6.
    static DrawerRowStyle categories();
    // The option rows: the name alone, 8 above and below, corners of 4.
    static DrawerRowStyle options();
};

// A column of rows, 4 apart and 6 in from every side, drawn on the accent
// at each row's opacity. A click on a row reports it; the owner sets the
// rows again. Its height is its rows' height, for a scroll area to scroll.
class DrawerRowList : public QWidget {
    Q_OBJECT
public:
    static constexpr double inset = 6;
    static constexpr double spacing = 4;

    DrawerRowList(const DrawerRowStyle& style, const QColor& accent, QWidget* parent = nullptr);

    void setRows(const QList<DrawerRow>& rows);
    const QList<DrawerRow>& rows() const { return rows_; }
    // The rows' frames for a width, and the height they take.
    std::vector<QRectF> rowRects(double width) const;
    double contentHeight() const;
    int rowAt(QPointF pos) const;

    // Wraps the list in a scroll area of the dark panels.
    controls::ScrollArea* wrapInScrollArea(QWidget* parent, bool indicator);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void activated(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double rowHeight(const DrawerRow& row) const;
    void refreshHeight();

    DrawerRowStyle style_;
    QColor accent_;
    QList<DrawerRow> rows_;
    int pressed_ = -1;
};

// One item of a drawer's settings bar.
struct DrawerBarItem {
    enum class Kind { Caption, Control };
    Kind kind = Kind::Caption;
    QString caption;          // a caption's text
    QWidget* control = nullptr; // a control, at its preferred width
    double width = 0;         // a control's preferred width
    double spacingBefore = 8; // from the item before it
    double opacity = 1;       // a caption's
};

// Widths for the bar's items in the room there is: as preferred while they
// fit; then the captions shrink to 80 %, then they share what is left and
// elide; only when no room is left for them the controls narrow, in
// proportion, so none is cut off at the drawer's edge.
std::vector<double> drawerBarWidths(const std::vector<DrawerBarItem>& items, const QFont& captionFont, double room);

// The rows a bar's items flow into at a width: each caption keeps the
// controls after it on its row, and a group that does not fit beside the
// ones before it starts a new row (the first item of a row has no spacing
// before it). Each row lists the indices of its items.
std::vector<std::vector<size_t>> drawerBarRows(const std::vector<DrawerBarItem>& items, const QFont& captionFont,
                                               double room);

// A drawer's settings bar: captions and controls in left-aligned rows,
// 10 in from the sides and 6 above, below and between rows; a narrow drawer
// puts the groups that do not fit on the next row rather than cut them.
class DrawerSettingsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double horizontalInset = 10;
    static constexpr double verticalInset = 6;

    explicit DrawerSettingsBar(QWidget* parent = nullptr);
    // Captions in the bold 15-point font, or a font of the bar's own.
    void setCaptionFont(const QFont& font);
    void setItems(std::vector<DrawerBarItem> items);
    const std::vector<DrawerBarItem>& items() const { return items_; }
    // The item frames of the last layout.
    const std::vector<QRectF>& itemRects() const { return rects_; }
    // Its height at a width, all its rows included.
    double preferredHeight(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    double rowHeight(const std::vector<size_t>& row) const;

    QFont captionFont_;
    std::vector<DrawerBarItem> items_;
    std::vector<QRectF> rects_;
};

} // namespace kestrune
