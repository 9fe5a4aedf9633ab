#pragma once
#include "editor/AssignPanelStandIn.h"
#include "panel/ButtonAssignPanelModel.h"
#include "panel/PanelLayout.h"
#include "panel/PanelParts.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

namespace kestrune {

namespace controls {
class FlatButton;
class ScrollArea;
class SegmentedControl;
class TextField;
} // namespace controls

class PanelOverlayLayer;
class PanelSectionHeader;

// The assign panel: the form beside the PAD grid that edits the selected
// PAD. The widget is the panel's band stack ("PanelSpace"): the header with
// the PAD button, the scroll band with the MODE tabs, the FUNCTION slot of
// the selected mode, ICON DESIGN, COLOR & STYLE and DEBOUNCE, the footer
// with Cancel, Apply, Clear and TEST FIRE, and over all of it the overlay
// layer of the pickers. Anchors of the controls that open pickers are
// measured in this widget's coordinates.
class ButtonAssignPanel : public QWidget {
    Q_OBJECT
public:
    enum class FooterButton { Cancel, Apply, Clear, TestFire };

    explicit ButtonAssignPanel(ButtonAssignPanelModel& model, QWidget* parent = nullptr,
                               PanelParts& parts = PanelParts::shared());
    ~ButtonAssignPanel() override;

    ButtonAssignPanelModel& model() const { return model_; }
    PanelLayout panelLayout() const { return PanelLayout::compute(QSizeF(size())); }

    // ---- what sections use ---------------------------------------------------
    // Keeps the anchor current with the control's frame in this widget: when
    // it comes on screen and whenever it moves, resizes or scrolls, a step
    // posted for the next turn stores it. A hidden control leaves its last
    // value.
    void trackAnchor(QWidget* control, PanelAnchor anchor);
    // The field's keyboard focus is the model's focusedField; Apply taking
    // the focus away ends the editing.
    void bindFocus(controls::TextField* field, FocusableField which);
    // How an anchor's store is posted; the next turn of the main loop by default.
    using Poster = std::function<void(std::function<void()>)>;
    void setAnchorPoster(Poster poster);

    // ---- what tests and the overlay look at ----------------------------------
    controls::FlatButton* padButton() const { return padButton_; }
    controls::FlatButton* footerButton(FooterButton which) const { return footer_[size_t(which)]; }
    controls::SegmentedControl* modeTabs() const { return modeTabs_; }
    controls::ScrollArea* scrollArea() const { return scroll_; }
    // The section (or its placeholder) of a slot; shown or not by the mode.
    QWidget* slotWidget(PanelSlot slot) const { return slots_[size_t(slot)]; }
    QList<PanelSectionHeader*> sectionHeaders() const { return headers_; }
    PanelOverlayLayer* overlay() const { return overlay_; }

    QSize sizeHint() const override { return {365, 800}; }
    QSize minimumSizeHint() const override { return {200, 100}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PanelAnchorReader;
    void buildScrollContent(PanelParts& parts);
    QWidget* makeSlot(PanelParts& parts, PanelSlot slot, QWidget* parent);
    void showMode();
    void showHeader();
    void layOutBands();
    void scheduleAnchorRefresh();
    void refreshAnchors();
    // The focus widget is an editable text input inside this panel.
    bool holdsTextInput(QWidget* focus) const;

    ButtonAssignPanelModel& model_;
    PanelPartContext context_;
    controls::FlatButton* padButton_ = nullptr;
    controls::ScrollArea* scroll_ = nullptr;
    controls::SegmentedControl* modeTabs_ = nullptr;
    std::array<controls::FlatButton*, 4> footer_ {};
    std::array<QWidget*, panelSlotCount> slots_ {};
    std::array<QWidget*, 5> modeContent_ {}; // the wrapper of each mode's slot, by mode word
    QWidget* functionSlot_ = nullptr;
    QList<PanelSectionHeader*> headers_;
    PanelOverlayLayer* overlay_ = nullptr;
    QList<QPointer<class PanelAnchorReader>> anchorReaders_;
    Poster poster_;
    bool anchorRefreshPending_ = false;
};

// The editor column's panel for the selected PAD (the editor's panel
// factory): the panel and its model on the editor's model, store and host.
QWidget* makeButtonAssignPanel(const AssignPanelContext& context, QWidget* parent);

} // namespace kestrune
