/*
 * Converts between a macro script and the action URL that carries it, and derives the shortest
 * debounce from the script. customMacroActionURL() encodes the text behind a fixed prefix,
 * customScriptOf() finds and decodes it again, and minimumDebounceMs() adds up the lines of the
 * result. Text that the decoding reports as faulty yields nothing rather than a damaged script.
 */
#include "panel/MacroScriptText.h"

#include "core/PercentEncoding.h"
#include "model/NumberText.h"

#include <QStringDecoder>
#include <QUrl>
#include <limits>

namespace kestrune {

namespace {

constexpr int64_t keyLineMs = 20;

std::optional<QString> decodeStrict(QStringView raw)
{
    const auto bytes = percentDecodeStrict(raw.toUtf8());
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

int64_t saturatedAdd(int64_t a, int64_t b)
{
    // Overflow goes to the largest value, which suits only terms that are not negative; the caller
    // clamps waits to 0 for that.
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<int64_t>::max() : sum;
}

} // namespace

QString encodeMacroScript(const QString& script)
{
    // "&", "#" and "%" must stay out of this list: customScriptOf() would end the script at the
    // first two and read the third as an escape.
    return QString::fromLatin1(QUrl::toPercentEncoding(script, QByteArrayLiteral("!$'()*+,/:;=?@")));
}

QString customMacroActionURL(const QString& script)
{
    return QLatin1String(customMacroURLPrefix) + encodeMacroScript(script);
}

bool carriesCustomScript(const QString& actionURL)
{
    return actionURL.startsWith(QLatin1String("sys://macro?custom=true"))
        || actionURL.startsWith(QLatin1String("sys://shortcut?custom=true"));
}

std::optional<QString> customScriptOf(const QString& actionURL)
{
    if (!carriesCustomScript(actionURL))
        return std::nullopt;
    const qsizetype q = actionURL.indexOf(u'?');
    qsizetype end = actionURL.indexOf(u'#', q + 1);
    if (end < 0)
        end = actionURL.size();
    // One item that does not decode spoils the whole address, as a URL
    // parser refuses it.
    std::optional<QString> script;
    for (const QStringView item : QStringView(actionURL).mid(q + 1, end - q - 1).split(u'&')) {
        const qsizetype eq = item.indexOf(u'=');
        const auto name = decodeStrict(eq < 0 ? item : item.left(eq));
        const auto value = eq < 0 ? std::optional<QString>(QString()) : decodeStrict(item.mid(eq + 1));
        if (!name || !value)
            return std::nullopt;
        // Later "script" items are ignored, yet they must still decode.
        if (*name == u"script" && !script) {
            if (eq < 0)
                return std::nullopt; // the first "script" has no value
            script = *value;
        }
    }
    return script;
}

int64_t minimumDebounceMs(const QString& actionURL)
{
    const auto script = customScriptOf(actionURL);
    if (!script)
        return 0;
    int64_t total = 0;
    for (const QStringView raw : QStringView(*script).split(u'\n')) {
        // Trimmed as the macro runner trims, so a line counts as it plays.
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const auto wait = parseWholeInt64(line);
        // "A\n500\nB" gives 20 + 500 + 20 = 540.
        total = saturatedAdd(total, wait ? std::max<int64_t>(*wait, 0) : keyLineMs);
    }
    return total;
}

} // namespace kestrune
