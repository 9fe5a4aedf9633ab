#pragma once
#include "panel/ButtonAssignPanelModel.h"
#include "panel/PanelParts.h"
#include "widgets/ModalPopups.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QShortcut;

namespace kestrune {

class ButtonAssignPanel;
namespace controls {
class DimmingMask;
}

// `panelOverlayLayer`: one layer exactly over the panel's band stack that
// shows, by their flags, the dimming mask, the six drawers, the colour
// picker and the clear confirmation, stacked in that order with the colour
// picker, the icon drawer and the confirmation lifted above the rest. A
// picker is made anew each time its flag turns true and dropped when it
// goes down. The layer takes clicks only where one of its views is, so a
// click in the mask's hole reaches the panel beneath; hidden while it shows
// nothing. Escape closes the pickers while one is open.
class PanelOverlayLayer : public QWidget {
    Q_OBJECT
public:
    PanelOverlayLayer(ButtonAssignPanel& panel, PanelParts& parts);

    // `dimmingMask`, while any picker is open; null otherwise.
    controls::DimmingMask* dimmingMask() const;
    // The view of a picker while its flag is up; null otherwise.
    QWidget* drawerView(PanelDrawer drawer) const { return views_[size_t(drawer)]; }
    ClearConfirmPopup* clearConfirm() const { return clearConfirm_; }
    // Where the layer takes clicks now.
    QRegion hitArea() const;
    bool escapeEnabled() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void restack();
    void refreshHitArea();
    QWidget* makeView(PanelDrawer drawer);

    ButtonAssignPanel& panel_;
    PanelParts& parts_;
    QPointer<controls::DimmingMask> mask_;
    std::array<QPointer<QWidget>, panelDrawerCount> views_;
    QPointer<ClearConfirmPopup> clearConfirm_;
    QShortcut* escape_ = nullptr;
    bool hitAreaPending_ = false;
};

// A picker nobody has built yet: its name in a drawer-like frame under its anchor.
class PanelDrawerPlaceholder : public QWidget {
    Q_OBJECT
public:
    PanelDrawerPlaceholder(ButtonAssignPanelModel& model, PanelDrawer drawer, QWidget* layer);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    ButtonAssignPanelModel& model_;
    PanelDrawer drawer_;
};

} // namespace kestrune
