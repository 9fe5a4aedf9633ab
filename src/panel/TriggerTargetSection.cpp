/*
 * Builds the three buttons and the target field, and carries changes between them and the draft.
 * The field's edits, submits and drops go to the editor, which writes them through the model. They
 * come back through draftChanged, which brings the field up to date and tells the editor about an
 * address it has not yet seen. shownURL_ remembers the last address handled, which keeps this
 * round trip from repeating.
 */
#include "panel/TriggerTargetSection.h"

#include "panel/ButtonAssignPanel.h"
#include "panel/PanelLayout.h"
#include "panel/TriggerTargetRules.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrune {

using namespace paint;
using controls::FlatButton;

TriggerTargetSection::TriggerTargetSection(PanelPartContext& context, QWidget* parent)
    : QWidget(parent)
    , model_(context.model)
    , editor_(context.model)
{
    ensureFontsLoaded();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The order matters: the connections and anchors below, and the accessors in the header, pick
    // the buttons by index.
    const struct {
        const char* title;
        const char* symbol;
        QColor color;
    } choices[] = {
        {"Get Browser Tab", "safari", paint::hsb(122.0 / 360, 0.85, 0.85)},
        {"Captured Apps", "square.grid.3x3.fill", paint::hsb(280.0 / 360, 0.85, 0.85)},
        {"Select File", "doc.text", paint::hsb(28.0 / 360, 0.8, 0.95)},
    };
    for (int i = 0; i < 3; ++i) {
        FlatButton::Style s = FlatButton::Style::filled(withOpacity(choices[i].color, 0.8));
        s.border = PanelStyle::defaultBorderColor();
        s.cornerRadius = 4;
        s.font = paint::font(FontDesign::Default, 10, FontWeight::Bold);
        s.padding = {4, 0, 4, 0};
        buttons_[i] = new FlatButton(QString::fromLatin1(choices[i].title), s, this);
        buttons_[i]->setSymbol(QString::fromLatin1(choices[i].symbol));
        buttons_[i]->setFixedHeight(int(rowHeight));
        // An ignored width hint with equal stretch gives the three buttons the same width, however
        // long their titles are.
        buttons_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(buttons_[i], 1);
    }
    column->addLayout(row);
    connect(buttons_[0], &FlatButton::clicked, &model_, &ButtonAssignPanelModel::getBrowserTabPressed);
    connect(buttons_[1], &FlatButton::clicked, &model_, &ButtonAssignPanelModel::capturedAppsPressed);
    // The window is looked up at the click, as the section may still be outside its final window
    // while it is built.
    connect(buttons_[2], &FlatButton::clicked, this, [this] { editor_.chooseTargetFile(window()->windowHandle()); });
    context.panel.trackAnchor(buttons_[0], PanelAnchor::UrlDrawer);
    context.panel.trackAnchor(buttons_[1], PanelAnchor::AppDrawer);

    field_ = new controls::TextField(controls::TextField::Style::plain(), this);
    field_->setPlaceholderText(QStringLiteral("URL/Applications/Files"));
    field_->setFixedHeight(int(rowHeight));
    // Both handlers rest on dropURL, so the second accepts just what the first is able to take.
    field_->setDropHandler([this](const QMimeData& data) { return editor_.acceptTargetDrop(data); },
                           [](const QMimeData& data) { return TriggerTargetRules::dropURL(data).has_value(); });
    column->addWidget(field_);
    context.panel.bindFocus(field_, FocusableField::actionURL);
    connect(field_, &controls::TextField::textEdited, &editor_, &TriggerTargetEditor::setTargetText);
    connect(field_, &controls::TextField::returnPressed, &editor_, &TriggerTargetEditor::commitTargetText);

    // Recorded before the connection is made, so a later draftChanged with this same address is
    // not reported as a change.
    shownURL_ = model_.binding().actionURL;
    field_->setText(shownURL_);
    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, &TriggerTargetSection::draftChanged);
}

void TriggerTargetSection::draftChanged()
{
    const QString url = model_.binding().actionURL;
    // While the user types here the texts already agree; setting the text again could move the
    // caret.
    if (field_->text() != url)
        field_->setText(url);
    if (url == shownURL_)
        return;
    // Stored before the editor is called, because the editor may edit the draft again and lead
    // back here; the same address then stops at the test above. It is stored in other modes too,
    // so going back to TRIGGER does not report an old change.
    shownURL_ = url;
    // The handler lives with the editor on screen.
    if (model_.selectedMode() == u"TRIGGER")
        editor_.targetTextChanged(url);
}

QWidget* makeTriggerTargetSection(PanelPartContext& context, QWidget* parent)
{
    return new TriggerTargetSection(context, parent);
}

} // namespace kestrune
