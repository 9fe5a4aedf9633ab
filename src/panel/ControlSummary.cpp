/*
 * Builds the CONTROL button's text by testing the action URL against one kind of control after
 * another; the first match returns, and "Unassigned" is what is left. The skin's name is looked up
 * once before those tests, because the dimmer, volume and scroll texts all end with it.
 */
#include "panel/ControlSummary.h"

#include "model/ButtonConfig.h"
#include "model/PadActionParser.h"

#include <QRegularExpression>

namespace kestrune {

// Searches the table for the whole text, so a new skin needs a row here or it shows the fallback
// name.
QString knobSkinLabel(const QString& skin)
{
    static const struct {
        const char* skin;
        const char* name;
    } names[] = {{"rotary2", "Illuminated"},          {"rotary_classic", "Classic Audio"},
                 {"rotary_minimal", "Minimal Flat"},   {"rotary_dj", "DJ Mixer"},
                 {"rotary_vl_black", "V Black"},       {"rotary_vl_blue", "V Blue"},
                 {"rotary_bh_black", "B Black"},       {"rotary_bh_silver", "B Silver"}};
    for (const auto& n : names)
        if (skin == QLatin1String(n.skin))
            return QString::fromLatin1(n.name);
    return QStringLiteral("Rotary Encoder");
}

QString controlSummary(const QString& actionURL)
{
    const QString& url = actionURL;
    if (url == u"sys://control")
        return QStringLiteral("Select Control Item");
    const QString skin = knobSkinLabel(PadActionParser::knobStyle(url));
    if (isDimmerURL(url)) {
        // Target 0 stands for all displays; target 2 with "rotary_dj" gives "🔆 Dimmer (Display 2 -
        // DJ Mixer)".
        const uint8_t target = PadActionParser::dimmerTarget(url);
        const QString display = target == 0 ? QStringLiteral("ALL") : QStringLiteral("Display %1").arg(target);
        return QStringLiteral("🔆 Dimmer (") + display + QStringLiteral(" - ") + skin + u')';
    }
    if (isVolumeURL(url))
        return QStringLiteral("🔊 System Volume (") + skin + u')';
    if (isScrollURL(url)) {
        // The captured digits are shown as written, not parsed: "dpi=2.5" gives "2.5x", and a URL
        // without a dpi value gives "1.0x".
        static const QRegularExpression dpi(QStringLiteral("dpi=([0-9.]+)"));
        const QRegularExpressionMatch m = dpi.match(url);
        const QString speed = m.hasMatch() ? m.captured(1) + u'x' : QStringLiteral("1.0x");
        const QString axis = url.contains(u"axis=y") ? QStringLiteral("Y-Axis") : QStringLiteral("X-Axis");
        const QString direction = url.contains(u"dir=ccw_plus") ? QStringLiteral("CCW(+)") : QStringLiteral("CW(+)");
        return QStringLiteral("📜 Scroll (") + axis + QStringLiteral(" - ") + direction + QStringLiteral(" - ") + speed
            + QStringLiteral(" - ") + skin + u')';
    }
    if (url.startsWith(u"sys://shortcut") || url.startsWith(u"sys://macro"))
        return QStringLiteral("⌨️ Shortcut/Macro");
    return QStringLiteral("Unassigned");
}

} // namespace kestrune
