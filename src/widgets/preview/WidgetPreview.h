#pragma once
#include "model/ButtonConfig.h"
#include "widgets/PreviewViews.h"
#include "widgets/WidgetFace.h"

#include <QColor>
#include <QString>
#include <optional>

namespace kestrune {

// How a preview sits in its cell.
enum class PreviewFit {
    Fill,        // stretched to the cell, content centred (the clock previews)
    EdgeToEdge,  // stretched to the cell, edge to edge (brand and full-bleed gauges)
    Inset,       // inset by kPreviewInset on every edge, then stretched (the other gauges)
    OwnSize,     // the view's own size, centred (timers, meters, knobs, dimmer, scroll)
};
inline constexpr double kPreviewInset = 4;

// The time-zone code laid over an analog clock preview, bottom trailing.
struct ZoneBadge {
    QString caption;
    QColor color;  // the widget colour at 0.4
    bool operator==(const ZoneBadge&) const = default;
};

// One widget preview as the grid cell shows it: the view (a views:: name,
// under which its face registers), what the view is built with, and where
// it goes. A still picture: fixed sample figures, no pointer input.
struct PreviewSpec {
    QString view;
    FaceInputs inputs;
    PreviewFit fit = PreviewFit::OwnSize;
    double scale = 1.0;  // about the cell's centre: the analog clock's 0.95
    std::optional<ZoneBadge> badge;
    bool operator==(const PreviewSpec&) const = default;
};

// The preview a MONITOR, timer, VU-meter or volume PAD shows, decided from
// its action URL alone by the twelve-row table: clock faces, the count-up
// and kitchen timers, the VU meter, the five knob looks and the machined
// knob, else the monitor gauge (edge to edge for brand and full-bleed
// formats, inset otherwise). An unknown kind is the gauge with the empty
// sample; an unknown format is passed on for the face to handle.
PreviewSpec widgetPreview(const ButtonConfig& pad);

// A clock PAD's preview: the brand digital clock for a format naming a
// brand ("digital_vl_black"), the analog clock at 0.95 for "analog..." and
// "avionics", else the digital clock. All show the preview moment.
PreviewSpec clockPreview(const QString& format, const QString& label, const ButtonConfig& pad);
// The zone code over an analog clock preview; none for no zone, an empty
// one or the computer's own zone identifier.
std::optional<ZoneBadge> clockZoneBadge(const std::optional<QString>& timezoneId, const ButtonConfig& pad);

// The dimmer knob of a dimmer PAD (value 100, its display and knob style).
PreviewSpec dimmerWidgetPreview(const ButtonConfig& pad);
// The scroll knob of a scroll PAD (value 50, axis, "dir", dpi, knob style).
PreviewSpec scrollWidgetPreview(const ButtonConfig& pad);

// What the grid cell lays over a PAD's face, by prefix of its action URL:
// the dimmer, the scroll or the widget preview, or none.
std::optional<PreviewSpec> cellPreview(const ButtonConfig& pad);

} // namespace kestrune
