#pragma once
#include "model/JsonCoding.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// One PAD: where it sits, how it looks, what a press does. A plain value.
struct ButtonConfig {
    int64_t page = 0;  // BANK, 1 to 10
    int64_t index = 0; // position in the BANK, 0 to 29
    QString label;
    QString actionURL;
    QString emoji;
    QString colorClass;
    std::optional<int64_t> debounceMs;
    std::optional<QString> iconPath; // relative to the data folder
    std::optional<QString> style;    // "filled", "outline" or "none"
    std::optional<QString> fillColor;
    std::optional<QString> borderColor;
    std::optional<QString> iconColor;
    std::optional<QString> targetApp; // e.g. "Finder.app"
    std::optional<int64_t> turboCount;
    std::optional<int64_t> turboIntervalMs;
    std::optional<QString> presetFillId;
    std::optional<QString> presetBorderId;
    std::optional<QString> presetIconId;
    std::optional<QString> timezoneId;
    std::optional<double> scrollAccelRatio; // in memory only, never in JSON
    std::optional<QString> feedbackTiming;  // "<ms>:<rate>"

    // All 21 fields equal (scrollAccelRatio by floating-point ==).
    bool operator==(const ButtonConfig&) const = default;

    // "btn_" + ((page - 1) * 30 + index), computed without overflow for any page and index.
    QString id() const;

    // Takes every field of other except page, index and scrollAccelRatio.
    void copyContent(const ButtonConfig& other);

    // Renames the identifier from -> to inside iconPath, whole identifiers only
    // ("btn_3" is not touched inside "btn_35").
    void remapIconPath(const QString& from, const QString& to);

    // Reads one PAD object with its strict and legacy rules; nothing (and the reason in
    // *error) when "page"/"index" are unusable or a read key has the wrong JSON type.
    static std::optional<ButtonConfig> fromJson(const json::ordered_json& object,
                                                QString* error = nullptr);
    // Reads one PAD from JSON bytes; never throws.
    static std::optional<ButtonConfig> fromJsonBytes(const QByteArray& bytes,
                                                     QString* error = nullptr);

    // The PAD object, keys in the stored order; never fails.
    json::ordered_json toJson() const;
    // The PAD object as compact JSON bytes.
    QByteArray toJsonBytes() const;
};

// The action URL begins with "sys://dimmer" or "sys://knob/dimmer" (case-sensitive, untrimmed).
bool isDimmerURL(const QString& url);
// The action URL begins with "sys://volume", "sys://monitor/volume" or "sys://knob/volume".
bool isVolumeURL(const QString& url);
// The action URL begins with "sys://scroll" or "sys://knob/scroll".
bool isScrollURL(const QString& url);

} // namespace kestrune
