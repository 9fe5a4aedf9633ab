#pragma once
#include "panel/PanelParts.h"

#include <QWidget>
#include <array>

namespace kestrune {

namespace controls {
class BarSlider;
class FlatButton;
class MenuPicker;
class TextLabel;
class ToggleSwitch;
} // namespace controls

// The TRACKPAD editor inside the panel's card: the surface size, the
// pointer acceleration with its readout, natural scrolling, the link to the
// desktop's keyboard settings and the four three-finger swipes. It shows
// the panel's trackpad settings; only the user's edits reach the model,
// which rebuilds the PAD's URL from them.
class TrackpadEditor : public QWidget {
    Q_OBJECT
public:
    enum Swipe { Up, Down, Left, Right };
    TrackpadEditor(PanelPartContext& context, QWidget* parent = nullptr);

    controls::MenuPicker* expandPicker() const { return expand_; }
    controls::BarSlider* accelSlider() const { return accel_; }
    controls::TextLabel* accelReadout() const { return readout_; }
    controls::ToggleSwitch* naturalScrollSwitch() const { return natural_; }
    controls::FlatButton* settingsLink() const { return link_; }
    controls::MenuPicker* swipePicker(Swipe swipe) const { return swipes_[size_t(swipe)]; }

private:
    void showSettings();
    void openKeyboardSettings();

    ButtonAssignPanelModel& model_;
    controls::MenuPicker* expand_;
    controls::BarSlider* accel_;
    controls::TextLabel* readout_;
    controls::ToggleSwitch* natural_;
    controls::FlatButton* link_;
    std::array<controls::MenuPicker*, 4> swipes_ {};
};

QWidget* makeTrackpadSection(PanelPartContext& context, QWidget* parent);

} // namespace kestrune
