/*
 * Carries out the icon row's actions on the panel's draft. Each edit takes a copy from binding(),
 * changes it and hands it back through writeBinding or editDraft, so nothing changes until that
 * last call. Dropping an image also removes its path from ImageCache.
 */
#include "panel/IconDesignEditor.h"

#include "icons/ImageCache.h"
#include "model/NumberText.h"

namespace kestrune {

IconDesignEditor::IconDesignEditor(ButtonAssignPanelModel& panel, QObject* parent)
    : QObject(parent)
    , panel_(panel)
{
}

void IconDesignEditor::setIconText(const QString& text)
{
    ButtonConfig pad = panel_.binding();
    if (pad.emoji == text)
        return;
    pad.emoji = text;
    panel_.writeBinding(pad);
}

void IconDesignEditor::iconTextSubmitted()
{
    ButtonConfig pad = panel_.binding();
    if (hasImage(pad)) {
        ImageCache::shared().remove(*pad.iconPath);
        pad.iconPath = QString();
        panel_.writeBinding(pad);
    }
    panel_.setFocusedField(std::nullopt);
}

void IconDesignEditor::iconTextChanged()
{
    ButtonConfig pad = panel_.binding();
    // Without focus the text was changed by something other than typing, so an image that came
    // with it is kept.
    if (panel_.focusedField() == FocusableField::emoji && hasImage(pad)) {
        ImageCache::shared().remove(*pad.iconPath);
        pad.iconPath = QString();
    }
    panel_.editDraft(pad);
}

void IconDesignEditor::setImagePressed()
{
    panel_.toggleDrawer(PanelDrawer::Icon, FlagAnimation::EaseIn);
    // The toggle may just have closed the drawer; suggestions are fetched only when it opened.
    if (!panel_.isDrawerOpen(PanelDrawer::Icon))
        return;
    const QString target = trimmedWhitespaceAndNewlines(panel_.binding().actionURL);
    if (!target.isEmpty())
        panel_.promptRecommendedIcon(target);
}

void IconDesignEditor::trashPressed(const QString& keptIconPath)
{
    ButtonConfig pad = panel_.binding();
    // An empty string, like an unset path, counts as no image in hasImage.
    pad.iconPath = QString();
    pad.fillColor = QString();
    pad.borderColor = QString();
    pad.iconColor = QString();
    panel_.writeBinding(pad);
    ImageCache::shared().remove(keptIconPath);
    panel_.applyDraft();
}

} // namespace kestrune
