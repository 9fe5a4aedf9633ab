#pragma once
#include "paint/LayerCache.h"
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/BrennhaltThemedContainer.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <QPainter>
#include <QSizeF>
#include <QString>

namespace kestrune {

// The panel round a unified brand view's figure in the Vellmore look: the
// themed container with these fields as they are. The content is handed
// the container's display window (20 x 20 at least).
struct VellmoreFrameView {
    bool isBlackTheme = false;
    QString label;  // the legend; empty prints none
    QSizeF size;
    VellmoreWindowContent content;

    VellmoreThemedContainer container() const { return {isBlackTheme, label, size, content}; }
    QSizeF windowSize() const { return container().geometry().window.size(); }
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const
    {
        container().paint(p, cache);
    }
};

// The unit round a unified brand view's figure in the Brennhalt look: the
// themed container with these fields as they are, always under glass. The
// content is handed the dial face's diameter, 0.824 of the bezel's.
// functionName and subText show only inside the wave mask.
struct BrennhaltFrameView {
    bool isSilver = false;
    QString functionName;
    QString subText;
    QSizeF size;
    bool showWaveMask = false;
    bool showCenterCap = false;
    bool useClockBackPanel = false;
    BrennhaltContainerContent content;
    // Safe to paint on another thread: see BrennhaltThemedContainer.
    bool contentAhead = false;

    BrennhaltThemedContainer container() const
    {
        return {isSilver, functionName, subText, size, showWaveMask, showCenterCap, true, useClockBackPanel, content,
                contentAhead};
    }
    double faceDiameter() const { return container().geometry().faceDiameter; }
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const
    {
        container().paint(p, cache);
    }
};

// Paints the frame a unified view makes for its brand, made only for the
// look drawn; an empty or non-finite size paints nothing.
template <class MakeVellmore, class MakeBrennhalt>
void paintBrandFrame(QPainter& p, QSizeF size, Brand brand, const MakeVellmore& vellmore,
                     const MakeBrennhalt& brennhalt, paint::LayerCache& cache)
{
    if (!isDrawableSize(size))
        return;
    if (brand == Brand::Vellmore)
        vellmore().paint(p, cache);
    else
        brennhalt().paint(p, cache);
}

} // namespace kestrune
