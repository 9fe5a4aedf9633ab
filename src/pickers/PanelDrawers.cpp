/*
 * Ties each picker drawer's flag to a factory that builds its widget from the panel's context and
 * the overlay layer.
 */
#include "pickers/PanelDrawers.h"

#include "panel/PanelParts.h"
#include "pickers/AppDrawerOverlay.h"
#include "pickers/BrowserTabDrawerOverlay.h"
#include "pickers/CatalogueDrawerFactories.h"
#include "pickers/IconDrawerOverlay.h"
#include "pickers/PadDrawerOverlay.h"

namespace kestrune {

// Each drawer adds one line here, e.g.
//     parts.addDrawer(PanelDrawer::App, makeAppDrawer);
void registerPickerDrawers(PanelParts& parts)
{
    // Nothing is built here: a drawer comes into being when its factory is called.
    parts.addDrawer(PanelDrawer::App, [](PanelPartContext& c, QWidget* layer) { return new AppDrawerOverlay(c.model, layer); });
    parts.addDrawer(PanelDrawer::TabList, [](PanelPartContext& c, QWidget* layer) { return new BrowserTabDrawerOverlay(c.model, layer); });
    // The ticker is left at its default, so the outline blinks on Ticker::shared().
    parts.addDrawer(PanelDrawer::Pad, [](PanelPartContext& c, QWidget* layer) { return new PadDrawerOverlay(c.model, layer); });
    parts.addDrawer(PanelDrawer::Icon, makeIconDrawer);
    parts.addDrawer(PanelDrawer::Monitor, makeMonitorDrawer);
    parts.addDrawer(PanelDrawer::Control, makeControlDrawer);
}

} // namespace kestrune
