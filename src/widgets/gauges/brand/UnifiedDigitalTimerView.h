#pragma once
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/brand/BrandFrames.h"
#include "widgets/gauges/brand/BrandTheme.h"
#include "widgets/gauges/brand/TimerContents.h"

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <memory>

namespace kestrune {

// The count-up timer in a brand look: hours, minutes and seconds and
// hundredths in the window of a Vellmore panel named after the timer, or
// on a Brennhalt dial. Only the size it is painted at counts; minDim and
// isRunning change nothing drawn. Holds no clock: its caller builds it
// anew with the time to show.
struct UnifiedDigitalTimerView {
    double elapsed = 0;  // seconds; a negative or non-finite time reads zeros
    QString label;       // empty: "VEXOR Timer"
    bool isRunning = false;
    QString theme;
    double minDim = 0;  // carried

    BrandTheme look() const { return BrandTheme::of(theme); }
    QString shownName() const { return label.isEmpty() ? kVexorTimerName : label; }
    VellmoreFrameView vellmoreFrame(QSizeF size, paint::LayerCache& cache) const;
    // Named after the timer, RUNNING or STOPPED below: both shown only in
    // the wave mask, which the timer leaves off.
    BrennhaltFrameView brennhaltFrame(QSizeF size, paint::LayerCache& cache) const;
    // Drawn at (0, 0) of size; an empty or non-finite size draws nothing.
    void paint(QPainter& p, QSizeF size, paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

// The face the count-up timer draws its brand formats through, from
// value (the seconds shown), label, startTime (present while it runs),
// theme (the format without "digital_" when empty) and minDim.
std::unique_ptr<WidgetFace> makeUnifiedDigitalTimerFace(const FaceInputs& inputs);

} // namespace kestrune
