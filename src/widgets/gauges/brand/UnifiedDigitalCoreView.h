#pragma once
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/gauges/brand/BrandFrames.h"
#include "widgets/gauges/brand/BrandTheme.h"
#include "widgets/gauges/brand/CoreContents.h"

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kestrune {

// The per-core monitor in a brand look: a row of LED bars behind the
// backlit window of a Vellmore panel named "CPU CORES", or one needle per
// core on a Brennhalt dial. Without per-core values every online
// processor shows the average. Only the size it is painted at counts.
struct UnifiedDigitalCoreView {
    std::optional<std::vector<double>> values;
    double averageValue = 0;
    QString theme;
    double minDim = 0;  // carried
    ProcessorCount processorCount = onlineProcessorCount;

    static inline const QString kName = QStringLiteral("CPU CORES");

    BrandTheme look() const { return BrandTheme::of(theme); }
    std::vector<double> cores() const { return normalizedCoreValues(values, averageValue, processorCount); }
    VellmoreFrameView vellmoreFrame(QSizeF size, paint::LayerCache& cache) const;
    // "AVG %.0f%%" of the average as given; shown only in the wave mask,
    // which the view leaves off (the dial prints CPU CORES itself).
    QString averageText() const;
    BrennhaltFrameView brennhaltFrame(QSizeF size, FaceContext& ctx) const;
    // Drawn at (0, 0) of size; an empty or non-finite size draws nothing.
    // The Brennhalt needles move through ctx's animators.
    void paint(QPainter& p, QSizeF size, FaceContext& ctx) const;
};

// The system monitor widget's brand row for "cpu_core": the view of those
// inputs.
std::unique_ptr<WidgetFace> makeUnifiedDigitalCoreView(const BrandCoreInputs& inputs);

} // namespace kestrune
