/*
 * Builds the ICON DESIGN row once and then keeps it in step with the model. Typing goes to the
 * editor, which writes the draft; the model's signal then leads to draftChanged(), which refreshes
 * the field and the trash button and tells the editor when the icon text differs from the last one
 * seen. The search's signal switches the outline. The constructor calls both slots itself to show
 * the first state.
 */
#include "panel/IconDesignSection.h"

#include "widgets/controls/NeonOutlineView.h"

#include "panel/ButtonAssignPanel.h"
#include "panel/PanelLayout.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextField.h"

#include <QHBoxLayout>

namespace kestrune {

using namespace paint;
using controls::FlatButton;

namespace {
const NeonOutlineStyle setImageGlow {4, -2, 2, 4};
} // namespace

IconDesignSection::IconDesignSection(PanelPartContext& context, QWidget* parent, Ticker& ticker)
    : QWidget(parent)
    , model_(context.model)
    , editor_(context.model)
{
    // Must come before the paint::font calls below.
    ensureFontsLoaded();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    field_ = new controls::TextField(controls::TextField::Style::plain(), this);
    field_->setPlaceholderText(tr("ICON TEXT"));
    field_->setFixedHeight(int(rowHeight));
    row->addWidget(field_, 1);
    context.panel.bindFocus(field_, FocusableField::emoji);
    connect(field_, &controls::TextField::textEdited, &editor_, &IconDesignEditor::setIconText);
    connect(field_, &controls::TextField::returnPressed, &editor_, &IconDesignEditor::iconTextSubmitted);

    FlatButton::Style image = FlatButton::Style::filled(setImageColor());
    image.border = PanelStyle::defaultBorderColor();
    image.cornerRadius = 4;
    image.font = paint::font(FontDesign::Default, 10, FontWeight::Bold);
    image.padding = {8, 0, 8, 0};
    setImage_ = new FlatButton(QStringLiteral("Set Image"), image, this);
    setImage_->setSymbol(QStringLiteral("paintpalette.fill"));
    setImage_->setFixedHeight(int(rowHeight));
    row->addWidget(setImage_);
    connect(setImage_, &FlatButton::clicked, &editor_, &IconDesignEditor::setImagePressed);
    context.panel.trackAnchor(setImage_, PanelAnchor::IconDrawer);

    FlatButton::Style trash = FlatButton::Style::filled(withOpacity(palette::red(), 0.15), palette::red());
    trash.border = PanelStyle::defaultBorderColor();
    trash.cornerRadius = 4;
    trash.font = paint::font(FontDesign::Default, 11);
    trash.padding = {6, 0, 6, 0};
    trash_ = new FlatButton(QString(), trash, this);
    trash_->setSymbol(QStringLiteral("trash"));
    trash_->setFixedHeight(int(rowHeight));
    row->addWidget(trash_);
    // trashFor_ is read at the click, so the button acts on the image last shown, not on the one
    // present at construction.
    connect(trash_, &FlatButton::clicked, this, [this] { editor_.trashPressed(trashFor_); });

    // Over the section's surroundings, so the glow is not cut at the row's edges.
    outline_ = new controls::NeonOutlineView(setImage_, setImageGlow, ticker, parent ? parent : this);

    // Set before the first draftChanged(), which then finds the text unchanged and does not report
    // an edit nobody made.
    shownEmoji_ = model_.binding().emoji;
    field_->setText(shownEmoji_);
    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, &IconDesignSection::draftChanged);
    connect(&model_.iconSearch(), &IconCandidateSearch::candidatesChanged, this,
            &IconDesignSection::candidatesChanged);
    draftChanged();
    candidatesChanged();
}

// The outline may be a child of the section's parent and would then outlive the section. If that
// parent has already deleted it, the QPointer is null and the delete does nothing.
IconDesignSection::~IconDesignSection() { delete outline_; }

void IconDesignSection::draftChanged()
{
    const ButtonConfig pad = model_.binding();
    // After the user's own typing the field already holds this text and is left alone.
    if (field_->text() != pad.emoji)
        field_->setText(pad.emoji);
    const bool image = IconDesignEditor::hasImage(pad);
    // Kept when the image goes. trashPressed receives it by reference and still needs the path
    // after writing the draft without one, even if that write leads back here.
    if (image)
        trashFor_ = *pad.iconPath;
    trash_->setVisible(image);
    if (pad.emoji == shownEmoji_)
        return;
    // Stored before the call, because iconTextChanged hands the draft back to the model. If that
    // brings another draftChanged, the texts are equal and the round ends.
    shownEmoji_ = pad.emoji;
    editor_.iconTextChanged();
}

void IconDesignSection::candidatesChanged()
{
    outline_->setActive(!model_.iconSearch().recommendedIconCandidates().isEmpty());
}

QWidget* makeIconDesignSection(PanelPartContext& context, QWidget* parent)
{
    return new IconDesignSection(context, parent);
}

} // namespace kestrune
