#pragma once
#include "pickers/DrawerDraft.h"
#include "pickers/MonitorCatalog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kestrune {

// The MONITOR drawer without its view: the four selections, the catalogue
// they shape, the marking of the draft's option, the menus' labels, and the
// writes of a picked option, an interval and a time zone into the draft.
// Opening reads the draft back without writing it. Main thread.
class MonitorDrawerModel : public CatalogueDrawerModel {
    Q_OBJECT
public:
    using VolumeSource = std::function<QStringList()>;

    struct IntervalChoice {
        const char* title;
        int64_t seconds;
    };
    struct TimezoneChoice {
        const char* title;
        const char* id;
    };
    static const QList<IntervalChoice>& intervalChoices(); // "2s", "5s", "10s", "60s"
    static const QList<TimezoneChoice>& timezoneChoices(); // "Local Time" ... "Los Angeles"

    static constexpr const char* localTimezone = "Local";
    static constexpr const char* wifiCategory = "Wi-Fi";
    static constexpr const char* diskCategory = "DISK";
    static constexpr int64_t wifiInterval = 5;

    // volumes is read at the opening, when DISK is shown and when the
    // volume menu opens.
    explicit MonitorDrawerModel(DrawerDraft draft, VolumeSource volumes = [] { return mountedVolumeNames(); },
                                QObject* parent = nullptr);

    int64_t updateInterval() const { return updateInterval_; }
    const QString& selectedTimezoneId() const { return selectedTimezoneId_; }
    const QString& selectedCategoryName() const { return selectedCategoryName_; }
    const QString& selectedDiskName() const { return selectedDiskName_; }
    // Each runs its change handler after storing, and only for a new value.
    void setUpdateInterval(int64_t seconds);
    void setSelectedTimezoneId(const QString& id);
    void setSelectedCategoryName(const QString& name);
    void setSelectedDiskName(const QString& name);

    const QStringList& volumeNames() const { return volumes_; }
    void reloadVolumes();

    const QList<MonitorDrawerCategory>& categories() const { return categories_; }
    // The category shown; null when no category carries the selected name.
    const MonitorDrawerCategory* selectedCategory() const;

    bool isClockCategoryShown() const;
    bool isDiskCategoryShown() const { return selectedCategoryName_ == QLatin1String(diskCategory); }
    // False while a category with an interval of its own is shown.
    bool isIntervalEnabled() const;
    double contentHeight() const;
    QString intervalMenuLabel() const;
    QString timezoneMenuLabel() const;
    QString volumeMenuLabel() const;

    bool isOptionSelected(const MonitorDrawerOption& option) const;
    // Writes the option's URL with the interval, its label, no emoji and,
    // for a clock, the time zone; the drawer stays open.
    void applyOption(const MonitorDrawerOption& option);
    // Move the draft's interval or time zone along with the menus.
    void applyIntervalChange(int64_t seconds);
    void applyTimezoneChange(const QString& id);

protected:
    void readBack(const QString& actionURL) override;

private:
    void rebuild();
    QString firstVolumeOrFallback() const;

    VolumeSource volumeSource_;
    QStringList volumes_;
    QList<MonitorDrawerCategory> categories_;
    int64_t updateInterval_ = 2;
    QString selectedTimezoneId_ = QString::fromLatin1(localTimezone);
    QString selectedCategoryName_ = QStringLiteral("Digital\nCLOCK");
    QString selectedDiskName_;
};

} // namespace kestrune
