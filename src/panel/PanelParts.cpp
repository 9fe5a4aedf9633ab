/*
 * Holds the factories from which the panel's sections and drawers are made, in arrays indexed by
 * the enum values, and gives slots and drawers their display names. The first registration for a
 * place wins and later ones are refused until it is removed. An unfilled place holds an empty
 * function, which callers test before they call it.
 */
#include "panel/PanelParts.h"

namespace kestrune {

QString panelSlotName(PanelSlot slot)
{
    switch (slot) {
    case PanelSlot::TriggerBlock:
        return QStringLiteral("TRIGGER target");
    case PanelSlot::ControlContent:
        return QStringLiteral("CONTROL action");
    case PanelSlot::MonitorContent:
        return QStringLiteral("MONITOR preset");
    case PanelSlot::WorkspaceContent:
        return QStringLiteral("WORKSPACE layout");
    case PanelSlot::TrackpadContent:
        return QStringLiteral("TRACKPAD settings");
    case PanelSlot::IconDesign:
        return QStringLiteral("Icon text and image");
    case PanelSlot::ColorStyle:
        return QStringLiteral("Colours");
    case PanelSlot::Debounce:
        return QStringLiteral("DEBOUNCE");
    }
    return {};
}

QString panelDrawerName(PanelDrawer drawer)
{
    switch (drawer) {
    case PanelDrawer::App:
        return QStringLiteral("Applications");
    case PanelDrawer::TabList:
        return QStringLiteral("Browser tabs");
    case PanelDrawer::Monitor:
        return QStringLiteral("MONITOR items");
    case PanelDrawer::Control:
        return QStringLiteral("CONTROL items");
    case PanelDrawer::Pad:
        return QStringLiteral("PADs");
    case PanelDrawer::Icon:
        return QStringLiteral("Icons");
    case PanelDrawer::ColorPicker:
        return QStringLiteral("Colour picker");
    }
    return {};
}

PanelParts& PanelParts::shared()
{
    // Made once, on the first call, and not deleted, so references to it stay good until the
    // process ends. Registration works on p directly: a call of shared() from inside it would
    // enter this initialiser again.
    static PanelParts* parts = [] {
        auto* p = new PanelParts;
        registerPanelParts(*p);
        return p;
    }();
    return *parts;
}

bool PanelParts::addSection(PanelSlot slot, PanelSectionFactory factory)
{
    PanelSectionFactory& held = sections_[size_t(slot)];
    if (held || !factory)
        return false;
    held = std::move(factory);
    return true;
}

// The overlay layer looks the factory up at each opening, so a drawer added late is used the next
// time its flag rises.
bool PanelParts::addDrawer(PanelDrawer drawer, PanelDrawerFactory factory)
{
    PanelDrawerFactory& held = drawers_[size_t(drawer)];
    if (held || !factory)
        return false;
    held = std::move(factory);
    return true;
}

} // namespace kestrune
