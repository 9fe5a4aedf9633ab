#pragma once
#include "pickers/CatalogueDrawerView.h"
#include "pickers/MonitorDrawerModel.h"

namespace kestrune {

namespace controls {
class MenuPicker;
}

// The MONITOR drawer: the interval (and a clock's time zone or a disk's
// volume) above the catalogue's categories and options; a click on an
// option writes it into the draft, and only "Close" closes the drawer.
class MonitorDrawerOverlay : public CatalogueDrawerView {
    Q_OBJECT
public:
    MonitorDrawerOverlay(DrawerDraft draft, const Frame& frame, QWidget* layer,
                         MonitorDrawerModel::VolumeSource volumes = [] { return mountedVolumeNames(); });

    MonitorDrawerModel& model() { return model_; }
    // The panel's draft changed.
    void draftChanged() { model_.draftChanged(); }

    controls::MenuPicker* intervalMenu() const { return interval_; }
    controls::MenuPicker* timezoneMenu() const { return timezone_; }
    controls::MenuPicker* volumeMenu() const { return volume_; }
    controls::FlatButton* closeButton() const { return close_; }

    double contentHeight() const override { return model_.contentHeight(); }

private:
    void refresh();
    void refreshMenus();

    MonitorDrawerModel model_;
    controls::MenuPicker* interval_ = nullptr;
    controls::MenuPicker* timezone_ = nullptr;
    controls::MenuPicker* volume_ = nullptr;
    controls::FlatButton* close_ = nullptr;
};

} // namespace kestrune
