#pragma once
#include "model/AppDrawerItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// ICU's "Hiragana-Katakana" and "Latin-Hiragana" transliterations; a text
// the transform cannot take comes back as it was. Any thread.
QString hiraganaToKatakana(const QString& text);
QString latinToHiragana(const QString& text);

// The application drawer's search: the list narrowed by a query, matched
// also through kana and romaji, and the letter jump that one repeated letter
// or kana asks for instead. The names' transforms are worked out once per
// list, so a keystroke costs only the query's. Plain values, no window.
class AppSearch {
public:
    // Where a letter jump goes: the row of that path, at the top.
    struct Jump {
        QString letter; // the character jumped by, as typed
        int index = 0;  // which of its matches
        QString path;
        bool operator==(const Jump&) const = default;
    };

    AppSearch() = default;
    explicit AppSearch(QList<AppDrawerItem> items) { setItems(std::move(items)); }

    void setItems(QList<AppDrawerItem> items);
    const QList<AppDrawerItem>& items() const { return items_; }

    // Whether a trimmed query is one letter or kana, perhaps repeated: a
    // jump, which leaves the list whole.
    static bool isLetterJump(const QString& trimmed);
    // The positions in items() of what the search text lists, in list order.
    QList<int> filteredRows(const QString& filter) const;
    QList<AppDrawerItem> filteredItems(const QString& filter) const;
    // The jump a new search text asks for, given the last one; none when
    // the text is not one repeated character or no name begins with it.
    std::optional<Jump> jump(const QString& text, const QString& lastLetter, int lastIndex) const;

private:
    struct Names {
        QString upper;
        QString katakana;
    };
    QList<AppDrawerItem> items_;
    QList<Names> names_;
};

} // namespace kestrune
