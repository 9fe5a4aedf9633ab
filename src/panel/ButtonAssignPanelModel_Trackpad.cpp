// The TRACKPAD editor's half of the panel state: reading a trackpad URL into
// the settings the editor shows, and writing the URL from them.
#include "panel/ButtonAssignPanelModel.h"

#include "panel/TrackpadURL.h"

namespace kestrune {

void ButtonAssignPanelModel::parseTrackpadURL(const QString& url)
{
    // Every reading starts from the initial settings, so a key this URL
    // lacks never carries the previous PAD's value into it; loading never
    // writes the URL, only the completion of a bare one does.
    const TrackpadReading reading = readTrackpadURL(url);
    // "drag" is no key of the URL: a reading, a fresh switch's too, leaves it.
    TrackpadSettings settings = reading.settings;
    settings.trackpadDrag = trackpad_.trackpadDrag;
    setTrackpad(settings);
    if (reading.bare)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (selectedMode() == u"TRACKPAD")
                    buildTrackpadURL();
            },
            Qt::QueuedConnection);
}

void ButtonAssignPanelModel::buildTrackpadURL()
{
    ButtonConfig pad = binding();
    if (!pad.actionURL.startsWith(u"sys://trackpad"))
        return;
    const QString url = trackpadURL(trackpad_);
    if (url == pad.actionURL)
        return;
    pad.actionURL = url;
    editDraft(pad);
}

void ButtonAssignPanelModel::editTrackpad(const TrackpadSettings& settings)
{
    if (settings == trackpad_)
        return;
    setTrackpad(settings);
    buildTrackpadURL();
}

} // namespace kestrune
