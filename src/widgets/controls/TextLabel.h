#pragma once
#include <QColor>
#include <QFont>
#include <QWidget>

namespace kestrune::controls {

// A painted text: a label that stands whole where it can (it shrinks to the
// kit's floor, then wraps where its height holds two lines, and only then
// elides), or, wrapped, as many lines as its width needs (its height
// follows the width). It takes no clicks.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setAlignment(Qt::Alignment alignment);
    // Word-wrapped onto as many lines as needed, lineSpacing points apart.
    void setWrapped(bool wrapped, double lineSpacing = 0);

    bool hasHeightForWidth() const override { return wrapped_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrapped_ = false;
    double lineSpacing_ = 0;
};

} // namespace kestrune::controls
