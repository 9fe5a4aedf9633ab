#pragma once
#include "paint/Fonts.h"
#include "paint/TextLayout.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMarginsF>

namespace kestrune::controls {

// A button drawn without platform chrome, in one of three kinds: filled (a
// fill, with an outline where the style has one), outlined (only the
// outline, in the foreground colour) or text (only the label). The label is
// an optional symbol, the text and an optional trailing symbol; the trailing
// one sits at the far end (a picker button's chevron), the rest is aligned as
// the style says. The text is fitted as every control's label is (see
// paint::fitLabel). Hovered it lightens, pressed it darkens; disabled it is
// drawn at 30 % and takes no clicks.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Filled, Outlined, Text };
    enum class State { Normal, Hovered, Pressed, Disabled };

    struct Style {
        Kind kind = Kind::Filled;
        QColor fill;
        QColor foreground = Qt::white;
        QColor border = Qt::transparent;
        double borderWidth = 1;
        double cornerRadius = 6;
        QFont font;
        QMarginsF padding {8, 8, 8, 8};
        double spacing = 4;  // between symbol and text
        Qt::Alignment alignment = Qt::AlignCenter;
        paint::FontWeight symbolWeight = paint::FontWeight::Regular;
        // The trailing symbol follows the text in the aligned label ("PAD 3 ⌄")
        // instead of sitting at the far end.
        bool trailingFollowsText = false;
        QColor symbolColor;  // the leading symbol's, when it differs from the foreground
        // The label shrinks to this, then wraps onto up to maxLines lines
        // where the button has the height, and only then is cut.
        double minimumScale = paint::labelMinimumScale;
        int maxLines = 2;

        // A fill with the panel's 1-point grey outline (Cancel, Apply, Close, ...).
        static Style filled(const QColor& fill, const QColor& foreground = Qt::white);
        // A 1-point outline and label in one colour, nothing filled.
        static Style outlined(const QColor& color);
        // Only the label (a link such as "Open Mac Settings").
        static Style text(const QColor& color);
    };

    explicit FlatButton(const QString& text = {}, QWidget* parent = nullptr);
    FlatButton(const QString& text, const Style& style, QWidget* parent = nullptr);

    void setButtonStyle(const Style& style);
    const Style& buttonStyle() const { return style_; }
    // System symbol names (drawn at the text's line height); an empty name
    // shows none. Room is kept for a name the kit cannot draw yet.
    void setSymbol(const QString& name);
    QString symbol() const { return symbol_; }
    void setTrailingSymbol(const QString& name);
    QString trailingSymbol() const { return trailingSymbol_; }

    State visualState() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Tall enough for the label to stand whole at width, wrapped if need be;
    // layouts ask when the size policy says the height follows the width.
    bool hasHeightForWidth() const override { return sizePolicy().hasHeightForWidth(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The label's parts for a width: the room its text has.
    struct LabelGeometry {
        QRectF labelArea;
        double textRoom = 0;
    };
    LabelGeometry labelGeometry(const QRectF& inner) const;
    paint::TextStyle textStyle(const QColor& color) const;

    Style style_;
    QString symbol_;
    QString trailingSymbol_;
    bool hovered_ = false;
};

} // namespace kestrune::controls
