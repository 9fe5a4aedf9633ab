#pragma once
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/brand/BrandFrames.h"
#include "widgets/gauges/brand/BrandTheme.h"
#include "widgets/ZoneCodes.h"
#include "widgets/gauges/brand/ClockContents.h"

#include <QDateTime>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace kestrune {

// A clock PAD's digital clock in a brand look: the date over the time in
// the PAD's zone, in the window of a Vellmore panel named after the place
// or on a Brennhalt dial with the place below. The place is the label,
// else the zone's code (a GMT offset as it stands now). Shows customDate
// when given (and then never changes), else the time it was built at;
// only the size it is painted at counts.
struct UnifiedDigitalClockView {
    QString theme;
    double minDim = 0;  // carried
    std::optional<QDateTime> customDate;
    QString label;
    std::optional<QString> timezoneId;
    QDateTime now = QDateTime::currentDateTime();

    BrandTheme look() const { return BrandTheme::of(theme); }
    QDateTime shownMoment() const { return customDate.value_or(now); }
    UnifiedClockTexts texts() const { return UnifiedClockTexts::of(shownMoment(), timezoneId); }
    QString placeName() const { return label.isEmpty() ? timeZoneCode(timezoneId) : label; }
    // Whether the view follows the time: only without customDate.
    bool ticks() const { return !customDate; }
    VellmoreFrameView vellmoreFrame(QSizeF size, paint::LayerCache& cache) const;
    // The place reaches the dial as its last line; the frame's own name
    // shows only in the wave mask, which the clock leaves off.
    BrennhaltFrameView brennhaltFrame(QSizeF size, paint::LayerCache& cache) const;
    // Drawn at (0, 0) of size; an empty or non-finite size draws nothing.
    void paint(QPainter& p, QSizeF size, paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

// The face of views::UnifiedDigitalClock, from theme (else the format
// without "digital_"), minDim, date (customDate when valid), label and
// timezoneId. Without a date it asks for a frame every whole second of
// the cell's clock.
std::unique_ptr<WidgetFace> makeUnifiedDigitalClockFace(const FaceInputs& inputs);

} // namespace kestrune
