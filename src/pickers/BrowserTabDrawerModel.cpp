/*
 * Holds the browser-tab drawer's decisions as functions without state: what it shows, which tabs a
 * search lists, how high it wants to be, how a title is drawn and what a pick writes. Row numbers
 * returned by the filter index the very list passed in, so they hold only until that list changes.
 */
#include "pickers/BrowserTabDrawerModel.h"

#include "panel/BrowserTabScanModel.h"

namespace kestrune {

TabDrawerState tabDrawerState(bool isScanningTabs, const std::optional<QString>& tabScanErrorMessage,
                              const QList<BrowserTabItem>& browserTabs)
{
    if (isScanningTabs)
        return TabDrawerState::Scanning;
    // A message that is set but empty still counts.
    if (tabScanErrorMessage)
        return TabDrawerState::Message;
    // Emptiness is judged before any search, so a search without hits stays a list of no rows,
    // asking for 110.
    return browserTabs.isEmpty() ? TabDrawerState::Empty : TabDrawerState::List;
}

QList<int> filteredTabRows(const QList<BrowserTabItem>& browserTabs, const QString& filterText)
{
    const QString q = filterText.trimmed();
    QList<int> rows;
    for (int i = 0; i < browserTabs.size(); ++i) {
        const BrowserTabItem& tab = browserTabs[i];
        // The scan offers no other address; one that came another way
        // would make the PAD a host action.
        if (!isOfferedTabAddress(tab.url))
            continue;
        if (q.isEmpty() || tab.title.contains(q, Qt::CaseInsensitive) || tab.url.contains(q, Qt::CaseInsensitive))
            rows.append(i);
    }
    return rows;
}

double tabDrawerContentHeight(TabDrawerState state, int listedTabs)
{
    return state == TabDrawerState::List ? 40.0 * listedTabs + 110 : 150;
}

QString shownTabTitle(const QString& title)
{
    QString out;
    out.reserve(title.size());
    int marks = 0;
    for (qsizetype i = 0; i < title.size();) {
        char32_t c = title[i].unicode();
        qsizetype n = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(title[i], title[i + 1]);
            n = 2;
        }
        const qsizetype at = i;
        // Advanced before the tests below, since a dropped character skips the rest of the loop
        // body.
        i += n;
        // Dropped whole, and no break in a run of marks around it.
        if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            continue;
        const QChar::Category category = QChar::category(c);
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
        // Any other character starts the count again: a letter with six marks keeps four, and the
        // next letter may have four of its own.
        marks = mark ? marks + 1 : 0;
        if (marks <= maxShownCombiningMarks)
            out.append(title.constData() + at, n);
    }
    return out;
}

ButtonConfig pickedTabRecord(ButtonConfig draft, const BrowserTabItem& tab)
{
    draft.actionURL = tab.url;
    draft.label = tab.title;
    return draft;
}

} // namespace kestrune
