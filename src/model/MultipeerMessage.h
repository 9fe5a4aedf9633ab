#pragma once
#include "model/ButtonConfig.h"
#include "model/JsonCoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune {

// The JSON message exchanged with a remote over Wi-Fi and USB: a type and the
// optional fields that its kind uses.
struct MultipeerMessage {
    QString type; // "trigger", "trigger_ack", "auth_status", "sync", ...
    std::optional<QString> buttonId;
    std::optional<QString> targetUrl;
    std::optional<int64_t> debounceMs;
    std::optional<QString> updatedAt; // ISO 8601
    std::optional<std::vector<ButtonConfig>> buttons;
    std::optional<double> dx;
    std::optional<double> dy;
    std::optional<QString> clickButton;
    std::optional<int64_t> controlCC;
    std::optional<double> controlValue;
    std::optional<QString> workspaceName;
    std::optional<double> sentAt;
    std::optional<QStringList> cachedIcons;
    std::optional<bool> isAllowed;
    std::optional<QString> timing; // feedback timing "<ms>:<rate>"
    std::optional<QString> iconPath;
    std::optional<QString> iconData; // Base64
    std::optional<uint8_t> targetDisplay;
    std::optional<uint8_t> brightnessValue;

    bool operator==(const MultipeerMessage&) const = default;

    // A message of that type with every other field absent.
    static MultipeerMessage ofType(const QString& type);

    // Reads one message object strictly: nothing (and the reason in *error) when "type"
    // is not a string, any present key has the wrong JSON type or a PAD is unreadable.
    static std::optional<MultipeerMessage> fromJson(const json::ordered_json& object,
                                                    QString* error = nullptr);
    // Decodes a received payload; never throws, whatever the bytes.
    static std::optional<MultipeerMessage> decode(const QByteArray& bytes, QString* error = nullptr);

    // The message object: "type", then buttonId/targetUrl/debounceMs/updatedAt/buttons
    // (null when absent), then the other fields only when present.
    json::ordered_json toJson() const;
    // The message as compact JSON bytes, ready to send.
    QByteArray encode() const;
};

} // namespace kestrune
