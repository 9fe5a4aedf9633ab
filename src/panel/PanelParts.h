#pragma once
#include "panel/ButtonAssignPanelModel.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

namespace kestrune {

class ButtonAssignPanel;

// The places in the panel's scroll band that the editors of each mode and
// the shared sections fill.
enum class PanelSlot {
    TriggerBlock,     // "TRIGGER": the three choice buttons and the target field
    ControlContent,   // "CONTROL": the CONTROL picker button
    MonitorContent,   // "MONITOR": the MONITOR picker button
    WorkspaceContent, // "WORKSPACE": the capture, the list of windows
    TrackpadContent,  // "TRACKPAD": the editor inside the panel's card
    IconDesign,       // the ICON DESIGN row
    ColorStyle,       // the COLOR & STYLE section
    Debounce,         // the DEBOUNCE section ("TRIGGER" and "CONTROL")
};
inline constexpr int panelSlotCount = 8;
QString panelSlotName(PanelSlot slot);
QString panelDrawerName(PanelDrawer drawer);

// What a section or a picker is made with: the panel's state (the draft,
// the flags, the anchors, the searches) and the panel itself (anchors and
// focus of the controls it adds, the band stack's geometry).
struct PanelPartContext {
    ButtonAssignPanelModel& model;
    ButtonAssignPanel& panel;
};

// A section: made once per panel, as a child of parent; it follows the
// model's signals itself.
using PanelSectionFactory = std::function<QWidget*(PanelPartContext& context, QWidget* parent)>;
// A picker of the overlay layer: made each time its flag turns true, as a
// child of the layer (which covers the band stack exactly, so the model's
// anchors are positions in it); it places itself and follows the layer's
// resizes and the anchor's changes; it is deleted when its flag goes down.
using PanelDrawerFactory = std::function<QWidget*(PanelPartContext& context, QWidget* layer)>;

// The sections and pickers the panel is made of, each registered once.
// Sections of the panel library are registered by registerPanelParts();
// the pickers of the pickers library by its own registration, which the
// application runs at start-up. A slot nobody filled shows a placeholder.
class PanelParts {
public:
    // The panel's own parts are registered on first use.
    static PanelParts& shared();

    // False, and nothing kept, when the slot is taken or the factory empty.
    bool addSection(PanelSlot slot, PanelSectionFactory factory);
    bool addDrawer(PanelDrawer drawer, PanelDrawerFactory factory);
    const PanelSectionFactory& section(PanelSlot slot) const { return sections_[size_t(slot)]; }
    const PanelDrawerFactory& drawer(PanelDrawer drawer) const { return drawers_[size_t(drawer)]; }

    // Tests take a part out again.
    void removeSection(PanelSlot slot) { sections_[size_t(slot)] = {}; }
    void removeDrawer(PanelDrawer drawer) { drawers_[size_t(drawer)] = {}; }

private:
    std::array<PanelSectionFactory, panelSlotCount> sections_;
    std::array<PanelDrawerFactory, panelDrawerCount> drawers_;
};

// Registers the panel library's sections and its colour picker; one line each.
void registerPanelParts(PanelParts& parts);

} // namespace kestrune
