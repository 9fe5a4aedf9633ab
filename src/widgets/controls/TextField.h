#pragma once
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QWidget>
#include <functional>

class QLineEdit;
class QMimeData;

namespace kestrune::controls {

// A single-line text field drawn on the dark panels: a rounded fill (and an
// outline where the style has one) around a frameless line edit, a focus
// ring while it has the keyboard, and a placeholder while it is empty.
class TextField : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor border = Qt::transparent;
        double borderWidth = 0;
        double cornerRadius = 4;
        QMarginsF padding {6, 6, 6, 6};
        QFont font;
        QColor textColor = Qt::white;
        QColor placeholderColor;
        QColor focusRing;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

        // The assign panel's fields: white at 8 %, corner radius 4, 6
        // points either side, white 13-point system text (28 points high).
        static Style plain();
        // The drawers' search fields: black at 40 % with a 1-point outline
        // of white at 30 %, 6 points all round, 11-point monospaced text.
        static Style search();
    };

    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const Style& style, QWidget* parent = nullptr);

    void setFieldStyle(const Style& style);
    const Style& fieldStyle() const { return style_; }

    QString text() const;
    // Replaces the text; textChanged follows, textEdited does not.
    void setText(const QString& text);
    QString placeholderText() const;
    void setPlaceholderText(const QString& text);

    // Whether the field holds the keyboard focus as its owner sees it: it
    // keeps it while a menu is open or the window is in the background.
    bool isFocused() const { return focused_; }
    // Gives the field the keyboard focus, or takes it away.
    void setFocused(bool focused);

    // While a handler is set, the field offers to take dragged URLs and text
    // (only what accepts answers true for, when it is given) and hands a drop
    // to the handler instead of inserting it; the drop is taken, always as a
    // copy, when the handler returns true. Without one, dropped text is
    // inserted as usual.
    using DropHandler = std::function<bool(const QMimeData& data)>;
    void setDropHandler(DropHandler handler, DropHandler accepts = {});

    QLineEdit* lineEdit() const { return edit_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every change of the text, whatever made it.
    void textChanged(const QString& text);
    // Changes the user made (typing, pasting, the clear button).
    void textEdited(const QString& text);
    // Return or Enter.
    void returnPressed();
    void focusChanged(bool focused);

protected:
    // Room that subclasses keep free at the leading and trailing ends, inside
    // the padding (left and right are read).
    virtual QMarginsF decorationInsets() const { return {}; }
    virtual void paintDecorations(QPainter& p) { Q_UNUSED(p); }
    // The line edit's place; call when decorationInsets() changes.
    void relayout();
    QRectF contentRect() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FieldEdit;
    void answerDrag(QDragMoveEvent* event) const;
    void answerDrop(QDropEvent* event);
    void applyPalette();
    void setFocusedState(bool focused);

    Style style_;
    QLineEdit* edit_ = nullptr;
    DropHandler dropHandler_;
    DropHandler dropAccepts_;
    bool focused_ = false;
};

// A search field: the text field in the drawers' search look with a
// magnifier before the text and a clear button after it while there is text.
// Either can be switched off; the drawers' own search fields show neither.
class SearchField : public TextField {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    void setMagnifierVisible(bool visible);
    bool isMagnifierVisible() const { return magnifier_; }
    void setClearButtonVisible(bool visible);
    bool isClearButtonVisible() const { return clearButton_; }

    // Where the two symbols sit; the clear button's rectangle is empty while
    // it is not shown.
    QRectF magnifierRect() const;
    QRectF clearButtonRect() const;

protected:
    QMarginsF decorationInsets() const override;
    void paintDecorations(QPainter& p) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double symbolSize() const;
    bool clearShown() const;

    bool magnifier_ = true;
    bool clearButton_ = true;
    bool clearHovered_ = false;
};

} // namespace kestrune::controls
