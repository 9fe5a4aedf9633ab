#pragma once
#include "model/BrowserTabItem.h"
#include "model/ButtonConfig.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrune {

// What the browser-tab drawer shows under its search field, the first that
// holds: the scan running, the panel's message, the tabs, or "No active tabs".
enum class TabDrawerState { Scanning, Message, List, Empty };

TabDrawerState tabDrawerState(bool isScanningTabs, const std::optional<QString>& tabScanErrorMessage,
                              const QList<BrowserTabItem>& browserTabs);

// The positions of the tabs a search text lists, in scan order: all for a
// text of blanks, else those whose title, or else address, contains it
// (case aside, accents counting, not split into words). Only tabs whose
// address may become an action are listed.
QList<int> filteredTabRows(const QList<BrowserTabItem>& browserTabs, const QString& filterText);

// The height the drawer asks for: 150 but for a list, which asks 40 a
// listed tab and 110 for the rest.
double tabDrawerContentHeight(TabDrawerState state, int listedTabs);

// A tab's title as its row shows it. Titles come from the pages: the bidi
// overrides, embeddings and isolates they hold are dropped, so that they
// cannot turn the text around, and a run of combining marks keeps its first
// maxMarks, so that stacked marks cannot draw over the neighbouring rows.
inline constexpr int maxShownCombiningMarks = 4;
QString shownTabTitle(const QString& title);

// The pick: the tab's address and its whole title, nothing else.
ButtonConfig pickedTabRecord(ButtonConfig draft, const BrowserTabItem& tab);

} // namespace kestrune
