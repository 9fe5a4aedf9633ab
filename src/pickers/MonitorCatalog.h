#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace kestrune {

class PadModeMonitorProcessor;

// One item of the MONITOR drawer: a ready action URL with the name the
// drawer shows. Every build draws a fresh id; names and URLs stay.
struct MonitorDrawerOption {
    QUuid id;
    QString name;
    QString url;
    QString defaultLabel; // empty for every option
    QString defaultEmoji; // one per category; the drawer does not apply it
};

struct MonitorDrawerCategory {
    QUuid id;
    QString name; // also the drawer's key for it
    QString icon; // a system symbol name
    QList<MonitorDrawerOption> options;
};

// The names of the mounted disks as the disk gauge finds them in
// "sys_info" (a label, or the mount point's last part, "/" for an
// unlabelled root), in the order the system lists them.
QStringList mountedVolumeNames(PadModeMonitorProcessor& probes);
QStringList mountedVolumeNames();

// The volume a DISK option names when none is chosen and none is listed.
inline constexpr const char* fallbackVolumeName = "/";

// The twelve categories and 148 options of the MONITOR drawer. The DISK
// options name selectedDiskName, else the first of volumeNames, else "/",
// encoded as a query value.
QList<MonitorDrawerCategory> monitorCategories(const QString& selectedDiskName, const QStringList& volumeNames);

} // namespace kestrune
