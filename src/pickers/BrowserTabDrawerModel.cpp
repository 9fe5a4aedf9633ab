#include "pickers/BrowserTabDrawerModel.h"

#include "panel/BrowserTabScanModel.h"

namespace kestrune {

TabDrawerState tabDrawerState(bool isScanningTabs, const std::optional<QString>& tabScanErrorMessage,
                              const QList<BrowserTabItem>& browserTabs)
{
    if (isScanningTabs)
        return TabDrawerState::Scanning;
    if (tabScanErrorMessage)
        return TabDrawerState::Message;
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

ButtonConfig pickedTabRecord(ButtonConfig draft, const BrowserTabItem& tab)
{
    draft.actionURL = tab.url;
    draft.label = tab.title;
    return draft;
}

} // namespace kestrune
