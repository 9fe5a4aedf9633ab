/*
 * Keeps the drawer's selections and the draft's action URL in step in both directions. readBack
 * turns the draft into selections through the ordinary setters; a user's pick goes through the
 * same setters, whose handlers rewrite the draft unless isSyncingState() says a read-back is
 * running. The volume list and the chosen disk shape the catalogue, so a change of either rebuilds
 * it, while category, interval and time zone leave it alone. Setters store first, then act, then
 * emit changed(), from which the view redraws itself.
 */
#include "pickers/MonitorDrawerModel.h"

#include "model/NumberText.h"
#include "pickers/DrawerUrl.h"

#include <algorithm>

namespace kestrune {

namespace {

// These names are the catalogue's keys. Renaming a category there without changing it here would
// switch off its time zone menu.
bool isClockCategory(const QString& name) { return name == u"Digital\nCLOCK" || name == u"Analog\nCLOCK"; }

// The categories whose PADs keep an interval of their own.
bool hasFixedInterval(const QString& name)
{
    static const QStringList fixed = {"Digital\nCLOCK", "Analog\nCLOCK", "VEXOR\nTimer", "DISK",
                                      "Wi-Fi",          "VU\nMETER",     "Kitchen\nTimer"};
    return fixed.contains(name);
}

// The kinds of MONITOR URL with their categories, in the order a text is
// searched for them; a clock's category depends on whether it is digital.
const std::pair<const char*, const char*> kinds[] = {
    {"cpu_core", "CPU\nCORE"},      {"cpu", "CPU\nAVR"},    {"gpu", "GPU"},
    {"mem", "MEMORY"},              {"bat", "BATT\nPower"}, {"wifi", "Wi-Fi"},
    {"vexortimer", "VEXOR\nTimer"}, {"kitchentimer", "Kitchen\nTimer"},
    {"disk", "DISK"},               {"clock", nullptr},     {"vumeter", "VU\nMETER"},
};

QString categoryName(const char* name, bool digital)
{
    if (name)
        return QString::fromUtf8(name);
    return digital ? QStringLiteral("Digital\nCLOCK") : QStringLiteral("Analog\nCLOCK");
}

// The category of a "sys://monitor/<kind>" URL, by its kind.
std::optional<QString> categoryOf(const DrawerUrl& url)
{
    if (!url.isSys(QStringLiteral("monitor")))
        return std::nullopt;
    const QString kind = url.firstPathSegment();
    const bool digital = url.queryValue(QStringLiteral("format")).value_or(QString()).startsWith(u"digital");
    // The whole segment is compared, so "cpu" does not catch "cpu_core". The digital flag matters
    // for the clock alone: a kitchentimer with format=digital1 is still the kitchen timer.
    for (const auto& [k, name] : kinds)
        if (kind == QLatin1String(k))
            return categoryName(name, digital);
    return std::nullopt;
}

// The category of a text that does not parse as a URL (a DISK URL with a raw
// space, a hand-edited file): the first kind the text holds anywhere.
std::optional<QString> categoryByText(const QString& u)
{
    // This is a substring search, so the table's order counts: "/cpu_core" also contains "/cpu"
    // and has to be tried first.
    for (const auto& [k, name] : kinds)
        if (u.contains(u'/' + QLatin1String(k)))
            return categoryName(name, u.contains(u"digital"));
    return std::nullopt;
}

} // namespace

const QList<MonitorDrawerModel::IntervalChoice>& MonitorDrawerModel::intervalChoices()
{
    static const QList<IntervalChoice> choices = {{"2s", 2}, {"5s", 5}, {"10s", 10}, {"60s", 60}};
    return choices;
}

const QList<MonitorDrawerModel::TimezoneChoice>& MonitorDrawerModel::timezoneChoices()
{
    static const QList<TimezoneChoice> choices = {
        {"Local Time", "Local"},           {"UTC (GMT)", "UTC"},           {"Tokyo", "Asia/Tokyo"},
        {"New York", "America/New_York"},  {"London", "Europe/London"},    {"Paris", "Europe/Paris"},
        {"Sydney", "Australia/Sydney"},    {"Los Angeles", "America/Los_Angeles"},
    };
    return choices;
}

MonitorDrawerModel::MonitorDrawerModel(DrawerDraft draft, VolumeSource volumes, QObject* parent)
    : CatalogueDrawerModel(std::move(draft), parent)
    , volumeSource_(std::move(volumes))
{
    // Builds the catalogue at once, so the categories exist before the draft is read back.
    reloadVolumes();
}

void MonitorDrawerModel::reloadVolumes()
{
    QStringList now = volumeSource_ ? volumeSource_() : QStringList();
    // The second test lets the first call through: with no volumes the new list equals the initial
    // empty one, and the catalogue would otherwise stay empty.
    if (now == volumes_ && !categories_.isEmpty())
        return;
    volumes_ = std::move(now);
    rebuild();
}

void MonitorDrawerModel::rebuild()
{
    // Replaces the options as a whole, so pointers and references into the old list must not be
    // used after this.
    categories_ = monitorCategories(selectedDiskName_, volumes_);
    emit changed();
}

QString MonitorDrawerModel::firstVolumeOrFallback() const
{
    return volumes_.isEmpty() ? QString::fromLatin1(fallbackVolumeName) : volumes_.first();
}

// ---- selections ---------------------------------------------------------------

void MonitorDrawerModel::setUpdateInterval(int64_t seconds)
{
    if (seconds == updateInterval_)
        return;
    updateInterval_ = seconds;
    applyIntervalChange(seconds);
    emit changed();
}

void MonitorDrawerModel::setSelectedTimezoneId(const QString& id)
{
    if (id == selectedTimezoneId_)
        return;
    selectedTimezoneId_ = id;
    applyTimezoneChange(id);
    emit changed();
}

void MonitorDrawerModel::setSelectedCategoryName(const QString& name)
{
    if (name == selectedCategoryName_)
        return;
    selectedCategoryName_ = name;
    // Tests the name just stored. If the volumes changed, the reload has already emitted
    // changed(), and listeners hear it twice.
    if (isDiskCategoryShown())
        reloadVolumes();
    emit changed();
}

void MonitorDrawerModel::setSelectedDiskName(const QString& name)
{
    if (name == selectedDiskName_)
        return;
    selectedDiskName_ = name;
    // rebuild() emits changed(). The draft is not written here: the new disk reaches it when an
    // option is picked.
    rebuild();
}

// ---- what the view shows --------------------------------------------------------

const MonitorDrawerCategory* MonitorDrawerModel::selectedCategory() const
{
    for (const MonitorDrawerCategory& c : categories_)
        if (c.name == selectedCategoryName_)
            return &c;
    return nullptr;
}

bool MonitorDrawerModel::isClockCategoryShown() const { return isClockCategory(selectedCategoryName_); }

bool MonitorDrawerModel::isIntervalEnabled() const { return !hasFixedInterval(selectedCategoryName_); }

double MonitorDrawerModel::contentHeight() const
{
    // The taller of the two columns decides. The analog clock has 15 options against 12
    // categories: 15 * 36 + 92 + 16 = 648. A gauge with 10 options gets the 12 category rows, 540.
    qsizetype rows = categories_.size();
    if (const MonitorDrawerCategory* c = selectedCategory())
        rows = std::max(rows, c->options.size());
    return double(rows) * 36 + 92 + 16;
}

QString MonitorDrawerModel::intervalMenuLabel() const
{
    // Wi-Fi shows its fixed 5 s without touching updateInterval_, so the earlier pick is back when
    // another category is shown.
    const int64_t n = selectedCategoryName_ == QLatin1String(wifiCategory) ? wifiInterval : updateInterval_;
    return QString::number(n) + u's';
}

QString MonitorDrawerModel::timezoneMenuLabel() const
{
    if (selectedTimezoneId_ == QLatin1String(localTimezone))
        return QStringLiteral("Local Time");
    // "America/New_York" becomes "New York"; an id without a slash, such as "UTC", stays whole.
    return selectedTimezoneId_.section(u'/', -1).replace(u'_', u' ');
}

QString MonitorDrawerModel::volumeMenuLabel() const
{
    if (!selectedDiskName_.isEmpty())
        return selectedDiskName_;
    return volumes_.isEmpty() ? QStringLiteral("Select Volume") : volumes_.first();
}

// ---- marking ------------------------------------------------------------------

bool MonitorDrawerModel::isOptionSelected(const MonitorDrawerOption& option) const
{
    const QString current = draft().actionURL;
    const QString& o = option.url;
    // applyOption appends "&interval=", so the option's URL may be followed by "&". Requiring that
    // character keeps format=digital1 from matching format=digital10.
    const auto fallback = [&] { return current == o || current.startsWith(o + u'&'); };

    const auto c = DrawerUrl::parse(current);
    const auto u = DrawerUrl::parse(o);
    if (!c || !u || c->host != u->host || c->path != u->path)
        return fallback();

    const auto tc = c->queryValue(QStringLiteral("type"));
    const auto tu = u->queryValue(QStringLiteral("type"));
    // When both URLs carry a type, it decides alone; when just one does, they differ. Catalogue
    // URLs have none, so a draft with a type marks none of the options on its path.
    if (tc && tu)
        return *tc == *tu;
    if (tc || tu)
        return false;

    const auto fc = c->queryValue(QStringLiteral("format"));
    const auto fo = u->queryValue(QStringLiteral("format"));
    const auto value = [](const DrawerUrl& url, const char* key, const char* absent) {
        return url.queryValue(QString::fromLatin1(key)).value_or(QString::fromLatin1(absent));
    };
    if (c->path.contains(u"/vumeter"))
        return value(*c, "channel", "lr") == value(*u, "channel", "lr")
            && value(*c, "theme", "vintage") == value(*u, "theme", "vintage");

    const auto nc = c->queryValue(QStringLiteral("name"));
    const auto no = u->queryValue(QStringLiteral("name"));
    // A draft without a name stands for the first volume. With "Data" listed first,
    // disk?format=dots marks "3: Dots" while the options name Data, and nothing once another disk
    // is chosen.
    if (c->path.contains(u"/disk")) {
        bool namesMatch = false;
        if (!nc && !no)
            namesMatch = true;
        else if (!nc && no)
            namesMatch = !volumes_.isEmpty() && *no == volumes_.first();
        else if (nc && no)
            namesMatch = *nc == *no;
        // A disk URL without a format counts as crt.
        if (!fc)
            return namesMatch && fo && *fo == u"crt";
        return namesMatch && fo && *fo == *fc;
    }

    // For the other kinds the format is enough. The interval is left out, so
    // clock?format=analog2&interval=10 still marks "2: Swiss Station".
    if (fc && fo)
        return *fc == *fo;
    if (!fc && !fo && nc && no)
        return *nc == *no;
    return fallback();
}

// ---- writes -------------------------------------------------------------------

void MonitorDrawerModel::applyOption(const MonitorDrawerOption& option)
{
    ButtonConfig d = draft();
    const int64_t n = selectedCategoryName_ == QLatin1String(wifiCategory) ? wifiInterval : updateInterval_;
    d.actionURL = option.url + QStringLiteral("&interval=") + QString::number(n);
    d.label = option.defaultLabel;
    d.emoji.clear();
    // Local time is stored as an absent zone. Other categories clear the field too, so a zone left
    // from an earlier clock does not linger.
    if (isClockCategoryShown() && selectedTimezoneId_ != QLatin1String(localTimezone))
        d.timezoneId = selectedTimezoneId_;
    else
        d.timezoneId.reset();
    commit(d);
}

void MonitorDrawerModel::applyIntervalChange(int64_t seconds)
{
    // Reading the draft back never writes it: opening a PAD leaves nothing to save.
    if (isSyncingState())
        return;
    ButtonConfig d = draft();
    if (!d.actionURL.startsWith(u"sys://monitor"))
        return;
    const auto url = DrawerUrl::parse(d.actionURL);
    if (!url)
        return;
    // A Wi-Fi PAD keeps the interval its menu shows.
    if (url->isSys(QStringLiteral("monitor"), QStringLiteral("wifi")))
        seconds = wifiInterval;
    QList<UrlQueryItem> items = url->query.value_or(QList<UrlQueryItem>());
    // Drops repeated interval items as well, so exactly one remains, at the end:
    // gpu?interval=2&format=bar with 10 gives gpu?format=bar&interval=10.
    items.removeIf([](const UrlQueryItem& item) { return item.name == u"interval"; });
    items.append({QStringLiteral("interval"), QString::number(seconds)});
    const QString rebuilt = withQueryItems(d.actionURL, items);
    if (rebuilt == d.actionURL)
        return;
    d.actionURL = rebuilt;
    commit(d);
}

void MonitorDrawerModel::applyTimezoneChange(const QString& id)
{
    if (isSyncingState())
        return;
    ButtonConfig d = draft();
    // Only a clock shows a time zone; any other PAD keeps its field.
    const auto url = DrawerUrl::parse(d.actionURL);
    if (!url || !url->isSys(QStringLiteral("monitor"), QStringLiteral("clock")))
        return;
    const std::optional<QString> zone = id == QLatin1String(localTimezone) ? std::nullopt : std::optional(id);
    // An unchanged zone is not committed, so the draft is not written for nothing.
    if (d.timezoneId == zone)
        return;
    d.timezoneId = zone;
    commit(d);
}

// ---- read-back ----------------------------------------------------------------

void MonitorDrawerModel::readBack(const QString& actionURL)
{
    const auto url = DrawerUrl::parse(actionURL);
    // A URL that parses names its kind exactly; any other text is read by
    // what it holds.
    const std::optional<QString> category = url ? categoryOf(*url) : categoryByText(actionURL);
    // An unrecognised URL leaves the category as it was, at first the digital clock.
    if (category)
        setSelectedCategoryName(*category);

    // Runs after the category is set, because switching to DISK refreshes the volumes that
    // firstVolumeOrFallback() reads. A URL without a name keeps a disk already chosen.
    if (category && *category == QLatin1String(diskCategory)) {
        if (const auto name = url ? url->queryValue(QStringLiteral("name")) : std::nullopt)
            setSelectedDiskName(*name);
        else if (selectedDiskName_.isEmpty())
            setSelectedDiskName(firstVolumeOrFallback());
    }

    if (url) {
        // Text that is not a whole number keeps the current interval, and values below 2 are
        // raised: interval=1 selects 2.
        if (const auto text = url->queryValue(QStringLiteral("interval")); text && !text->isEmpty())
            if (const auto n = parseWholeInt64(*text))
                setUpdateInterval(std::max<int64_t>(*n, 2));
    }

    // Runs for every kind of URL, so a draft without a zone puts the menu back to "Local".
    setSelectedTimezoneId(draft().timezoneId.value_or(QString::fromLatin1(localTimezone)));
}

} // namespace kestrune
