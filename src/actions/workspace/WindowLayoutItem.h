#pragma once
#include "model/JsonCoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// One captured window of a saved workspace.
struct WindowLayoutItem {
    QString ownerName; // the owning application's name
    QString windowName; // the title, may be empty
    int32_t pid = 0; // owner's process at capture time
    uint32_t windowNumber = 0; // the X window id at capture time
    double x = 0; // outer frame, top-left origin, global coordinates
    double y = 0;
    double width = 0;
    double height = 0;
    int64_t zIndex = 0; // 0 frontmost captured window, counting backwards
    std::optional<QString> targetUrl; // folder, page or document shown
    std::optional<uint64_t> spaceId; // the desktop that held it
    std::optional<QString> bundleIdentifier; // desktop entry id on Linux
    std::optional<QString> appPath; // desktop entry file on Linux

    bool operator==(const WindowLayoutItem&) const = default;

    json::ordered_json toJson() const;
    // Strict: all nine required keys with their types; optional keys may be
    // missing or null; unknown keys are ignored.
    static std::optional<WindowLayoutItem> fromJson(const json::ordered_json& object);
};

// The layout file: a pretty-printed JSON array of items, frontmost first.
QByteArray encodeLayout(const QList<WindowLayoutItem>& items);
// The whole file or nothing: one bad record makes it unreadable.
std::optional<QList<WindowLayoutItem>> decodeLayout(const QByteArray& bytes);

// Reads a layout file; nothing when it is missing, unreadable or undecodable.
std::optional<QList<WindowLayoutItem>> readLayoutFile(const QString& path);
// Writes atomically (a reader sees the old file or the new one whole).
bool writeLayoutFile(const QString& path, const QList<WindowLayoutItem>& items, QString* error = nullptr);

} // namespace kestrune
