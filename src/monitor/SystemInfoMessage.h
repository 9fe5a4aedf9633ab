#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// One mounted volume in the live figures; sizes in bytes.
struct DiskInfo {
    QString name;
    int64_t total = 0;
    int64_t free = 0; // available to the user
    bool operator==(const DiskInfo&) const = default;
};

// The "sys_info" message: the computer's live figures. Percentages are 0 to 100.
struct SystemInfoMessage {
    QString type = QStringLiteral("sys_info");
    double cpu = 0;
    std::optional<QList<double>> cpuCores;
    std::optional<double> gpu;
    double mem = 0;
    int64_t volume = 0;
    int64_t wifi = 0; // dBm; 0 without an interface or reading
    int64_t battery = 0;
    bool isCharging = false;
    std::optional<QList<DiskInfo>> disks;
    std::optional<bool> isMuted;
    std::optional<QMap<QString, double>> displayBrightness;
    std::optional<QMap<QString, bool>> displayBlackout;

    bool operator==(const SystemInfoMessage&) const = default;

    // Compact JSON; absent optionals leave their key out. Nothing when a
    // float is NaN or infinite, so a broken figure never reaches a remote.
    std::optional<QByteArray> encode() const;
    // Strict on the required keys and on the types of present ones; "type"
    // is never read. Nothing when the bytes do not form such an object.
    static std::optional<SystemInfoMessage> decode(const QByteArray& bytes);
};

} // namespace kestrune
