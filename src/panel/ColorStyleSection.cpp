/*
 * Shows the three colour buttons and the reset, and keeps the draft's colours flowing to the
 * editor. A click stores the edit mode and starting colour on the panel model, then opens the
 * picker drawer; the model's signals come back to light the button whose colour is being edited.
 * Each draft change is compared with the last colours seen, and a difference applies the draft.
 * Button positions, titles and remembered colours share one index, which is cast to the edit mode.
 */
#include "panel/ColorStyleSection.h"

#include "panel/ButtonAssignPanel.h"
#include "panel/ColorPickerModel.h"
#include "panel/PanelLayout.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/controls/FlatButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>
#include <QVBoxLayout>

namespace kestrune {

using controls::FlatButton;
using paint::withOpacity;

namespace {

std::optional<QString> colorOf(const ButtonConfig& pad, ColorEditMode mode) { return pad.*colorField(mode); }

// The fill doubles as the lit state: showAccent compares it with the accent red, so an open button
// must keep exactly that colour.
FlatButton::Style colorButtonStyle(bool open)
{
    FlatButton::Style s = FlatButton::Style::filled(open ? PanelStyle::accentRed() : withOpacity(Qt::white, 0.1));
    s.border = PanelStyle::defaultBorderColor();
    s.cornerRadius = 6;
    s.font = paint::font(paint::FontDesign::Default, 11, paint::FontWeight::Bold);
    s.padding = {4, 12, 4, 12};
    return s;
}

// A colour button: its title, and "Color" under it at 10 points and 80 %.
class ColorModeButton : public FlatButton {
public:
    // The base class gets an empty title because paintEvent draws both lines itself; the
    // accessible name therefore has to be set by hand.
    ColorModeButton(const QString& title, QWidget* parent)
        : FlatButton(QString(), colorButtonStyle(false), parent)
        , title_(title)
    {
        setAccessibleName(title + QStringLiteral(" Color"));
    }
    // The sum mirrors the offsets in paintEvent and must change with them. Line heights of 13 and
    // 12 would give 12 + 13 + 4 + 12 + 12 = 53. The width counts the title alone, plus the 4
    // points left free at each side.
    QSize sizeHint() const override
    {
        const double h = 12 + paint::lineHeight(titleFont()) + 4 + paint::lineHeight(colorFont()) + 12;
        return QSize(int(std::ceil(paint::textWidth(titleFont(), title_))) + 8, int(std::ceil(h)));
    }
    // A small minimum width lets the three buttons shrink evenly with a narrow panel, while the
    // height stays fixed.
    QSize minimumSizeHint() const override { return QSize(20, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base paints first, so that the two lines land on top of its fill and border.
        FlatButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double top = 12, h1 = paint::lineHeight(titleFont()), h2 = paint::lineHeight(colorFont());
        paint::drawLine(p, QRectF(4, top, width() - 8, h1), title_,
                        paint::TextStyle(titleFont(), Qt::white, Qt::AlignCenter));
        paint::drawLine(p, QRectF(4, top + h1 + 4, width() - 8, h2), QStringLiteral("Color"),
                        paint::TextStyle(colorFont(), withOpacity(Qt::white, 0.8), Qt::AlignCenter));
    }

private:
    static QFont titleFont() { return paint::font(paint::FontDesign::Default, 11, paint::FontWeight::Bold); }
    static QFont colorFont() { return paint::font(paint::FontDesign::Default, 10); }
    QString title_;
};

} // namespace

ColorStyleSection::ColorStyleSection(PanelPartContext& context, QWidget* parent)
    : QWidget(parent)
    , model_(context.model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    row_ = new QWidget(this);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The order must follow the values of ColorEditMode, since index i is cast to the mode here
    // and in the loops below.
    const char* titles[] = {"Back Ground", "Border", "Font"};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The title over "Color" at 10 points and 80 %.
        buttons_[i] = new ColorModeButton(QString::fromLatin1(titles[i]), row_);
        buttons_[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(buttons_[i], 1);
        connect(buttons_[i], &FlatButton::clicked, this, [this, i] { openPicker(model_, ColorEditMode(i)); });
    }
    column->addWidget(row_);
    // The whole row is the anchor, not the clicked button, so it is the same for all three
    // colours.
    context.panel.trackAnchor(row_, PanelAnchor::ColorPicker);

    FlatButton::Style resetStyle = FlatButton::Style::filled(withOpacity(Qt::white, 0.08), withOpacity(Qt::white, 0.85));
    resetStyle.border = withOpacity(PanelStyle::defaultBorderColor(), 0.6);
    resetStyle.font = paint::font(paint::FontDesign::Default, 11, paint::FontWeight::Bold);
    resetStyle.padding = {8, 8, 8, 8};
    resetStyle.spacing = 6;
    reset_ = new FlatButton(QStringLiteral("Reset to Default"), resetStyle, this);
    reset_->setSymbol(QStringLiteral("arrow.counterclockwise"));
    reset_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(reset_);
    connect(reset_, &FlatButton::clicked, this, [this] { resetColors(model_); });

    connect(&model_, &ButtonAssignPanelModel::drawersChanged, this, &ColorStyleSection::showAccent);
    connect(&model_, &ButtonAssignPanelModel::colorPickerChanged, this, &ColorStyleSection::showAccent);
    connect(&model_, &ButtonAssignPanelModel::draftChanged, this, &ColorStyleSection::colorsMayHaveChanged);
    // Taking the present colours now keeps the first draft change from counting as a colour change
    // when it touched something else.
    for (size_t i = 0; i < seen_.size(); ++i)
        seen_[i] = colorOf(model_.binding(), ColorEditMode(i));
    // The drawer may already be open when the section is built, and no signal would then report
    // it.
    showAccent();
}

// The drawer opens last: showAccent and the picker's loading both read the mode, and the picker
// prefers the starting colour given here to the PAD's own field. The colour is read with the mode
// passed in, so it belongs to the same field.
void ColorStyleSection::openPicker(ButtonAssignPanelModel& model, ColorEditMode mode)
{
    model.setColorPickerMode(mode);
    model.setInitialColorForPicker(colorOf(model.binding(), mode));
    model.setDrawerOpen(PanelDrawer::ColorPicker, true, FlagAnimation::EaseIn);
}

// All fields change on one copy and reach the draft in a single edit. The preset ids are dropped
// along with the colours, or the picker would highlight a preset the PAD no longer shows. Border
// and font go to "clear", while the fill gets an empty text.
void ColorStyleSection::resetColors(ButtonAssignPanelModel& model)
{
    ButtonConfig pad = model.binding();
    pad.fillColor = QString();
    pad.presetFillId.reset();
    pad.borderColor = QStringLiteral("clear");
    pad.presetBorderId.reset();
    pad.iconColor = QStringLiteral("clear");
    pad.presetIconId.reset();
    pad.colorClass = QStringLiteral("standby-gray");
    model.editDraft(pad);
}

// Runs on drawer and picker changes alike, and restyles only a button whose lit state differs.
// With the drawer closed, none is lit, whatever the mode.
void ColorStyleSection::showAccent()
{
    const bool open = model_.isDrawerOpen(PanelDrawer::ColorPicker);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const bool lit = open && model_.colorPickerMode() == ColorEditMode(i);
        if ((buttons_[i]->buttonStyle().fill == PanelStyle::accentRed()) != lit)
            buttons_[i]->setButtonStyle(colorButtonStyle(lit));
    }
}

// Only the colour texts are compared, so a change of preset id alone applies nothing.
void ColorStyleSection::colorsMayHaveChanged()
{
    bool changed = false;
    for (size_t i = 0; i < seen_.size(); ++i) {
        const auto now = colorOf(model_.binding(), ColorEditMode(i));
        changed = changed || now != seen_[i];
        // Each remembered colour is updated before applyDraft runs, so a draft change raised from
        // within it finds no difference and does not apply again.
        seen_[i] = now;
    }
    // A colour from anywhere (the picker's bindings included) reaches the editor at once.
    if (changed)
        model_.applyDraft();
}

// The section belongs to the parent widget, which deletes it.
QWidget* makeColorStyleSection(PanelPartContext& context, QWidget* parent)
{
    return new ColorStyleSection(context, parent);
}

} // namespace kestrune
