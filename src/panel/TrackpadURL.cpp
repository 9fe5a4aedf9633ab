/*
 * Converts between a trackpad PAD's URL and TrackpadSettings, and holds the choices the editor's
 * menus offer. Reading starts from default settings and replaces a field only when the query has a
 * usable value for it, except that each swipe falls back to its own stock action. Writing puts the
 * fields back under the same keys, with the swipe actions percent-encoded because they are URLs
 * inside a URL.
 */
#include "panel/TrackpadURL.h"

#include "core/PercentEncoding.h"
#include "model/NumberText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace kestrune {

const QList<SwipeAction>& swipeActions()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned reference.
    static const QList<SwipeAction> actions = {
        {"None", "sys://none"},
        {"Mission Control (^↑)", "sys://system?action=mission_control"},
        {"App Exposé (^↓)", "sys://system?action=app_expose"},
        {"Move Left a Space (^←)", "sys://system?action=space_left"},
        {"Move Right a Space (^→)", "sys://system?action=space_right"},
        {"Show Desktop (F11)", "sys://system?action=show_desktop"},
        {"Launchpad (F4)", "sys://system?action=launchpad"},
    };
    return actions;
}

const QList<SwipeAction>& expandSizes()
{
    // Borrows SwipeAction for label and value pairs: the second string is the one stored, which is
    // why "Full" is paired with "full".
    static const QList<SwipeAction> sizes = {{"2x2", "2x2"}, {"3x3", "3x3"}, {"4x3", "4x3"}, {"4x4", "4x4"},
                                             {"5x4", "5x4"}, {"6x4", "6x4"}, {"Full", "full"}};
    return sizes;
}

namespace {

// The query-value characters a swipe keeps: what a URL query allows but
// "&" and "=", which would end the value or the key.
const QByteArray keptInSwipe = QByteArrayLiteral("!$'()*+,/:;?@");

// The first "key=value" anywhere in the query, the value running to the
// next "&"; every "key=" inside the match is dropped.
std::optional<QString> queryValue(const QString& query, const QString& key)
{
    // The value needs at least one character, so "expand=&accel=2" gives no match for expand and
    // the caller treats it as missing.
    const QRegularExpression pattern(QRegularExpression::escape(key) + QStringLiteral("=([^&]+)"));
    const QRegularExpressionMatch m = pattern.match(query);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(0).remove(key + u'=');
}

std::optional<QString> decodedSwipe(const QString& value)
{
    const auto bytes = percentDecodeStrict(value.toUtf8());
    if (!bytes)
        return std::nullopt;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // QStringDecoder converts only when its result becomes a QString, so hasError can be asked
    // only after this assignment. Bytes such as a decoded "%FF" are not UTF-8 and make the whole
    // value count as missing.
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Only these two exact spellings mean on; "TRUE" or "yes" reads as off.
bool flag(const QString& value) { return value == u"true" || value == u"1"; }

} // namespace

// Replaces a shortcut URL by its system action only when the whole string matches. Other values,
// and an absent one, come back unchanged, so a present value always yields a present result, which
// readTrackpadURL's dereference depends on.
std::optional<QString> mapLegacyGestureURL(const std::optional<QString>& value)
{
    static const struct {
        const char* legacy;
        const char* action;
    } legacy[] = {
        {"sys://shortcut?key=up&mods=ctrl", "sys://system?action=mission_control"},
        {"sys://shortcut?key=down&mods=ctrl", "sys://system?action=app_expose"},
        {"sys://shortcut?key=left&mods=ctrl", "sys://system?action=space_left"},
        {"sys://shortcut?key=right&mods=ctrl", "sys://system?action=space_right"},
        {"sys://shortcut?key=f11", "sys://system?action=show_desktop"},
        {"sys://shortcut?key=f4", "sys://system?action=launchpad"},
    };
    if (value)
        for (const auto& l : legacy)
            if (*value == QLatin1String(l.legacy))
                return QString::fromLatin1(l.action);
    return value;
}

TrackpadReading readTrackpadURL(const QString& url)
{
    TrackpadReading reading;
    TrackpadSettings& s = reading.settings;
    const QString rest = QString(url).remove(QStringLiteral("sys://trackpad"));
    const qsizetype q = rest.indexOf(u'?');
    const struct {
        const char* key;
        QString TrackpadSettings::* field;
        const char* fallback;
    } swipes[] = {
        {"g_3up", &TrackpadSettings::trackpad3Up, "sys://system?action=mission_control"},
        {"g_3down", &TrackpadSettings::trackpad3Down, "sys://system?action=app_expose"},
        {"g_3left", &TrackpadSettings::trackpad3Left, "sys://system?action=space_left"},
        {"g_3right", &TrackpadSettings::trackpad3Right, "sys://system?action=space_right"},
    };
    if (q < 0) {
        for (const auto& sw : swipes)
            s.*sw.field = QString::fromLatin1(sw.fallback);
        reading.bare = true;
        return reading;
    }
    const QString query = rest.mid(q);
    if (const auto v = queryValue(query, QStringLiteral("expand")))
        s.trackpadExpandSize = *v;
    // Text that isn't a number, or is infinite or NaN, leaves the default acceleration. A finite
    // number is taken as it is, without clamping.
    if (const auto v = queryValue(query, QStringLiteral("accel")))
        if (const auto a = parseCDouble(*v); a && std::isfinite(*a))
            s.trackpadAccel = *a;
    if (const auto v = queryValue(query, QStringLiteral("naturalScroll")))
        s.trackpadNaturalScroll = flag(*v);
    if (const auto v = queryValue(query, QStringLiteral("gestures")))
        s.trackpadGestures = flag(*v);
    for (const auto& sw : swipes) {
        std::optional<QString> value;
        if (const auto raw = queryValue(query, QString::fromLatin1(sw.key)))
            value = decodedSwipe(*raw);
        // A swipe that is missing, empty or undecodable gets the same action as in a bare URL; one
        // that decodes goes through the legacy mapping first.
        s.*sw.field = value ? *mapLegacyGestureURL(value) : QString::fromLatin1(sw.fallback);
    }
    return reading;
}

QString trackpadURL(const TrackpadSettings& s)
{
    auto swipe = [](const QString& action) { return QString::fromLatin1(action.toUtf8().toPercentEncoding(keptInSwipe)); };
    auto word = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("sys://trackpad?expand=") + s.trackpadExpandSize + QStringLiteral("&accel=")
        + shortestDecimalText(s.trackpadAccel) + QStringLiteral("&naturalScroll=") + word(s.trackpadNaturalScroll)
        + QStringLiteral("&gestures=") + word(s.trackpadGestures) + QStringLiteral("&g_3up=") + swipe(s.trackpad3Up)
        + QStringLiteral("&g_3down=") + swipe(s.trackpad3Down) + QStringLiteral("&g_3left=") + swipe(s.trackpad3Left)
        + QStringLiteral("&g_3right=") + swipe(s.trackpad3Right);
}

} // namespace kestrune
