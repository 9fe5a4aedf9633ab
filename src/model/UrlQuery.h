#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// One item of a URL query: "name=value", or a bare "name" without a value.
struct UrlQueryItem {
    QString name;                 // percent-decoded
    std::optional<QString> value; // percent-decoded; absent when the item has no '='
    bool operator==(const UrlQueryItem&) const = default;
};

// The query items of a URL text (between the first '?' and the '#'), split at '&'
// and percent-decoded ('+' stays '+'); nothing when the text has no query.
std::optional<QList<UrlQueryItem>> urlQueryItems(const QString& url);

// The value of the first item with that name, when it has one.
std::optional<QString> firstQueryValue(const QList<UrlQueryItem>& items, const QString& name);

// The first match of the pattern key + "([^&]+)" in text, key included: from
// the first key that is followed by a character other than '&', up to the
// next '&'. A plain search, so "dateformat=x" matches the key "format=".
std::optional<QString> firstKeyMatch(const QString& text, const QString& key);

} // namespace kestrune
