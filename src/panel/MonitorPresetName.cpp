/*
 * Derives a display name from an action URL by searching it for known fragments.
 * monitorPresetName() takes the first kind in the table whose marker occurs, lets lookName() find
 * the face given after "format=", and joins the two. VU meters and disks are tried after the table
 * and build their names from other parameters as well. The order of the tables is part of the
 * logic, since the first match wins both among kinds and among looks.
 */
#include "panel/MonitorPresetName.h"

#include "core/PercentEncoding.h"

#include <QList>
#include <QStringConverter>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace kestrune {

namespace {

using Look = std::pair<const char*, const char*>; // token after "format=", name shown

// Built during start-up and copied by withBrand(), so nothing here may be called from another
// file's static initialiser, when this list may not exist yet.
const QList<Look> brandLooks = {{"vl_black", "V Black"}, {"vl_blue", "V Blue"}, {"bh_silver", "B Silver"},
                                {"bh_black", "B Black"}};

QList<Look> withBrand(std::initializer_list<Look> rest)
{
    QList<Look> looks = brandLooks;
    looks.append(rest);
    return looks;
}

// The clock and timer faces: the brand looks under both their tokens, then
// the digital faces.
QList<Look> timerLooks()
{
    // Both spellings need an entry: the search wants the token directly after "format=", so
    // "format=digital_vl_black" does not match "vl_black".
    return {{"digital_vl_black", "V Black"}, {"vl_black", "V Black"},          {"digital_vl_blue", "V Blue"},
            {"vl_blue", "V Blue"},           {"digital_bh_silver", "B Silver"}, {"bh_silver", "B Silver"},
            {"digital_bh_black", "B Black"}, {"bh_black", "B Black"},          {"digital1", "Standard LED"},
            {"digital2", "Cyberpunk"},       {"digital3", "Minimalist"},       {"digital4", "Retro LCD"},
            {"digital5", "Flip Clock"},      {"digital6", "Synthwave"},        {"digital7", "Dot Matrix"},
            {"digital8", "Gold Elegance"},   {"digital9", "Holographic Blue"}, {"digital10", "CRT Monospace"}};
}

QList<Look> clockLooks()
{
    // A clock knows the timer faces too and adds the analog ones; "analog11" and "avionics" are
    // two tokens for one name.
    QList<Look> looks = timerLooks();
    looks.append({{"analog1", "Standard"},  {"analog2", "Swiss Station"}, {"analog3", "Dark Minimalist"},
                  {"analog4", "Neon Glow"}, {"analog5", "Vintage"},       {"analog6", "Radar"},
                  {"analog7", "Bauhaus"},   {"analog8", "Hologram"},      {"analog9", "Skeleton"},
                  {"analog10", "Chronograph"}, {"analog11", "Avionics"},  {"avionics", "Avionics"}});
    return looks;
}

const QList<Look>& batteryLooks()
{
    // Built once, on first use, and taken by both battery markers in kinds().
    static const QList<Look> looks =
        withBrand({{"power_cell", "Power Cell"}, {"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"},
                   {"cyberpunk", "Cyberpunk"}, {"minimal", "Minimal"}, {"ring", "Ring"}, {"text", "Text"},
                   {"bignumber", "Big Number"}});
    return looks;
}

// One row of the table. The name stands before a look in brackets and plainName stands alone; they
// differ only for Wi-Fi, "Wi-Fi (Ring)" against "Wi-Fi Status".
struct Kind {
    const char* marker; // searched in the URL
    const char* name;
    const char* plainName; // when no look matches
    QList<Look> looks;
};

const QList<Kind>& kinds()
{
    // Order matters: "/cpu" also occurs in a URL with "/cpu_core", so the longer marker has to
    // come first, or a core would show as "CPU". A new marker that contains an existing one must
    // likewise go above it.
    static const QList<Kind> table = {
        {"/cpu_core", "CPU Core", "CPU Core",
         withBrand({{"eq_bars", "EQ Bars"}, {"ring", "Ring"}, {"text", "Text"}, {"bar", "Bar"}, {"dots", "Dots"},
                    {"cyberpunk", "Cyberpunk"}})},
        {"/cpu", "CPU", "CPU",
         withBrand({{"tachometer", "Tachometer"}, {"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"},
                    {"cyberpunk", "Cyberpunk"}, {"minimal", "Minimal"}, {"ring", "Ring"}, {"text", "Text"},
                    {"bignumber", "Big Number"}})},
        {"/gpu", "GPU", "GPU",
         withBrand({{"tachometer", "Tachometer"}, {"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"},
                    {"cyberpunk", "Cyberpunk"}, {"minimal", "Minimal"}})},
        {"/mem", "Memory", "Memory",
         withBrand({{"linear_led", "Linear LED"}, {"bar", "Bar"}, {"dashboard", "Dashboard"}, {"dots", "Dots"},
                    {"cyberpunk", "Cyberpunk"}, {"minimal", "Minimal"}, {"ring", "Ring"}, {"text", "Text"},
                    {"bignumber", "Big Number"}})},
        {"/battery", "Battery", "Battery", batteryLooks()},
        {"/bat", "Battery", "Battery", batteryLooks()},
        {"/wifi", "Wi-Fi", "Wi-Fi Status",
         withBrand({{"radar", "Radar Scope"}, {"ring", "Ring"}, {"text", "Text"}, {"bar", "Bar"},
                    {"dashboard", "Dashboard"}, {"dots", "Dots"}, {"wave", "Wave"}, {"cyberpunk", "Cyberpunk"},
                    {"minimal", "Minimal"}, {"bignumber", "Big Number"}})},
        {"/clock", "Clock", "Clock", clockLooks()},
        {"/vexortimer", "VEXOR Timer", "VEXOR Timer", timerLooks()},
        {"/kitchentimer", "Kitchen Timer", "Kitchen Timer", timerLooks()},
    };
    return table;
}

bool hasFormat(const QString& url, const char* token)
{
    // Nothing checks where the token ends, so "format=analog1" is also found in "format=analog10";
    // lookName() sorts that out.
    return url.contains(QStringLiteral("format=") + QLatin1String(token));
}

// The first look of the list the URL names. A token that begins a longer
// one ("analog1" of "analog10") counts only while the longer one is absent.
const char* lookName(const QString& url, const QList<Look>& looks)
{
    // For "format=analog10", "analog1" is found first but skipped, because the longer "analog10"
    // is present too; the loop goes on and returns "Chronograph". The result points to a string
    // literal, so it stays valid after the call.
    for (const auto& [token, name] : looks) {
        if (!hasFormat(url, token))
            continue;
        const QLatin1String t(token);
        bool longerPresent = false;
        for (const auto& other : looks) {
            const QLatin1String o(other.first);
            if (o.size() > t.size() && o.startsWith(t) && hasFormat(url, other.first))
                longerPresent = true;
        }
        if (!longerPresent)
            return name;
    }
    // Null makes the caller fall back to the kind's plainName.
    return nullptr;
}

QString vuMeterName(const QString& url)
{
    QString channel = QStringLiteral("LR Stereo");
    // Without the "&" or the end of the URL after it, "channel=lr" would pass for the left
    // channel.
    if (url.contains(u"channel=l&") || url.endsWith(u"channel=l"))
        channel = QStringLiteral("L ch");
    else if (url.contains(u"channel=r"))
        channel = QStringLiteral("R ch");
    QString theme = QStringLiteral("Vintage");
    // The first theme found in this order wins; with none of them the name stays "Vintage".
    for (const auto& [token, name] : {Look {"theme=bh_silver", "B Silver"}, Look {"theme=bh_black", "B Black"},
                                      Look {"theme=vl_black", "V Black"}, Look {"theme=vl_blue", "V Blue"},
                                      Look {"theme=modern", "Modern"}})
        if (url.contains(QLatin1String(token))) {
            theme = QString::fromLatin1(name);
            break;
        }
    return QStringLiteral("VU Meter (") + channel + QStringLiteral(" / ") + theme + u')';
}

// Percent-decoded as UTF-8; the raw text when that fails.
QString decodedOrRaw(const QString& value)
{
    const auto bytes = percentDecodeStrict(value.toUtf8());
    if (!bytes)
        return value;
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call: "%C3" alone comes back as the raw text.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has to be asked after it.
    const QString text = decoder.decode(*bytes);
    return decoder.hasError() ? value : text;
}

// First letter of each blank-separated word upper-case, the rest lower-case.
QString capitalisedWords(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        // Only these four characters separate words: "flip_clock" becomes "Flip_clock".
        const bool separator = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        out += separator ? c : (wordStart ? c.toUpper() : c.toLower());
        wordStart = separator;
    }
    return out;
}

QString diskName(const QString& url)
{
    const qsizetype q = url.indexOf(u'?');
    if (q < 0)
        return QStringLiteral("Disk");
    QString volume, look;
    for (const QString& piece : url.mid(q + 1).split(u'&')) {
        const QStringList parts = piece.split(u'=');
        // A piece without "=" or with more than one is skipped, so "name=a=b" sets no volume. Of
        // repeated parameters the last one counts.
        if (parts.size() != 2)
            continue;
        if (parts[0] == u"name") {
            volume = decodedOrRaw(parts[1]);
        } else if (parts[0] == u"format") {
            static const QList<Look> looks = {
                {"ring", "Ring"},           {"text", "Text"},           {"bar", "Bar"},
                {"dashboard", "Dashboard"}, {"dots", "Dots"},           {"wave", "Wave"},
                {"cyberpunk", "Cyberpunk"}, {"minimal", "Minimal"},     {"crt", "CRT Monospace"},
                {"linear_led", "Linear LED"}, {"tachometer", "Tachometer"}, {"vl_black", "V Black"},
                {"vl_blue", "V Blue"},      {"bh_silver", "B Silver"},  {"bh_black", "B Black"}};
            // The fallback for a format missing from the list: "neon" shows as "Neon". A listed
            // token then replaces it, so "crt" shows as "CRT Monospace" and not "Crt". The whole
            // value is compared here, so no test for longer tokens is needed.
            look = capitalisedWords(parts[1]);
            for (const auto& [token, name] : looks)
                if (parts[1] == QLatin1String(token))
                    look = QString::fromLatin1(name);
        }
    }
    // A look without a volume is dropped: "format=dots" alone gives "Disk".
    if (volume.isEmpty())
        return QStringLiteral("Disk");
    if (look.isEmpty())
        return QStringLiteral("Disk (") + volume + u')';
    return QStringLiteral("Disk (") + volume + QStringLiteral(" - ") + look + u')';
}

} // namespace

QString monitorPresetName(const QString& actionURL)
{
    const QString& url = actionURL;
    // The first marker found decides, even if none of its looks matches; later rows are not tried.
    for (const Kind& kind : kinds()) {
        if (!url.contains(QLatin1String(kind.marker)))
            continue;
        if (const char* look = lookName(url, kind.looks))
            return QString::fromLatin1(kind.name) + QStringLiteral(" (") + QString::fromLatin1(look) + u')';
        return QString::fromLatin1(kind.plainName);
    }
    // Reached only when no marker of the table occurs; these two count only at the start of the
    // URL.
    if (url.startsWith(u"sys://monitor/vumeter"))
        return vuMeterName(url);
    if (url.startsWith(u"sys://monitor/disk"))
        return diskName(url);
    return QStringLiteral("Unassigned");
}

} // namespace kestrune
