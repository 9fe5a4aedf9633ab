/*
 * Builds the trackpad section's widgets and keeps them in step with the panel's model. A user's
 * edit copies the model's current TrackpadSettings, changes one field and hands the whole copy to
 * editTrackpad, so the other fields keep their values. In the other direction, the model's
 * trackpadChanged signal runs showSettings, which writes the stored settings into the widgets. The
 * swipe rows are tied to their settings by position: the row index, cast to Swipe, picks the field
 * to read or write. The constructor creates the widgets before its closing showSettings call,
 * which dereferences them.
 */
#include "panel/TrackpadEditor.h"

#include "panel/PanelLayout.h"
#include "panel/TrackpadURL.h"

#include "core/CFormat.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "platform/SystemSettingsPanes.h"
#include "widgets/ModalPopups.h"
#include "widgets/controls/BarSlider.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/TextLabel.h"
#include "widgets/controls/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrune {

using namespace controls;
using paint::FontDesign;
using paint::FontWeight;

namespace {

QFont captionFont() { return paint::font(FontDesign::Default, 11, FontWeight::Bold); }

TextLabel* caption(const char* text, QWidget* parent)
{
    return new TextLabel(QString::fromUtf8(text), captionFont(), PanelStyle::accentRed(), parent);
}

// Nests a new layout in the column, which takes ownership of it. The spacing given here separates
// a caption from its controls, while the column's own wider spacing separates the groups.
QVBoxLayout* group(QVBoxLayout* column, int spacing)
{
    auto* g = new QVBoxLayout;
    g->setSpacing(spacing);
    g->setContentsMargins(0, 0, 0, 0);
    column->addLayout(g);
    return g;
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        // A plain QWidget offers no size hint, so the fixed height is what gives the line its one
        // pixel; the Expanding policy lets it span the column.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        drawPanelDivider(p, QRectF(rect()), paint::withOpacity(Qt::white, 0.1));
    }
};

// The menu shows the stored value even when no entry offers it (an imported
// custom macro), as an extra entry naming the URL, so that what a swipe
// runs is never hidden.
void showSwipe(MenuPicker* picker, const QString& value)
{
    // Refills the menu in two cases: the value has no entry yet, or an extra entry from an earlier
    // value is still there. With the 7 stock actions, an imported macro makes the count 8; when a
    // stock value is shown next, 8 > 7 forces a rebuild that drops the stale entry. Otherwise the
    // entries are left alone and only the selection moves.
    if (picker->indexOfValue(value) < 0 || picker->count() > swipeActions().size()) {
        picker->clear();
        for (const SwipeAction& a : swipeActions())
            picker->addItem(QString::fromUtf8(a.label), QString::fromLatin1(a.url));
        if (picker->indexOfValue(value) < 0)
            picker->addItem(value, value);
    }
    picker->setCurrentValue(value);
}

// Gives the settings member behind a swipe, so that the edit handlers and showSettings share one
// mapping and a row can't read one field and write another.
QString TrackpadSettings::* swipeField(TrackpadEditor::Swipe swipe)
{
    switch (swipe) {
    case TrackpadEditor::Up:
        return &TrackpadSettings::trackpad3Up;
    case TrackpadEditor::Down:
        return &TrackpadSettings::trackpad3Down;
    case TrackpadEditor::Left:
        return &TrackpadSettings::trackpad3Left;
    case TrackpadEditor::Right:
        break;
    }
    // Right breaks out of the switch to this return, so the function returns a member on every
    // path, even for a number outside the enum.
    return &TrackpadSettings::trackpad3Right;
}

} // namespace

// Lays out three groups, with the divider before the last, then connects the signals and shows the
// stored settings. The widgets are children of this editor, so they are destroyed with it, and the
// model is held by reference and must outlive the editor.
TrackpadEditor::TrackpadEditor(PanelPartContext& context, QWidget* parent)
    : QWidget(parent)
    , model_(context.model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    MenuPicker::Style menuStyle = MenuPicker::Style::borderless();
    menuStyle.font = paint::font(FontDesign::Default, 12);

    QVBoxLayout* size = group(column, 6);
    size->addWidget(caption("Expand Size", this));
    expand_ = new MenuPicker(this);
    expand_->setPickerStyle(menuStyle);
    for (const SwipeAction& s : expandSizes())
        expand_->addItem(QString::fromLatin1(s.label), QString::fromLatin1(s.url));
    size->addWidget(expand_, 0, Qt::AlignLeft);

    QVBoxLayout* pointer = group(column, 6);
    pointer->addWidget(caption("Pointer Acceleration", this));
    auto* accelRow = new QHBoxLayout;
    accelRow->setContentsMargins(0, 0, 0, 0);
    accel_ = new BarSlider(Qt::Horizontal, this);
    accel_->setRange(0.5, 8.0);
    accel_->setStep(0.1);
    accel_->setSliderStyle(BarSlider::Style::bar());
    readout_ = new TextLabel(QString(), paint::font(FontDesign::Monospaced, 11), paint::withOpacity(Qt::white, 0.8),
                             this);
    readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width keeps the slider from changing length as the readout's text changes.
    readout_->setFixedWidth(32);
    accelRow->addWidget(accel_, 1);
    accelRow->addWidget(readout_);
    pointer->addLayout(accelRow);
    natural_ = new ToggleSwitch(QStringLiteral("Natural Scrolling"), this);
    natural_->setFace(ToggleSwitch::Face::Capsule);
    natural_->setAccentColor(PanelStyle::accentRed());
    natural_->setCaptionFont(captionFont());
    natural_->setCaptionColor(PanelStyle::accentRed());
    pointer->addWidget(natural_);

    column->addWidget(new Divider(this));

    QVBoxLayout* gestures = group(column, 8);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(caption("3-Finger Gestures", this));
    head->addStretch(1);
    FlatButton::Style linkStyle = FlatButton::Style::text(paint::palette::blue());
    linkStyle.font = paint::font(FontDesign::Default, 10);
    linkStyle.padding = {0, 0, 0, 2};
    linkStyle.spacing = 4;
    link_ = new FlatButton(QStringLiteral("Open Mac Settings"), linkStyle, this);
    link_->setSymbol(QStringLiteral("gearshape"));
    head->addWidget(link_);
    gestures->addLayout(head);
    // The order must follow the Swipe enum, Up, Down, Left, Right: the index into this array is
    // also cast to Swipe below. Swapping two names would label a row with another gesture's
    // setting.
    const char* names[] = {"Swipe Up", "Swipe Down", "Swipe Left", "Swipe Right"};
    for (size_t i = 0; i < swipes_.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new TextLabel(QString::fromUtf8(names[i]), paint::font(FontDesign::Default, 11),
                                    paint::withOpacity(Qt::white, 0.8), this);
        // One width for the four labels makes the menus beside them start at the same x.
        label->setFixedWidth(80);
        row->addWidget(label);
        swipes_[i] = new MenuPicker(this);
        swipes_[i]->setPickerStyle(menuStyle);
        swipes_[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(swipes_[i], 1);
        gestures->addLayout(row);
        // The index is captured by value because the loop variable is gone when the signal
        // arrives. For i = 2 the cast gives Left, and the edit goes to trackpad3Left.
        connect(swipes_[i], &MenuPicker::activated, this, [this, i](int, const QVariant& value) {
            TrackpadSettings s = model_.trackpad();
            s.*swipeField(Swipe(i)) = value.toString();
            model_.editTrackpad(s);
        });
    }

    // What is stored is the entry's value, not its label: choosing "Full" writes "full".
    connect(expand_, &MenuPicker::activated, this, [this](int, const QVariant& value) {
        TrackpadSettings s = model_.trackpad();
        s.trackpadExpandSize = value.toString();
        model_.editTrackpad(s);
    });
    connect(accel_, &BarSlider::valueEdited, this, [this](double value) {
        TrackpadSettings s = model_.trackpad();
        s.trackpadAccel = value;
        model_.editTrackpad(s);
    });
    connect(natural_, &ToggleSwitch::toggleRequested, this, [this](bool on) {
        TrackpadSettings s = model_.trackpad();
        s.trackpadNaturalScroll = on;
        model_.editTrackpad(s);
    });
    connect(link_, &FlatButton::clicked, this, &TrackpadEditor::openKeyboardSettings);
    connect(&model_, &ButtonAssignPanelModel::trackpadChanged, this, &TrackpadEditor::showSettings);
    // The connection above only reports later changes, so the settings the model already holds
    // have to be shown here once.
    showSettings();
}

void TrackpadEditor::showSettings()
{
    const TrackpadSettings& s = model_.trackpad();
    expand_->setCurrentValue(s.trackpadExpandSize);
    accel_->setValue(s.trackpadAccel);
    // Formatted from the stored setting rather than read back from the slider, with one decimal: 2
    // reads "x2.0", and a stored 12 reads "x12.0" although the slider's range ends at 8.
    readout_->setText(cFormat("x%.1f", s.trackpadAccel));
    natural_->setOn(s.trackpadNaturalScroll);
    for (size_t i = 0; i < swipes_.size(); ++i)
        showSwipe(swipes_[i], s.*swipeField(Swipe(i)));
}

void TrackpadEditor::openKeyboardSettings()
{
    // Explained over the window, as the Settings tab's links are, when no
    // keyboard settings program answers.
    showPaneNotice(window(), SystemSettingsPanes::shared().open(QString::fromLatin1(keyboardShortcutsPaneAddress)));
}

// Hands the editor out as a plain QWidget, so the caller needs no knowledge of its class; the
// parent owns it.
QWidget* makeTrackpadSection(PanelPartContext& context, QWidget* parent) { return new TrackpadEditor(context, parent); }

} // namespace kestrune
