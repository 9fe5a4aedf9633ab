// The icon drawer as the assign panel opens it from "Set Image": placed
// under that control, fed the panel's suggestions, and Confirm giving the
// editor's draft a base icon that the grid's cache reads.
#include "panel_view/PanelViewSupport.h"

#include "core/DataFolder.h"
#include "icons/ImageCache.h"
#include "panel/IconDesignSection.h"
#include "pickers/IconDrawerOverlay.h"
#include "pickers/PanelDrawers.h"

#include <QClipboard>
#include <QFile>
#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

// Follows one image from the clipboard to the pad's icon. The test gives a pad an emoji, opens the
// drawer with a click, pastes and confirms. It then checks that the draft's path, the file under
// the storage root and the image cache agree. The clipboard belongs to the whole process, so the
// image is set just before the paste that reads it.
class IconDrawerInPanel : public PanelViewTest {};

TEST_F(IconDrawerInPanel, SetImageOpensItAndConfirmGivesThePadItsIcon)
{
    parts.addSection(PanelSlot::IconDesign, makeIconDesignSection);
    registerPickerDrawers(parts);
    ButtonConfig pad = store.buttons()[7];
    // The pad starts with an emoji, so that the empty one at the end shows that Confirm cleared
    // it.
    pad.emoji = QStringLiteral("\u2B50");
    select(pad);
    makePanel();
    panel->show();
    auto* section = panel->findChild<IconDesignSection*>();
    ASSERT_TRUE(section);
    QWidget* setImage = section->setImageButton();
    // The drawer is placed from this rect, so the click has to wait until the laid-out section has
    // given the model one.
    ASSERT_TRUE(waitFor([&] { return !model.anchorRect(PanelAnchor::IconDrawer).isEmpty(); }, 3000));

    click(*panel, centreOf(setImage));
    // There is no wait here: the view must exist by the time the click returns.
    auto* drawer = qobject_cast<IconDrawerOverlay*>(panel->overlay()->drawerView(PanelDrawer::Icon));
    ASSERT_TRUE(drawer);
    const QRectF anchor = model.anchorRect(PanelAnchor::IconDrawer);
    // The expected top comes from the same placement function, so this checks the size and anchor
    // the drawer passes in and not the arithmetic itself.
    EXPECT_EQ(drawer->layout().top, drawerPlacement(DrawerKind::Icon, QSizeF(drawer->parentWidget()->size()), anchor).top);

    // The source is neither square nor 256 wide, so the size checked at the end can come only from
    // the conversion.
    QImage source(120, 80, QImage::Format_ARGB32);
    source.fill(QColor(30, 160, 90));
    source.setPixelColor(5, 5, Qt::white);
    QGuiApplication::clipboard()->setImage(source);
    drawer->controller().pasteClipboardImage();
    ASSERT_TRUE(drawer->controller().isConfirmEnabled());
    drawer->clickDrawer(drawer->layout().confirmButton.center());

    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Icon));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Icon), FlagAnimation::EaseOut);
    const ButtonConfig after = draft();
    ASSERT_TRUE(after.iconPath);
    // The stored path is relative to the storage root. What follows "_base_" is left open.
    EXPECT_TRUE(after.iconPath->startsWith("uploads/icons/" + pad.id() + "_base_"));
    EXPECT_TRUE(after.emoji.isEmpty());
    EXPECT_TRUE(QFile::exists(storageRootPath() + "/" + *after.iconPath));
    EXPECT_EQ(ImageCache::shared().iconImage(*after.iconPath).size(), QSize(256, 256));
}

} // namespace
} // namespace kestrune::test
