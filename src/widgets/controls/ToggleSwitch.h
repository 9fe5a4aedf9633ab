#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>

namespace kestrune::controls {

// An on/off switch with an optional caption before it; the switch sits at
// the trailing edge of whatever width it is given, and only the switch
// takes clicks. It never turns itself: a click asks for the other state
// through toggleRequested and the switch goes on showing what its owner
// sets with setOn, so an owner that refuses the change keeps the old face.
// Disabled, the caption turns grey, the face keeps its colours and clicks
// do nothing.
//
// Faces: Solid is the settings tab's: " ON " or "OFF" in 11-point bold
// monospaced white, 4 points above and below and 10 either side, filled with
// the accent (on) or white at 12 % (off), outlined in the accent or white at
// 30 %, corner radius 4. Capsule is a sliding knob in a track of the same
// colours (the TRACKPAD editor's "Natural Scrolling").
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class Face { Solid, Capsule };

    explicit ToggleSwitch(const QString& title = {}, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    void setFace(Face face);
    Face face() const { return face_; }
    void setAccentColor(const QColor& color);
    QColor accentColor() const { return accent_; }
    // Defaults: 12-point medium system text in white.
    void setCaptionFont(const QFont& font);
    void setCaptionColor(const QColor& color);

    // Where the switch face is drawn; its size grows by one character when
    // the solid face turns on.
    QRectF switchRect() const;
    QSizeF faceSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggleRequested(bool on);

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool on_ = false;
    Face face_ = Face::Solid;
    QColor accent_;
    QFont captionFont_;
    QColor captionColor_ = Qt::white;
};

} // namespace kestrune::controls
