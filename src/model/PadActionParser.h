#pragma once
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace kestrune {

// Pure classification of a PAD's action URL for the editing views.
struct PadActionParser {
    PadActionParser() = delete;

    // Whether the URL begins with one of the prefixes, case-sensitive.
    static bool startsWithAny(const QString& url, std::initializer_list<const char*> prefixes);
    // "TRIGGER", "TRACKPAD", "WORKSPACE", "CONTROL" or "MONITOR" by prefix of the trimmed URL.
    static QString actionMode(const QString& url);
    // The display a dimmer URL drives: 0 for all (also "target=all" and unreadable), 1 to 4.
    static uint8_t dimmerTarget(const QString& url);
    // The knob style named by the URL's "type=", "theme=" or "format=" value; "rotary" otherwise.
    static QString knobStyle(const QString& url);
    // One of the nine knob styles for a raw look value (exact names first, then substrings).
    static QString normalizeKnobStyle(const std::optional<QString>& raw);
};

// A typed web address without tracking items (on the video site: only v, list, t,
// channel, c); anything that is no URL comes back trimmed.
QString cleanWebURL(const QString& url);

// The application's information dictionary: "CFBundleShortVersionString" from the
// application version and "CFBundleVersion" from the build number, when known.
QVariantMap mainBundleInfo();
// "v" + the short version, "v1.0.0" when missing or not text.
QString appVersionString(const QVariantMap& info = mainBundleInfo());
// The build number, "7" when missing or not text.
QString buildNumberString(const QVariantMap& info = mainBundleInfo());
// appVersionString + " Build " + buildNumberString + " [" + the build stamp + "]".
QString fullVersionString(const QVariantMap& info = mainBundleInfo());

} // namespace kestrune
