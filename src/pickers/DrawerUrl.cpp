/*
 * Splits an action URL into its parts and writes a URL back with a new query. parse and
 * withQueryItems both find the query through querySpan, so reading and rewriting agree on where it
 * starts and ends. parse rejects a malformed text, whereas withQueryItems rewrites what it is
 * given without checking it.
 */
#include "pickers/DrawerUrl.h"

#include <QUrl>

namespace kestrune {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool validScheme(QStringView s)
{
    if (s.isEmpty() || !isAsciiLetter(s[0]))
        return false;
    for (QChar c : s)
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    return true;
}

// Where the query starts ('?' before any '#'), and where it ends.
void querySpan(const QString& url, qsizetype& question, qsizetype& end)
{
    const qsizetype hash = url.indexOf(u'#');
    question = url.indexOf(u'?');
    // A '?' behind the '#' belongs to the fragment: "a#b?c" has no query, and its end is 1.
    if (hash >= 0 && question > hash)
        question = -1;
    end = hash >= 0 ? hash : url.size();
}

} // namespace

std::optional<DrawerUrl> DrawerUrl::parse(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c.isSpace())
            return std::nullopt;
        // The length is tested first, so a text that ends in "%4" is refused without reading past
        // its end.
        if (c == u'%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return std::nullopt;
    }

    DrawerUrl url;
    qsizetype question = -1, end = 0;
    querySpan(text, question, end);
    const QStringView head = QStringView(text).left(question >= 0 ? question : end);

    qsizetype at = 0;
    const qsizetype colon = head.indexOf(u':');
    const qsizetype slash = head.indexOf(u'/');
    // Only a ':' ahead of the first '/' ends a scheme; in "a/b:c" it is part of the path.
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        if (!validScheme(head.left(colon)))
            return std::nullopt;
        url.scheme = head.left(colon).toString();
        at = colon + 1;
    }
    if (head.mid(at).startsWith(u"//")) {
        at += 2;
        qsizetype authorityEnd = head.indexOf(u'/', at);
        if (authorityEnd < 0)
            authorityEnd = head.size();
        QStringView authority = head.mid(at, authorityEnd - at);
        // User part and port are cut off in turn: "u:p@host:80" becomes "host:80", then "host".
        if (const qsizetype user = authority.lastIndexOf(u'@'); user >= 0)
            authority = authority.mid(user + 1);
        // A bracketed IPv6 host has colons of its own; cutting "[::1]" at the last one would leave
        // "[:".
        if (!authority.startsWith(u'[')) {
            if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0)
                authority = authority.left(port);
        }
        // Decoded after the cuts, so an encoded '@' or ':' is not taken for a separator.
        url.host = QString::fromUtf8(QByteArray::fromPercentEncoding(authority.toUtf8()));
        at = authorityEnd;
    }
    url.path = head.mid(at).toString();
    if (question >= 0)
        url.query = urlQueryItems(text);
    return url;
}

std::optional<QString> DrawerUrl::queryValue(const QString& name) const
{
    return query ? firstQueryValue(*query, name) : std::nullopt;
}

QString DrawerUrl::firstPathSegment() const
{
    // A leading '/' makes section 0 empty, so "/cpu/x" needs section 1 and "cpu/x" section 0.
    return path.section(u'/', path.startsWith(u'/') ? 1 : 0, path.startsWith(u'/') ? 1 : 0);
}

bool DrawerUrl::isSys(const QString& hostName, const QString& segment) const
{
    // The comparison is case-sensitive, and an absent host equals no name, not even an empty one.
    return scheme == u"sys" && host == hostName && (segment.isEmpty() || firstPathSegment() == segment);
}

std::optional<QString> drawerQueryValue(const QString& url, const QString& name)
{
    const auto parsed = DrawerUrl::parse(url);
    return parsed ? parsed->queryValue(name) : std::nullopt;
}

QString encodeQueryComponent(const QString& text)
{
    // For example, "a&b=c" becomes "a%26b%3Dc", while "a/b" stays as it is.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*,;:@/?")));
}

QString joinQueryItems(const QList<UrlQueryItem>& items)
{
    QString out;
    for (const UrlQueryItem& item : items) {
        if (!out.isEmpty())
            out += u'&';
        out += encodeQueryComponent(item.name);
        if (item.value)
            out += u'=' + encodeQueryComponent(*item.value);
    }
    return out;
}

QString withQueryItems(const QString& url, const QList<UrlQueryItem>& items)
{
    qsizetype question = -1, end = 0;
    querySpan(url, question, end);
    const QString head = url.left(question >= 0 ? question : end);
    return head + u'?' + joinQueryItems(items) + url.mid(end);
}

} // namespace kestrune
