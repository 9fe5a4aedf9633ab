#pragma once
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QWidget>

class QPlainTextEdit;

namespace kestrune::controls {

// A multi-line plain-text field drawn on the dark panels: a rounded fill
// and outline around a frameless editor, with the thin overlay scroll
// indicator of the scroll areas instead of a scroll bar.
class TextArea : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor border = Qt::transparent;
        double borderWidth = 0;
        double cornerRadius = 4;
        QMarginsF padding {4, 4, 4, 4};
        QFont font;
        QColor textColor = Qt::white;
        QColor indicatorColor;
    };

    explicit TextArea(const Style& style, QWidget* parent = nullptr);

    const Style& areaStyle() const { return style_; }
    QString text() const;
    // Replaces the text, the cursor at its end; textChanged follows.
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return edit_; }
    // The indicator in this widget, empty while everything fits.
    QRectF indicatorRect() const;

    QSize sizeHint() const override { return {200, 120}; }
    QSize minimumSizeHint() const override { return {40, 40}; }

signals:
    // Every change of the text, whatever made it.
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshIndicator();

    Style style_;
    QPlainTextEdit* edit_;
    QWidget* indicator_;
};

} // namespace kestrune::controls
