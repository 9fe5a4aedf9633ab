#pragma once
#include <QString>

namespace kestrune {

// The data folder: $XDG_DATA_HOME/Kestrune, created on first read and fixed
// for the rest of the process. Absolute, no trailing '/'.
QString storageRootPath();

// Tests point each case at a fresh folder; the next read computes it anew.
void resetStorageRootPathForTesting();

} // namespace kestrune
