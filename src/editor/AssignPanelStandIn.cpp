/*
 * Shows the draft's label, emoji and action in three text fields and writes edits back to the
 * EditorModel. An edit goes through editDraft into the model, and draftConfigChanged brings
 * changes back through showDraft. Apply and Cancel call the model's save and revert. The model is
 * held by reference, so it must outlive the panel.
 */
#include "editor/AssignPanelStandIn.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrune {

using namespace paint;
using controls::ControlPalette;
using controls::FlatButton;
using controls::TextField;

namespace {
// Shared by the constructor and paintEvent: the title is drawn from y 8 to 40, and the top margin
// of 40 + 8 = 48 starts the fields below it.
constexpr double titleHeight = 40;
}

AssignPanelStandIn::AssignPanelStandIn(EditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , label_(new TextField(this))
    , emoji_(new TextField(this))
    , action_(new TextField(this))
    , apply_(new FlatButton("Apply", FlatButton::Style::filled(ControlPalette::accentRed()), this))
    , cancel_(new FlatButton("Cancel", this))
{
    label_->setPlaceholderText("Label");
    emoji_->setPlaceholderText("Emoji");
    action_->setPlaceholderText("Action (an address, a file, an application or sys://...)");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, int(titleHeight) + 8, 12, 12);
    column->setSpacing(10);
    for (TextField* f : {label_, emoji_, action_}) {
        column->addWidget(f);
        connect(f, &TextField::textEdited, this, &AssignPanelStandIn::editDraft);
        connect(f, &TextField::focusChanged, this, &AssignPanelStandIn::noteFocus);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(apply_, &FlatButton::clicked, &model_, [this] { model_.savePadDraft(); });
    connect(cancel_, &FlatButton::clicked, &model_, [this] { model_.revertPadDraft(); });
    connect(&model_, &EditorModel::draftConfigChanged, this, &AssignPanelStandIn::showDraft);
    // The signal reports only later changes, so the first fill is done by hand.
    showDraft();
}

void AssignPanelStandIn::showDraft()
{
    const ButtonConfig d = model_.draftBinding();
    // Only what changed elsewhere (a paste, an undo): typing keeps its cursor.
    for (auto [field, text] : {std::pair {label_, d.label}, {emoji_, d.emoji}, {action_, d.actionURL}})
        if (field->text() != text)
            field->setText(text);
    // The title is painted from the model rather than held in a widget, so it needs a repaint even
    // when no field changed.
    update();
}

void AssignPanelStandIn::editDraft()
{
    // Starts from the current draft so that settings without a field here keep their values.
    ButtonConfig d = model_.draftBinding();
    d.label = label_->text();
    d.emoji = emoji_->text();
    d.actionURL = action_->text();
    model_.setDraftConfig(d);
}

// One flag covers the three fields, so it is worked out from all of them at each focus change; the
// editor's key handling reads it for Ctrl+C and Ctrl+V. When the panel is removed,
// ButtonAssignEditorView::refreshPanel clears it.
void AssignPanelStandIn::noteFocus()
{
    model_.setAnyFieldFocused(label_->isFocused() || emoji_->isFocused() || action_->isFocused());
}

void AssignPanelStandIn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString id = model_.selectedButtonId().value_or(QString());
    drawLine(p, QRectF(12, 8, width() - 24, titleHeight - 8), "PAD " + id + " · " + model_.selectedPanelMode(),
             {paint::font(FontDesign::Monospaced, 14, FontWeight::Bold), Qt::white});
}

} // namespace kestrune
