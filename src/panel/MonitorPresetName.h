#pragma once
#include <QString>

namespace kestrune {

// The MONITOR picker button's text: the preset a PAD's action URL selects,
// as its kind and look ("Memory (Linear LED)", "VU Meter (L ch / Vintage)",
// "Disk (Data - Dots)"); "Unassigned" for a URL of no known kind. Every test
// is a case-sensitive search in the whole URL; the interval and the time
// zone never show. Never stored.
QString monitorPresetName(const QString& actionURL);

} // namespace kestrune
