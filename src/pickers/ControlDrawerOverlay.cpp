/*
 * Shows the state of a ControlDrawerModel in widgets and turns clicks back into calls on that
 * model. The handlers connected in the constructor set a value there, and the model's changed
 * signal runs refresh, which reads the categories, options and bar values again. The custom editor
 * is the one piece of state held here: refreshCustom makes it when its category is entered and
 * lets go of it on leaving, and apply runs its save before the drawer closes.
 */
#include "pickers/ControlDrawerOverlay.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/SegmentedControl.h"

#include <QPainter>

namespace kestrune {

using namespace paint;

namespace {

// Titles are read as UTF-8 because the direction titles hold arrows outside Latin-1; the stored
// values are plain ASCII, so the rest of the code reads those as Latin-1.
QStringList titlesOf(const QList<ControlDrawerModel::Choice>& choices)
{
    QStringList titles;
    for (const auto& c : choices)
        titles << QString::fromUtf8(c.title);
    return titles;
}

// Maps a stored value to its segment, so "ccw_plus" among the direction choices gives 1. A value
// that is not in the list gives -1, which refreshBar passes on as the current index.
int indexOf(const QList<ControlDrawerModel::Choice>& choices, const QString& value)
{
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (value == QLatin1String(choices[i].value))
            return int(i);
    return -1;
}

// The segments keep the order of choices, which lets the activated handlers use the segment's
// index directly as an index into the same list.
controls::SegmentedControl* makeSegments(const QList<ControlDrawerModel::Choice>& choices, QWidget* parent)
{
    auto* s = new controls::SegmentedControl(titlesOf(choices), parent);
    controls::SegmentedControl::Style style = controls::SegmentedControl::Style::modeTabs();
    style.textColor = withOpacity(Qt::white, 0.75);
    style.font = paint::font(FontDesign::Default, 11, FontWeight::Semibold);
    style.verticalPadding = 4;
    s->setSegmentStyle(style);
    return s;
}

// The option column of a category with nothing to offer.
class NotAvailable : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The notice is centred across the widget, its top 36 below the upper edge.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const TextStyle style(paint::font(FontDesign::Default, 11, FontWeight::Bold),
                              controls::ControlPalette::grey(), Qt::AlignHCenter | Qt::AlignTop);
        drawLine(p, QRectF(rect()).adjusted(6, 6 + 30, -6, 0), QStringLiteral("Not Available"), style);
    }
};

} // namespace

// draft_ is declared before model_ and so is initialised first: it takes its copy while the
// parameter is still whole, and only then does model_ move from it. Swapping the two members in
// the class would leave draft_ copying a moved-from draft.
ControlDrawerOverlay::ControlDrawerOverlay(DrawerDraft draft, const Frame& frame, QWidget* layer,
                                           ControlCustomEditorFactory customEditor,
                                           ControlDrawerModel::ScreenCount screens)
    : CatalogueDrawerView(DrawerKind::Control, layer, frame, false, true)
    , draft_(draft)
    , makeCustom_(std::move(customEditor))
    , model_(std::move(draft), std::move(screens))
{
    display_ = new controls::MenuPicker(settingsBar());
    // A screen plugged in since the drawer opened is listed when the menu opens.
    connect(display_, &controls::MenuPicker::pressed, this, &ControlDrawerOverlay::refreshDisplayMenu);
    connect(display_, &controls::MenuPicker::activated, this,
            [this](int, const QVariant& v) { model_.setSelectedDisplayId(uint8_t(v.toUInt())); });

    axis_ = makeSegments(ControlDrawerModel::axisChoices(), settingsBar());
    connect(axis_, &controls::SegmentedControl::activated, this, [this](int i) {
        model_.setScrollAxis(QString::fromLatin1(ControlDrawerModel::axisChoices()[i].value));
    });
    direction_ = makeSegments(ControlDrawerModel::directionChoices(), settingsBar());
    connect(direction_, &controls::SegmentedControl::activated, this, [this](int i) {
        model_.setScrollDirection(QString::fromLatin1(ControlDrawerModel::directionChoices()[i].value));
    });

    dpi_ = new controls::MenuPicker(settingsBar());
    controls::MenuPicker::Style dpiStyle = controls::MenuPicker::Style::borderless();
    dpiStyle.padding = {6, 3, 6, 3};
    dpi_->setPickerStyle(dpiStyle);
    // Filled once, since the speeds are a fixed list, unlike the displays. Each item stores its
    // value as a string, the type that refreshBar later passes to setCurrentValue and that the
    // handler below reads back.
    for (const auto& choice : ControlDrawerModel::dpiChoices())
        dpi_->addItem(QString::fromLatin1(choice.title), QString::fromLatin1(choice.value));
    connect(dpi_, &controls::MenuPicker::activated, this,
            [this](int, const QVariant& v) { model_.setScrollDPI(v.toString()); });

    close_ = makeFooterButton(QStringLiteral("Close"), frame.accent, this);
    connect(close_, &controls::FlatButton::clicked, this, &ControlDrawerOverlay::closeDrawer);
    apply_ = makeFooterButton(QStringLiteral("Apply"), frame.accent, this);
    apply_->hide();
    connect(apply_, &controls::FlatButton::clicked, this, &ControlDrawerOverlay::apply);

    // A copy: the choice rebuilds the catalogue the option lies in.
    connectColumns(model_, [this](const ControlDrawerOption& o) { model_.chooseOption(ControlDrawerOption(o)); });

    connect(&model_, &CatalogueDrawerModel::changed, this, &ControlDrawerOverlay::refresh);
    // Connected to changed beforehand, so a change that appeared announces is shown. The direct
    // refresh after it fills the widgets even when nothing was announced.
    model_.appeared();
    refresh();
}

// customView_ is a QPointer, so an editor that has already been destroyed reads as null here; its
// save is then skipped and the drawer just closes.
void ControlDrawerOverlay::apply()
{
    // The save runs before the drawer goes: closing first would drop the
    // editor before it had written anything. It runs from a copy, since
    // the URL it writes can take the drawer off its category and drop it.
    if (customView_ && saveMacro_) {
        const std::function<void()> save = saveMacro_;
        save();
    }
    closeDrawer();
}

// Rebuilds the items from the model at each call, so the current value and title have to be set
// again after the clear. Ids go in as uint and are looked up as uint, which keeps both sides the
// same QVariant type.
void ControlDrawerOverlay::refreshDisplayMenu()
{
    display_->clear();
    for (const auto& [title, id] : model_.displayMenuItems())
        display_->addItem(title, uint(id));
    display_->setCurrentValue(uint(model_.selectedDisplayId()));
    display_->setTitle(model_.displayMenuTitle());
}

void ControlDrawerOverlay::refreshBar()
{
    using Item = DrawerBarItem;
    const QString& category = model_.selectedCategoryName();
    std::vector<Item> items;
    const bool dimmer = category == QLatin1String(ControlDrawerModel::dimmerCategory);
    const bool scroll = category == QLatin1String(ControlDrawerModel::scrollCategory);
    // setItems shows the controls it is given but does not hide those it no longer holds, and they
    // stay children of the bar. Each control is therefore hidden or shown here by category;
    // otherwise the display menu would linger over the scroll controls.
    display_->setVisible(dimmer);
    for (QWidget* w : {static_cast<QWidget*>(axis_), static_cast<QWidget*>(direction_), static_cast<QWidget*>(dpi_)})
        w->setVisible(scroll);
    if (dimmer) {
        refreshDisplayMenu();
        settingsBar()->setCaptionFont(paint::font(FontDesign::Default, 15, FontWeight::Bold));
        items = {{Item::Kind::Caption, QStringLiteral("Display:")}, {Item::Kind::Control, {}, display_, 140}};
    } else if (scroll) {
        axis_->setCurrentIndex(indexOf(ControlDrawerModel::axisChoices(), model_.scrollAxis()));
        direction_->setCurrentIndex(indexOf(ControlDrawerModel::directionChoices(), model_.scrollDirection()));
        dpi_->setCurrentValue(model_.scrollDPI());
        dpi_->setTitle(model_.dpiMenuTitle());
        settingsBar()->setCaptionFont(paint::font(FontDesign::Default, 13, FontWeight::Bold));
        // On one row the controls take 110 + 140 + 65 = 315 and the gaps 4 + 12 + 4 + 12 + 4 = 36,
        // so 351 plus the three captions. In a narrower bar drawerBarRows moves a caption down
        // together with its control.
        items = {{Item::Kind::Caption, QStringLiteral("Axis:")},       {Item::Kind::Control, {}, axis_, 110, 4},
                 {Item::Kind::Caption, QStringLiteral("Dir:"), {}, 0, 12}, {Item::Kind::Control, {}, direction_, 140, 4},
                 {Item::Kind::Caption, QStringLiteral("DPI:"), {}, 0, 12}, {Item::Kind::Control, {}, dpi_, 65, 4}};
    }
    // For a category other than these two the list is empty, and the bar keeps the height of one
    // caption line.
    settingsBar()->setItems(std::move(items));
}

void ControlDrawerOverlay::refreshCustom()
{
    const bool custom = model_.isCustomShown();
    const ControlDrawerCategory* category = model_.selectedCategory();
    // Custom counts as empty only without an editor factory, since its options are not shown
    // anyway. When no category matches the selection, the result is false and no notice appears.
    const bool empty = custom ? !makeCustom_ : category && category->options.isEmpty();
    // The test on customView_ keeps the present editor through repeated refreshes: a change to the
    // draft while custom is shown must not replace it and lose what the user has entered.
    if (custom && !customView_ && makeCustom_) {
        const ControlCustomEditor editor = makeCustom_(draft_, this);
        customView_ = editor.view;
        saveMacro_ = editor.saveMacro;
        setOptionContent(editor.view);
    } else if (!custom && customView_) {
        customView_ = nullptr;
        saveMacro_ = {};
        setOptionContent(nullptr);
    }
    if (empty && !notice_) {
        setOptionContent(notice_ = new NotAvailable(this));
    } else if (!empty && notice_) {
        notice_ = nullptr;
        setOptionContent(nullptr);
    }

    // Beside Apply, Close is the quiet one.
    controls::FlatButton::Style closeStyle = close_->buttonStyle();
    closeStyle.fill = custom ? withOpacity(Qt::white, 0.15) : withOpacity(accent(), 0.8);
    closeStyle.border = custom ? withOpacity(Qt::white, 0.2) : QColor(Qt::transparent);
    close_->setButtonStyle(closeStyle);
    // With no editor there is nothing for Apply to save.
    if (custom && customView_)
        setFooterButtons({close_, apply_});
    else
        setFooterButtons({close_});
}

// Runs on each change of the model, so it must stay cheap to repeat and must not write to the
// model. Placing and laying out come last, once the bar's items, the option content and the footer
// are those of the new state.
void ControlDrawerOverlay::refresh()
{
    showCategories(model_.categories(), model_.selectedCategoryName());

    QList<DrawerRow> options;
    // In custom the rows are left empty, since the editor takes the column. Elsewhere the mark is
    // only a stronger fill, so choosing another option leaves the texts alone and setRows just
    // repaints.
    if (const ControlDrawerCategory* c = model_.selectedCategory(); c && !model_.isCustomShown())
        for (const ControlDrawerOption& o : c->options)
            options.append({{}, o.name, model_.isOptionSelected(o.url) ? 0.9 : 0.2});
    optionList()->setRows(options);

    refreshBar();
    refreshCustom();
    place();
    layOutContent();
}

} // namespace kestrune
