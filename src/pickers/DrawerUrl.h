#pragma once
#include "model/UrlQuery.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// An action URL split the way RFC 3986 reads a URI reference, for the
// catalogue drawers' read-back and rewrites. Query items keep their order.
struct DrawerUrl {
    QString scheme;                        // empty for a relative reference
    std::optional<QString> host;           // absent without an authority ("//")
    QString path;                          // as written
    std::optional<QList<UrlQueryItem>> query; // absent without a '?'

    // Nothing for a text that is no URI reference: a control character or a
    // blank in it, a '%' without two hex digits after it, or a first segment
    // with a ':' that does not follow a valid scheme.
    static std::optional<DrawerUrl> parse(const QString& text);

    // The value of the first item of that name, percent-decoded; absent
    // without a query, without such an item, or for a name without "=".
    std::optional<QString> queryValue(const QString& name) const;
    // The path's first segment ("cpu" of "/cpu/x").
    QString firstPathSegment() const;
    // "sys://<host>/<segment>...": the scheme, the host and the first segment.
    bool isSys(const QString& hostName, const QString& segment = {}) const;
};

// queryValue of a URL text: absent when the text does not parse.
std::optional<QString> drawerQueryValue(const QString& url, const QString& name);

// A name or value as a query item needs it: everything but the unreserved
// characters and ! $ ' ( ) * , ; : @ / ? becomes %XX of its UTF-8 bytes, so
// '&', '=', '+', '#' and '%' inside a value never make items of their own.
QString encodeQueryComponent(const QString& text);

// The query items joined as name=value (a bare name for an absent value)
// with '&', names and values encoded.
QString joinQueryItems(const QList<UrlQueryItem>& items);

// The URL text with its query replaced by the items; what comes before the
// '?' and the fragment stay as written. Reads back to the same items.
QString withQueryItems(const QString& url, const QList<UrlQueryItem>& items);

} // namespace kestrune
