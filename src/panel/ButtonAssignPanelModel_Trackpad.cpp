// The TRACKPAD editor's half of the panel state: reading a trackpad URL into
// the settings the editor shows.
#include "panel/ButtonAssignPanelModel.h"

namespace kestrune {

void ButtonAssignPanelModel::parseTrackpadURL(const QString& url)
{
    // The TRACKPAD editor reads the URL here; until it is built the
    // settings keep their values.
    Q_UNUSED(url);
}

} // namespace kestrune
