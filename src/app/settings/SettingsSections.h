#pragma once
#include "paint/InlineMarkdown.h"
#include "widgets/controls/FlatButton.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace kestrune {

class PermissionBadge;

// A wrapped inline-Markdown text that takes its height from the width it is
// given; its links are reported, not opened. An optional symbol stands before
// the first line (the notice rows).
class TextBlock : public QWidget {
    Q_OBJECT
public:
    TextBlock(const QString& markdown, paint::MarkdownStyle style, QWidget* parent = nullptr);

    void setText(const QString& markdown);
    QString markdown() const { return markdown_; }
    const paint::MarkdownText& text() const { return text_; }
    // A symbol before the text, in the text's colour at that size, lowered by topInset.
    void setLeadingSymbol(const QString& name, double size, double gap, double topInset);
    // Extra room above the text.
    void setTopSpace(double points);
    // Where the text's own coordinates begin in the widget.
    QPointF textOrigin() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkActivated(const QString& address);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double textWidthFor(double width) const;
    QString linkAt(QPointF pos) const;

    QString markdown_;
    paint::MarkdownStyle style_;
    mutable paint::MarkdownText text_;
    QString symbol_;
    double symbolSize_ = 0, symbolGap_ = 0, symbolTop_ = 0, topSpace_ = 0;
    QString pressedLink_;
};

// A 1-point divider line over the border grey.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A panel: rows stacked 12 points apart inside 16 points of margin, on a
// fill clipped to continuous corners of radius 8, outlined in the border grey.
class SectionPanel : public QWidget {
    Q_OBJECT
public:
    SectionPanel(const QColor& fill, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return rows_; }
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QVBoxLayout* rows_;
};

// A section's header: its symbol in the accent red, its title in 14-point
// bold white; controls can follow the title, or, where the column is too
// narrow for them beside it, stand under it at the trailing edge.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    QHBoxLayout* trailing() const { return trailing_; }
    QString title() const { return title_; }
    QRectF symbolRect() const;
    // As tall as one row, or as the title and the controls under it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double titleEnd() const;
    int titleHeight() const;
    QSize trailingSize() const;
    bool stacksAt(int width) const;

    QString symbol_;
    QString title_;
    QHBoxLayout* trailing_;
};

// A status row: a 12-point white label and, at the trailing edge, a badge.
class StatusRow : public QWidget {
    Q_OBJECT
public:
    StatusRow(const QString& label, bool isValid, QWidget* parent = nullptr);
    PermissionBadge* badge() const { return badge_; }

private:
    PermissionBadge* badge_;
};

// A header above its panel, 12 points apart.
QWidget* makeSection(SectionHeader* header, SectionPanel* panel, QWidget* parent = nullptr);

// A full-width link button: symbol and text in bold white at that size and
// spacing, 6 points above and below, on white at 12 % (or the given fill),
// corner radius 6.
controls::FlatButton* makeLinkButton(const QString& symbol, const QString& text, double spacing, double size,
                                     std::optional<QColor> fill = std::nullopt, QWidget* parent = nullptr);

// A button of the data tools: symbol and text in bold white at that size
// on the colour at 80 %, with those margins and corner radius.
controls::FlatButton* makeToolButton(const QString& symbol, const QString& text, const QColor& color, double size,
                                     QMarginsF padding, double radius, double spacing, QWidget* parent = nullptr);

} // namespace kestrune
