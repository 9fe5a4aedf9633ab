/*
 * Shows the draft's current item on a wide button and uses that button to open or close one
 * drawer. A click goes to the model as a toggle, and the model's draftChanged comes back to
 * showName(), which turns the action address into a label through the namer. The two factory
 * functions differ in the drawer and the namer they pass.
 */
#include "panel/PickerButtonSection.h"

#include "panel/ButtonAssignPanel.h"
#include "panel/ControlSummary.h"
#include "panel/MonitorPresetName.h"
#include "panel/PanelLayout.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/controls/FlatButton.h"

#include <QVBoxLayout>

namespace kestrune {

using controls::FlatButton;

PickerButtonSection::PickerButtonSection(PanelPartContext& context, PanelDrawer drawer, Namer namer,
                                         QWidget* parent)
    : QWidget(parent)
    , model_(context.model)
    , namer_(std::move(namer))
{
    FlatButton::Style style = FlatButton::Style::filled(paint::withOpacity(Qt::white, 0.1), Qt::white);
    style.border = PanelStyle::defaultBorderColor();
    style.cornerRadius = 6;
    style.font = paint::font(paint::FontDesign::Default, 11, paint::FontWeight::Bold);
    style.padding = {16, 16, 16, 16};
    style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    style.symbolWeight = paint::FontWeight::Bold;
    button_ = new FlatButton(QString(), style, this);
    button_->setTrailingSymbol(QStringLiteral("chevron.right"));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(button_);

    connect(button_, &FlatButton::clicked, &model_, [this, drawer] { model_.toggleDrawer(drawer, FlagAnimation::EaseIn); });
    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, &PickerButtonSection::showName);
    // Registered under the key that belongs to the drawer, so that a view placed by
    // anchorOf(drawer) finds this button's position.
    context.panel.trackAnchor(button_, ButtonAssignPanelModel::anchorOf(drawer));
    // The signal reports later changes; the draft that is already there has to be shown by hand.
    showName();
}

void PickerButtonSection::showName()
{
    const QString name = namer_(model_.binding().actionURL);
    // The draft also changes in ways that leave the name alone, and the button is then not
    // touched.
    if (name != button_->text())
        button_->setText(name);
}

QWidget* makeControlSection(PanelPartContext& context, QWidget* parent)
{
    return new PickerButtonSection(context, PanelDrawer::Control, controlSummary, parent);
}

QWidget* makeMonitorSection(PanelPartContext& context, QWidget* parent)
{
    return new PickerButtonSection(context, PanelDrawer::Monitor, monitorPresetName, parent);
}

} // namespace kestrune
