// The three list drawers as the panel shows them: registered once, made by
// the overlay layer when their flags rise, placed by their anchors.
#include "ListDrawerFixture.h"
#include "panel/ButtonAssignPanel.h"
#include "panel/PanelOverlayLayer.h"
#include "pickers/AppDrawerOverlay.h"
#include "pickers/BrowserTabDrawerOverlay.h"
#include "pickers/PadDrawerOverlay.h"
#include "pickers/PanelDrawers.h"
#include "widgets/controls/FlatButton.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

TEST(ListDrawersInPanel, EachOpensFromItsControlAndGoesWithItsFlag)
{
    ListDrawerFixture f;
    PanelParts parts;
    registerPickerDrawers(parts);
    f.edit(2, 3);
    ButtonAssignPanel panel(f.model, nullptr, parts);
    panel.resize(365, 800);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    QApplication::processEvents();
    PanelOverlayLayer& layer = *panel.overlay();

    // The header's PAD button.
    click(panel, QRectF(panel.padButton()->geometry()).center());
    auto* pad = qobject_cast<PadDrawerOverlay*>(layer.drawerView(PanelDrawer::Pad));
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->selectedCell(), 4);
    pad->tapCell(4);
    QApplication::processEvents();
    EXPECT_FALSE(layer.drawerView(PanelDrawer::Pad));

    // "Captured Apps", then "Get Browser Tab", which closes the application drawer.
    f.model.setAnchorRect(PanelAnchor::AppDrawer, {16, 300, 100, 30});
    f.model.capturedAppsPressed();
    auto* apps = qobject_cast<AppDrawerOverlay*>(layer.drawerView(PanelDrawer::App));
    ASSERT_TRUE(apps);
    EXPECT_EQ(apps->y(), 335);
    f.model.getBrowserTabPressed();
    QApplication::processEvents();
    EXPECT_FALSE(layer.drawerView(PanelDrawer::App));
    EXPECT_TRUE(qobject_cast<BrowserTabDrawerOverlay*>(layer.drawerView(PanelDrawer::TabList)));

    // A click on the mask closes it.
    f.model.closeAllDrawers();
    QApplication::processEvents();
    EXPECT_FALSE(layer.drawerView(PanelDrawer::TabList));
}
