/*
 * Holds the CONTROL drawer's selections and keeps them in step with the draft's action URL, in
 * both directions. A display or scroll setter that sees a change stores it, rebuilds the catalogue
 * and then rewrites a matching draft. readBack goes the other way and feeds a URL's values through
 * the same setters. The rewrites return early while isSyncingState() is true, which is what keeps
 * a read-back from writing to the draft it is reading.
 */
#include "pickers/ControlDrawerModel.h"

#include "model/NumberText.h"
#include "pickers/DrawerUrl.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace kestrune {

namespace {

QString knobType(const QString& url)
{
    // A URL without a type counts as the first skin, the same default that applyScrollChange
    // writes.
    return drawerQueryValue(url, QStringLiteral("type")).value_or(QStringLiteral("rotary"));
}

// A display number as the dimmer reads it: 0 (all) for anything but 0 to 255.
uint8_t displayIdOf(const std::optional<QString>& text)
{
    const auto n = text ? parseWholeInt64(*text) : std::nullopt;
    // The range is checked before the cast, which would turn 300 into display 44.
    return n && *n >= 0 && *n <= 255 ? uint8_t(*n) : 0;
}

} // namespace

const QList<ControlDrawerModel::Choice>& ControlDrawerModel::axisChoices()
{
    static const QList<Choice> choices = {{"X (H)", "x"}, {"Y (V)", "y"}};
    return choices;
}

const QList<ControlDrawerModel::Choice>& ControlDrawerModel::directionChoices()
{
    static const QList<Choice> choices = {{"\u21BB CW (+)", "cw_plus"}, {"\u21BA CCW (+)", "ccw_plus"}};
    return choices;
}

const QList<ControlDrawerModel::Choice>& ControlDrawerModel::dpiChoices()
{
    static const QList<Choice> choices = {{"0.5x (Slow)", "0.5"},  {"1.0x (Normal)", "1.0"}, {"1.5x (Fast)", "1.5"},
                                          {"2.0x (Speed)", "2.0"}, {"3.0x (Turbo)", "3.0"}};
    return choices;
}

ControlDrawerModel::ControlDrawerModel(DrawerDraft draft, ScreenCount screens, QObject* parent)
    : CatalogueDrawerModel(std::move(draft), parent)
    , screens_(std::move(screens))
{
    // The default asks Qt at each call, so a screen plugged in later is counted the next time the
    // menu is built.
    if (!screens_)
        screens_ = [] { return int(QGuiApplication::screens().size()); };
    rebuild();
}

void ControlDrawerModel::rebuild()
{
    // The whole list is replaced, so a pointer from selectedCategory() or a reference to an option
    // does not survive this call.
    categories_ = controlCategories(inputs_);
    emit changed();
}

// ---- selections ---------------------------------------------------------------

void ControlDrawerModel::setSelectedCategoryName(const QString& name)
{
    if (name == selectedCategoryName_)
        return;
    selectedCategoryName_ = name;
    emit changed();
}

void ControlDrawerModel::setSelectedDisplayId(uint8_t id)
{
    // An unchanged value stops here, so neither the catalogue nor the draft is touched.
    if (id == inputs_.selectedDisplayId)
        return;
    inputs_.selectedDisplayId = id;
    // The rows are rebuilt before the draft is rewritten, so whoever reacts to the commit finds
    // option URLs that already carry the new display.
    rebuild();
    applyDisplayChange(id);
}

void ControlDrawerModel::setScrollAxis(const QString& axis)
{
    if (axis == inputs_.scrollAxis)
        return;
    inputs_.scrollAxis = axis;
    rebuild();
    applyScrollChange();
}

void ControlDrawerModel::setScrollDirection(const QString& direction)
{
    if (direction == inputs_.scrollDirection)
        return;
    inputs_.scrollDirection = direction;
    rebuild();
    applyScrollChange();
}

void ControlDrawerModel::setScrollDPI(const QString& dpi)
{
    // Compared as text: "1" read from a URL differs from "1.0" and is stored as it came.
    if (dpi == inputs_.scrollDPI)
        return;
    inputs_.scrollDPI = dpi;
    rebuild();
    applyScrollChange();
}

// ---- what the view shows --------------------------------------------------------

const ControlDrawerCategory* ControlDrawerModel::selectedCategory() const
{
    // A name that is not in the catalogue gives null, which callers have to check; the setter
    // accepts any name.
    for (const ControlDrawerCategory& c : categories_)
        if (c.name == selectedCategoryName_)
            return &c;
    return nullptr;
}

double ControlDrawerModel::contentHeight() const
{
    if (isCustomShown())
        return customContentHeight;
    const bool withBar =
        selectedCategoryName_ == QLatin1String(dimmerCategory) || selectedCategoryName_ == QLatin1String(scrollCategory);
    qsizetype rows = categories_.size();
    if (const ControlDrawerCategory* c = selectedCategory())
        rows = std::max(rows, c->options.size());
    // The longer column decides. With nine categories, ten clipboard options need 48 + 380 + 16 =
    // 444, and the nine dimmer skins with the bar need 92 + 342 + 16 = 450.
    return (withBar ? 92 : 48) + 38 * double(rows) + 16;
}

QString ControlDrawerModel::displayMenuTitle() const
{
    return inputs_.selectedDisplayId == 0 ? QStringLiteral("ALL")
                                          : QStringLiteral("Display %1").arg(int(inputs_.selectedDisplayId));
}

QList<std::pair<QString, uint8_t>> ControlDrawerModel::displayMenuItems() const
{
    // Display k is the k-th screen in the dimmer's order, the main one first.
    const int n = std::clamp(screens_(), 1, 255);
    // The clamp lists one display even when no screen is reported, and keeps k within a uint8_t,
    // with 0 left for all. Three screens give ALL, Display 1 (Main), Display 2 (Ext 1) and Display
    // 3 (Ext 2).
    QList<std::pair<QString, uint8_t>> items = {{QStringLiteral("ALL (All Displays)"), 0}};
    for (int k = 1; k <= n; ++k)
        items.append({k == 1 ? QStringLiteral("Display 1 (Main)") : QStringLiteral("Display %1 (Ext %2)").arg(k).arg(k - 1),
                      uint8_t(k)});
    return items;
}

// ---- marking and choosing -----------------------------------------------------------

bool ControlDrawerModel::isOptionSelected(const QString& optionURL) const
{
    const QString current = draft().actionURL;
    if (current == optionURL)
        return true;
    // A knob row is matched by its skin, since the draft's other values may differ from the row's:
    // a draft with target=2 and type=rotary_dj marks DJ Mixer even in rows built for target=0.
    // Both URLs must share the prefix, so a volume knob marks no dimmer row.
    for (const char* knob : {"sys://dimmer", "sys://scroll", "sys://volume"})
        if (current.startsWith(QLatin1String(knob)) && optionURL.startsWith(QLatin1String(knob)))
            return knobType(current) == knobType(optionURL);
    return false;
}

void ControlDrawerModel::chooseOption(const ControlDrawerOption& option)
{
    // What is needed is copied out of the option before the commit, because the option may lie in
    // the catalogue that a rebuild replaces.
    ButtonConfig d = draft();
    d.actionURL = option.url;
    d.label = option.defaultLabel;
    d.emoji.clear();
    commit(d);
}

// ---- rewrites -----------------------------------------------------------------

void ControlDrawerModel::applyDisplayChange(uint8_t target)
{
    if (isSyncingState())
        return;
    ButtonConfig d = draft();
    if (!d.actionURL.startsWith(u"sys://dimmer"))
        return;
    // A URL we cannot read stays as it is, and so does its label.
    const auto url = DrawerUrl::parse(d.actionURL);
    if (!url)
        return;
    // Other items keep their order, and repeated targets shrink to one at the end:
    // "target=1&type=rotary" with display 3 becomes type=rotary, then target=3. A URL without a
    // query starts from an empty list.
    QList<UrlQueryItem> items = url->query.value_or(QList<UrlQueryItem>());
    items.removeIf([](const UrlQueryItem& item) { return item.name == u"target"; });
    items.append({QStringLiteral("target"), QString::number(target)});
    d.actionURL = withQueryItems(d.actionURL, items);
    d.label = dimmerLabel(target);
    commit(d);
}

void ControlDrawerModel::applyScrollChange()
{
    if (isSyncingState())
        return;
    ButtonConfig d = draft();
    if (!d.actionURL.startsWith(u"sys://scroll"))
        return;
    const auto url = DrawerUrl::parse(d.actionURL);
    if (!url)
        return;
    // The item list below is written anew, unlike the dimmer's, so the type has to be fetched from
    // the old URL first or the knob would lose its skin. Items such as an older "direction" are
    // not carried over.
    const QString type = url->queryValue(QStringLiteral("type")).value_or(QStringLiteral("rotary"));
    d.actionURL = withQueryItems(d.actionURL, {{QStringLiteral("axis"), inputs_.scrollAxis},
                                               {QStringLiteral("dir"), inputs_.scrollDirection},
                                               {QStringLiteral("dpi"), inputs_.scrollDPI},
                                               {QStringLiteral("type"), type}});
    d.label = scrollLabel(inputs_.scrollAxis);
    commit(d);
}

// ---- read-back ----------------------------------------------------------------

void ControlDrawerModel::readBack(const QString& u)
{
    if (u == u"sys://control") {
        setSelectedCategoryName(categories_.isEmpty() ? QString::fromLatin1(dimmerCategory) : categories_.first().name);
    } else if (u.startsWith(u"sys://dimmer")) {
        setSelectedCategoryName(QString::fromLatin1(dimmerCategory));
        // A missing target selects all displays, whereas a scroll item missing below leaves its
        // selection as it was.
        setSelectedDisplayId(displayIdOf(drawerQueryValue(u, QStringLiteral("target"))));
    } else if (u.startsWith(u"sys://scroll")) {
        setSelectedCategoryName(QString::fromLatin1(scrollCategory));
        const auto url = DrawerUrl::parse(u);
        if (!url)
            return;
        if (const auto axis = url->queryValue(QStringLiteral("axis")))
            setScrollAxis(*axis);
        // "dir" wins when both spellings are present; "direction" is read but not written by this
        // model.
        if (const auto dir = url->queryValue(QStringLiteral("dir")))
            setScrollDirection(*dir);
        else if (const auto direction = url->queryValue(QStringLiteral("direction")))
            setScrollDirection(*direction);
        if (const auto dpi = url->queryValue(QStringLiteral("dpi")))
            setScrollDPI(*dpi);
    } else if (u.startsWith(u"sys://volume")) {
        setSelectedCategoryName(QString::fromLatin1(volumeCategory));
    } else if (u.startsWith(u"sys://macro?custom=") || (u.startsWith(u"sys://shortcut?") && u.contains(u"custom=true"))) {
        setSelectedCategoryName(QString::fromLatin1(customCategory));
    } else {
        // The option the URL is, else the one it extends by more items
        // ("sys://macro?id=win_capture" is not "...win_capture_clip").
        for (const bool exact : {true, false})
            for (const ControlDrawerCategory& c : categories_)
                for (const ControlDrawerOption& o : c.options)
                    if (exact ? u == o.url : u.startsWith(o.url + u'&'))
                        return setSelectedCategoryName(c.name);
    }
}

} // namespace kestrune
