#pragma once
#include <QHashFunctions>
#include <QString>
#include <functional>

namespace kestrune {

// One open browser tab offered in the tab picker.
struct BrowserTabItem {
    QString id;
    QString browser;
    QString title;
    QString url;

    // Equal when all four fields are equal.
    bool operator==(const BrowserTabItem&) const = default;
};

// Combines id, browser, title and url in that order.
inline size_t qHash(const BrowserTabItem& item, size_t seed = 0) noexcept
{
    return qHashMulti(seed, item.id, item.browser, item.title, item.url);
}

} // namespace kestrune

template <>
struct std::hash<kestrune::BrowserTabItem> {
    size_t operator()(const kestrune::BrowserTabItem& item) const noexcept
    {
        return kestrune::qHash(item, 0);
    }
};
