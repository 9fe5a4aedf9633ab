#pragma once
#include "panel/ColorPickerModel.h"
#include "panel/PanelParts.h"

#include "paint/NeonOutline.h"

#include <QTimer>
#include <QWidget>

namespace kestrune {

namespace controls {
class BarSlider;
class FlatButton;
class ScrollArea;
} // namespace controls

// The ten fixed and six user swatches of the colour card, in two rows; the
// highlighted one carries the neon outline.
class ColorSwatchRows : public QWidget {
    Q_OBJECT
public:
    static constexpr double swatchHeight = 36;
    static constexpr double spacing = 8;
    static constexpr double inset = 6; // room for the outline's glow
    explicit ColorSwatchRows(ColorPickerModel& model, QWidget* parent = nullptr);
    // A swatch's face in this widget: the top row (0 to 9) or a user slot (0 to 5).
    QRectF swatchRect(ColorPickerModel::PresetType row, int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintFaces(QPainter& p) const;
    ColorPickerModel& model_;
    paint::MonotonicClock clock_;
    paint::NeonBlink blink_;
    QTimer blinkTimer_;
};

// The hue and saturation disc at the model's brightness, with its knob; a
// press and every move of a drag pick from it, also beyond its rim.
class ColorWheel : public QWidget {
    Q_OBJECT
public:
    explicit ColorWheel(ColorPickerModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ColorPickerModel& model_;
};

// `CustomColorPickerModal`: the colour card in the panel's overlay layer,
// under or above the colour row that opened it. The widget covers the card
// only, so a click beside it reaches the dimming mask. Its user presets are
// read when it is made and stored when it goes.
class CustomColorPickerModal : public QWidget {
    Q_OBJECT
public:
    CustomColorPickerModal(ButtonAssignPanelModel& panel, QWidget* layer);
    ~CustomColorPickerModal() override;

    ColorPickerModel& model() { return model_; }
    const PickerPlacement& placement() const { return placement_; }
    ColorSwatchRows* swatches() const { return swatches_; }
    ColorWheel* wheel() const { return wheel_; }
    controls::BarSlider* brightnessBar() const { return brightness_; }
    controls::BarSlider* opacityBar() const { return opacity_; }
    controls::FlatButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void showModel();

    ButtonAssignPanelModel& panel_;
    ColorPickerModel model_;
    PickerPlacement placement_ {};
    controls::ScrollArea* scroll_;
    ColorSwatchRows* swatches_;
    ColorWheel* wheel_;
    controls::BarSlider* brightness_;
    controls::BarSlider* opacity_;
    controls::FlatButton* close_;
    std::optional<QString> shownInitial_;
    ColorEditMode shownMode_;
};

QWidget* makeCustomColorPicker(PanelPartContext& context, QWidget* layer);

} // namespace kestrune
