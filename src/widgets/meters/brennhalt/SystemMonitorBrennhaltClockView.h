#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/meters/BrandClockTime.h"
#include "widgets/meters/brennhalt/BrennhaltClockFace.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"

#include <QDateTime>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <optional>

namespace kestrune {

// The Brennhalt look of a clock PAD: the Brennhalt front with a round,
// backlit clock dial in its middle (hour, minute and red second hands, a
// copper cap, glass), silver when the theme contains "silver". Its hands
// show the preview moment (previewReferenceDate) in the PAD's zone. While
// shown it keeps a 0.1 s timer on the cell's ticker whose latest tick is
// its "now"; nothing drawn reads it, so the hands stand and the ticks ask
// for no frame.
struct SystemMonitorBrennhaltClockView {
    QString label;
    QString theme;
    QSizeF size;
    std::optional<QString> timezoneId;

    bool isSilver() const { return theme.contains(u"silver"); }
    BrennhaltFrontGeometry geometry() const { return BrennhaltFrontGeometry::of(size); }
    // The preview moment in the PAD's zone.
    BrandClockTime time() const;

    // The hands for a moment, about the face's centre (R, R).
    BrennhaltClockHand hourHand(const BrandClockTime& t) const;
    BrennhaltClockHand minuteHand(const BrandClockTime& t) const;
    BrennhaltSecondHand secondHand(const BrandClockTime& t) const;
    double capRadius() const { return 0.08 * geometry().faceRadius; }

    // The clock's timer in the cell's state, started while it is shown.
    static paint::TickTimer& timer(FaceState& state);

    // Draws at (0, 0) of size, showing the moment t. An empty or
    // non-finite size draws nothing.
    void paint(QPainter& p, const BrandClockTime& t, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The same for the preview moment, with the timer running in ctx's state.
    void paint(QPainter& p, FaceContext& ctx) const;

    bool operator==(const SystemMonitorBrennhaltClockView&) const = default;
};

} // namespace kestrune
