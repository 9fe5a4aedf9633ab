#pragma once
#include "panel/ButtonAssignPanelModel.h"
#include "panel/PanelParts.h"
#include "paint/Animation.h"
#include "paint/Ticker.h"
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
// nothing. Escape closes the pickers while one is open. A view whose flag
// changes inside an animation fades in, or fades out on a layer beneath
// that takes no clicks, while refusing all input, before it is dropped.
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
    // Views and masks whose flag fell inside an animation, back to front,
    // while they fade out.
    QList<QWidget*> leavingViews() const;
    // The frames of the fades; the shared ticker unless set before a flag changes.
    void useTicker(paint::Ticker& ticker) { ticker_ = &ticker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void restack();
    void refreshHitArea();
    QWidget* makeView(PanelDrawer drawer);
    void arrive(QWidget* view, FlagAnimation animation);
    // Drops view, at once or after its fade; rank orders the leaving views.
    void retire(QWidget* view, FlagAnimation animation, int rank);

    ButtonAssignPanel& panel_;
    PanelParts& parts_;
    QPointer<controls::DimmingMask> mask_;
    std::array<QPointer<QWidget>, panelDrawerCount> views_;
    QPointer<ClearConfirmPopup> clearConfirm_;
    QShortcut* escape_ = nullptr;
    QWidget* leaving_ = nullptr;
    paint::Ticker* ticker_ = &paint::Ticker::shared();
    bool hitAreaPending_ = false;
};

// The timing of a flag's animation: 0.1 s ease-in, 0.15 s ease-out.
paint::Animation flagAnimationTiming(FlagAnimation animation);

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
