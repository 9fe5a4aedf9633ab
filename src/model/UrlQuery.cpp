/*
 * Cuts the query out of a URL text and looks values up in it, without checking the URL itself.
 * firstQueryValue expects the decoded items of urlQueryItems, while firstKeyMatch works on raw
 * text and returns it undecoded.
 */
#include "model/UrlQuery.h"

#include <QByteArray>

namespace kestrune {

namespace {
QString decode(QStringView raw)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw.toUtf8()));
}
} // namespace

std::optional<QList<UrlQueryItem>> urlQueryItems(const QString& url)
{
    const qsizetype hash = url.indexOf(u'#');
    const qsizetype q = url.indexOf(u'?');
    // A '?' behind the '#' belongs to the fragment, so "a#b?c=1" has no query; "a?" has an empty
    // one.
    if (q < 0 || (hash >= 0 && hash < q))
        return std::nullopt;
    const qsizetype end = hash >= 0 ? hash : url.size();
    const QStringView query = QStringView(url).mid(q + 1, end - q - 1);
    QList<UrlQueryItem> items;
    if (query.isEmpty())
        return items;
    // Split before decoding, so that an escaped %26 or %3D stays inside its name or value.
    for (const QStringView piece : query.split(u'&')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            items.append({decode(piece), std::nullopt});
        else
            items.append({decode(piece.left(eq)), decode(piece.mid(eq + 1))});
    }
    return items;
}

std::optional<QString> firstQueryValue(const QList<UrlQueryItem>& items, const QString& name)
{
    // The first match decides, even a bare one: "a&a=1" gives nothing for "a".
    for (const auto& item : items)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

std::optional<QString> firstKeyMatch(const QString& text, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        const qsizetype start = at + key.size();
        qsizetype end = start;
        while (end < text.size() && text[end] != u'&')
            ++end;
        if (end > start)
            return text.mid(at, end - at);
    }
    return std::nullopt;
}

} // namespace kestrune
