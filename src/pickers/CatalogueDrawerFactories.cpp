/*
 * Wires the MONITOR and CONTROL drawers to the panel model. A factory packs the model into
 * callbacks, one set for the draft and one for the frame, builds the drawer on the layer and
 * passes it through follow, which subscribes it to the model's signals. The callbacks hold the
 * model by reference, so the model has to outlive the drawers.
 */
#include "pickers/CatalogueDrawerFactories.h"

#include "panel/ShortcutCustomUI.h"
#include "pickers/MonitorDrawerOverlay.h"
#include "widgets/controls/ControlPalette.h"

namespace kestrune {

DrawerDraft panelDrawerDraft(ButtonAssignPanelModel& model)
{
    return {[&model] { return model.binding(); }, [&model](const ButtonConfig& r) { model.writeBinding(r); },
            [&model] { model.applyDraft(); }};
}

namespace {

CatalogueDrawerView::Frame panelFrame(ButtonAssignPanelModel& model, PanelDrawer drawer)
{
    // The anchor is settled once, but its rectangle is asked of the model at each call, so a moved
    // anchor is found where it is now.
    const PanelAnchor anchor = ButtonAssignPanelModel::anchorOf(drawer);
    return {[&model, anchor] { return model.anchorRect(anchor); },
            [&model, drawer] { model.setDrawerOpen(drawer, false, FlagAnimation::EaseOut); }, controls::ControlPalette::accentRed()};
}

template <typename Drawer>
Drawer* follow(ButtonAssignPanelModel& model, Drawer* drawer)
{
    // The drawer is the receiver, so Qt drops both connections when it is destroyed.
    QObject::connect(&model, &ButtonAssignPanelModel::draftChanged, drawer, &Drawer::draftChanged);
    QObject::connect(&model, &ButtonAssignPanelModel::anchorsChanged, drawer, &DrawerFrameView::place);
    return drawer;
}

} // namespace

QWidget* makeMonitorDrawer(PanelPartContext& context, QWidget* layer)
{
    ButtonAssignPanelModel& model = context.model;
    return follow(model, new MonitorDrawerOverlay(panelDrawerDraft(model), panelFrame(model, PanelDrawer::Monitor), layer));
}

PanelDrawerFactory controlDrawerFactory(ControlCustomEditorFactory customEditor)
{
    // The editor factory is captured by value because the returned function outlives this call.
    return [customEditor](PanelPartContext& context, QWidget* layer) -> QWidget* {
        ButtonAssignPanelModel& model = context.model;
        return follow(model, new ControlDrawerOverlay(panelDrawerDraft(model), panelFrame(model, PanelDrawer::Control),
                                                      layer, customEditor));
    };
}

QWidget* makeControlDrawer(PanelPartContext& context, QWidget* layer)
{
    ButtonAssignPanelModel& model = context.model;
    const auto shortcutEditor = [&model](const DrawerDraft& draft, QWidget* parent) {
        ShortcutCustomUI::Inputs in {draft.read, draft.write, draft.applyDraft, controls::ControlPalette::accentRed(),
                                     [&model](const QString& text) { model.setStatusMessage(text); }};
        auto* editor = new ShortcutCustomUI(std::move(in), parent);
        // Raising the request saves at once, before Apply closes the drawer.
        return ControlCustomEditor {editor, [editor] { editor->setTriggerSaveMacro(true); }};
    };
    return controlDrawerFactory(shortcutEditor)(context, layer);
}

} // namespace kestrune
