/*
 * Matches application names against typed text across Latin letters, hiragana and katakana, either
 * narrowing the list or choosing an item to jump to. setItems prepares an upper-case and a
 * katakana form of each name in names_, which runs parallel to items_, so one index serves both
 * lists. The last letter and index of a jump are kept by the caller and passed in, so searching
 * changes nothing here.
 */
#include "pickers/AppSearch.h"

#include <QSet>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace kestrune {

namespace {

// An ICU transliterator is not safe to share between threads; each thread
// makes its own once.
class Transform {
public:
    explicit Transform(const char* id)
    {
        UErrorCode status = U_ZERO_ERROR;
        t_.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        // With no transliterator, apply() hands texts back unchanged, and the search still works
        // on them as typed.
        if (U_FAILURE(status))
            t_.reset();
    }
    QString apply(const QString& text) const
    {
        if (!t_ || text.isEmpty())
            return text;
        // QString and ICU both hold UTF-16, so the code units and the length pass over without
        // conversion.
        icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        t_->transliterate(s);
        if (s.isBogus())
            return text;
        return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
    }

private:
    std::unique_ptr<icu::Transliterator> t_;
};

bool contains(const QString& text, const QString& part) { return text.contains(part, Qt::CaseInsensitive); }

// The one character a text repeats, or nothing.
std::optional<QString> repeatedCharacter(const QString& trimmed)
{
    // Whole code points are compared, so a surrogate pair counts as one character. The text aaa
    // gives a, while ab and aA give nothing.
    const QList<uint> points = trimmed.toUcs4();
    if (points.isEmpty())
        return std::nullopt;
    for (uint p : points)
        if (p != points.first())
            return std::nullopt;
    const char32_t c = points.first();
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString hiraganaToKatakana(const QString& text)
{
    thread_local const Transform t("Hiragana-Katakana");
    return t.apply(text);
}

QString latinToHiragana(const QString& text)
{
    thread_local const Transform t("Latin-Hiragana");
    return t.apply(text);
}

void AppSearch::setItems(QList<AppDrawerItem> items)
{
    items_ = std::move(items);
    names_.clear();
    names_.reserve(items_.size());
    for (const AppDrawerItem& item : items_)
        names_.append({item.name.toUpper(), hiraganaToKatakana(item.name)});
}

bool AppSearch::isLetterJump(const QString& trimmed)
{
    const auto c = repeatedCharacter(trimmed);
    if (!c)
        return false;
    const char32_t p = c->toUcs4().first();
    // The range is the hiragana and katakana blocks, including signs that are not letters, such as
    // the middle dot. A repeated digit such as 77 is neither, so it filters.
    return QChar::isLetter(p) || (p >= 0x3040 && p <= 0x30FF);
}

QList<int> AppSearch::filteredRows(const QString& filter) const
{
    const QString q = filter.trimmed();
    QList<int> rows;
    rows.reserve(items_.size());
    if (q.isEmpty() || isLetterJump(q)) {
        for (int i = 0; i < items_.size(); ++i)
            rows.append(i);
        return rows;
    }
    const QString k = hiraganaToKatakana(q);
    const QString r = latinToHiragana(q);
    for (int i = 0; i < items_.size(); ++i) {
        const AppDrawerItem& item = items_[i];
        // The typed text is tried on name and path, its katakana form on the katakana name, and
        // its hiragana form on the name: memo becomes めも and finds an application named so.
        if (contains(item.name, q) || contains(item.path, q) || contains(names_[i].katakana, k) || contains(item.name, r))
            rows.append(i);
    }
    return rows;
}

QList<AppDrawerItem> AppSearch::filteredItems(const QString& filter) const
{
    QList<AppDrawerItem> out;
    for (int i : filteredRows(filter))
        out.append(items_[i]);
    return out;
}

std::optional<AppSearch::Jump> AppSearch::jump(const QString& text, const QString& lastLetter, int lastIndex) const
{
    const auto c = repeatedCharacter(text.trimmed());
    // Digits pass here too: 7 filters the list and also jumps to a name that begins with it.
    if (!c)
        return std::nullopt;
    const QString C = c->toUpper();
    const QString K = hiraganaToKatakana(*c);
    const QString R = latinToHiragana(*c);
    QList<int> matches;
    for (int i = 0; i < items_.size(); ++i)
        if (names_[i].upper.startsWith(C) || names_[i].katakana.startsWith(K) || items_[i].name.startsWith(R))
            matches.append(i);
    if (matches.isEmpty())
        return std::nullopt;
    // Not zero here, so the remainder below is defined. With 3 matches, a last index of 2 wraps to
    // (2 + 1) % 3 = 0; another letter starts at 0. The sum is 64-bit so that the largest int
    // cannot overflow.
    const int n = int(matches.size());
    // A stored index can be out of range for a list that has changed since.
    const int index = *c == lastLetter ? int((qint64(std::max(lastIndex, -1)) + 1) % n) : 0;
    return Jump {*c, index, items_[matches[index]].path};
}

} // namespace kestrune
