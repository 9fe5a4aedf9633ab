#pragma once
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace kestrune {

// `sectionHeader`: a divider on the accent at 80 %, then the title in the
// accent, 11-point bold monospaced, 4 points below the divider; with the
// padding its caller puts above and below it.
class PanelSectionHeader : public QWidget {
    Q_OBJECT
public:
    PanelSectionHeader(const QString& title, double topPadding, double bottomPadding, QWidget* parent = nullptr);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    // The divider's line and the title's box, in this widget.
    QRectF dividerRect() const;
    QRectF titleRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    double top_;
    double bottom_;
};

// What a slot shows until its section is built: its name in a faint frame.
class PanelSlotPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PanelSlotPlaceholder(const QString& name, QWidget* parent = nullptr);
    QString name() const { return name_; }
    QSize sizeHint() const override { return {200, 36}; }
    QSize minimumSizeHint() const override { return {40, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

// The FUNCTION content of a mode: a column with that spacing around the
// mode's editor; TRACKPAD's is a card (white at 5 %, the panel's outline,
// corner radius 6) with 16 points of padding.
class PanelModeContent : public QWidget {
    Q_OBJECT
public:
    PanelModeContent(QWidget* content, double spacing, bool card, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    bool isCard() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    bool card_;
};

} // namespace kestrune
