/*
 * Puts the drawer's menus, lists and Close button around a MonitorDrawerModel. The widgets hold no
 * state of their own that counts: a pick calls a model setter or applyOption, the model emits
 * changed(), and refresh() fills the columns and menus again from the model. The constructor must
 * connect that signal before it calls appeared(), or selections read from the draft would go
 * unseen.
 */
#include "pickers/MonitorDrawerOverlay.h"

#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/MenuPicker.h"

namespace kestrune {

MonitorDrawerOverlay::MonitorDrawerOverlay(DrawerDraft draft, const Frame& frame, QWidget* layer,
                                           MonitorDrawerModel::VolumeSource volumes)
    : CatalogueDrawerView(DrawerKind::Monitor, layer, frame, true, false)
    , model_(std::move(draft), std::move(volumes))
{
    interval_ = new controls::MenuPicker(settingsBar());
    // The seconds travel as a qlonglong in the item's value; the title is for display alone, so
    // the handler does not parse it.
    for (const auto& choice : MonitorDrawerModel::intervalChoices())
        interval_->addItem(QString::fromLatin1(choice.title), QVariant::fromValue<qlonglong>(choice.seconds));
    connect(interval_, &controls::MenuPicker::activated, this,
            [this](int, const QVariant& v) { model_.setUpdateInterval(v.toLongLong()); });

    timezone_ = new controls::MenuPicker(settingsBar());
    for (const auto& choice : MonitorDrawerModel::timezoneChoices())
        timezone_->addItem(QString::fromLatin1(choice.title), QString::fromLatin1(choice.id));
    connect(timezone_, &controls::MenuPicker::activated, this,
            [this](int, const QVariant& v) { model_.setSelectedTimezoneId(v.toString()); });

    volume_ = new controls::MenuPicker(settingsBar());
    // A disk mounted since the drawer opened is listed when the menu opens.
    connect(volume_, &controls::MenuPicker::pressed, this, [this] { model_.reloadVolumes(); });
    connect(volume_, &controls::MenuPicker::activated, this,
            [this](int, const QVariant& v) { model_.setSelectedDiskName(v.toString()); });

    close_ = makeFooterButton(QStringLiteral("Close"), frame.accent, this);
    connect(close_, &controls::FlatButton::clicked, this, &MonitorDrawerOverlay::closeDrawer);
    setFooterButtons({close_});

    // A copy: the pick rebuilds the catalogue the option lies in.
    connectColumns(model_, [this](const MonitorDrawerOption& o) { model_.applyOption(MonitorDrawerOption(o)); });

    connect(&model_, &CatalogueDrawerModel::changed, this, &MonitorDrawerOverlay::refresh);
    model_.appeared();
    // Needed even after appeared(): a draft that matches the initial selections changes nothing,
    // so no signal would fill the lists.
    refresh();
}

void MonitorDrawerOverlay::refreshMenus()
{
    // Cleared first because a draft may hold an interval the menu does not offer. With 30 no item
    // is current, yet the title below reads "30s".
    interval_->setCurrentIndex(-1);
    for (int i = 0; i < interval_->count(); ++i)
        if (interval_->itemValue(i).toLongLong() == model_.updateInterval())
            interval_->setCurrentIndex(i);
    interval_->setTitle(model_.intervalMenuLabel());
    interval_->setEnabled(model_.isIntervalEnabled());

    timezone_->setCurrentValue(model_.selectedTimezoneId());
    timezone_->setTitle(model_.timezoneMenuLabel());

    // The volumes can change while the drawer is open, so the items are rebuilt at each refresh.
    // With no disk chosen the first volume is made current, the same one the DISK options name.
    volume_->clear();
    for (const QString& name : model_.volumeNames())
        volume_->addItem(name, name);
    volume_->setCurrentValue(model_.selectedDiskName().isEmpty() && !model_.volumeNames().isEmpty()
                                 ? model_.volumeNames().first()
                                 : model_.selectedDiskName());
    volume_->setTitle(model_.volumeMenuLabel());

    using Item = DrawerBarItem;
    const double dimmed = model_.isIntervalEnabled() ? 1.0 : controls::ControlPalette::disabledOpacity;
    std::vector<Item> items = {{Item::Kind::Caption, QStringLiteral("Update Interval:"), nullptr, 0, 0, dimmed},
                               {Item::Kind::Control, {}, interval_, 80}};
    // The pickers are children of the bar throughout, so one that gets no item below has to be
    // hidden here.
    timezone_->setVisible(model_.isClockCategoryShown());
    volume_->setVisible(model_.isDiskCategoryShown());
    if (model_.isClockCategoryShown())
        items.insert(items.end(), {{Item::Kind::Caption, QStringLiteral("Timezone:"), nullptr, 0, 16},
                                   {Item::Kind::Control, {}, timezone_, 120}});
    if (model_.isDiskCategoryShown())
        items.insert(items.end(), {{Item::Kind::Caption, QStringLiteral("Volume:"), nullptr, 0, 16},
                                   {Item::Kind::Control, {}, volume_, 140}});
    settingsBar()->setItems(std::move(items));
}

void MonitorDrawerOverlay::refresh()
{
    showCategories(model_.categories(), model_.selectedCategoryName());

    QList<DrawerRow> options;
    // Without a matching category the list is set empty, which clears the previous category's
    // rows. The draft's own option gets 0.9, the others 0.2.
    if (const MonitorDrawerCategory* c = model_.selectedCategory())
        for (const MonitorDrawerOption& o : c->options)
            options.append({{}, o.name, model_.isOptionSelected(o) ? 0.9 : 0.2});
    optionList()->setRows(options);

    refreshMenus();
    // Placing and layout follow once the rows and bar items are set, since the number of rows
    // varies with the category.
    place();
    layOutContent();
}

} // namespace kestrune
