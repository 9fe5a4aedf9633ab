/*
 * Builds sample inputs for the brand clock, the brand timer and the per-core view, and registers
 * each view with its samples and two sizes. One loop over the themes fills all three sample lists,
 * so samples of one theme stand next to each other. Dates come from previewReferenceDate() instead
 * of being read from the system clock here.
 */
#include "widgets/gauges/brand/BrandViewFaces.h"

#include "core/PreviewDate.h"
#include "widgets/PreviewViews.h"
#include "widgets/gauges/GaugeFaces.h"
#include "widgets/gauges/brand/UnifiedDigitalClockView.h"
#include "widgets/gauges/brand/UnifiedDigitalTimerView.h"

namespace kestrune {

namespace {

const char* const kThemes[] = {"vl_black", "vl_blue", "bh_silver", "bh_black"};

FaceInputs clockSample(const char* theme, const char* label, const char* zone)
{
    FaceInputs in;
    in.kind = QStringLiteral("clock");
    in.format = QStringLiteral("digital_") + QLatin1String(theme);
    in.theme = QLatin1String(theme);
    in.label = QLatin1String(label);
    in.timezoneId = QString::fromLatin1(zone);
    in.date = previewReferenceDate();
    in.minDim = 100;
    return in;
}

FaceInputs timerSample(const char* theme, double elapsed, const char* label, bool running)
{
    FaceInputs in;
    in.kind = QStringLiteral("vexortimer");
    in.format = QStringLiteral("digital_") + QLatin1String(theme);
    in.theme = QLatin1String(theme);
    in.value = elapsed;
    in.label = QLatin1String(label);
    // A stopped timer leaves startTime unset; the elapsed time is in value either way.
    if (running)
        in.startTime = previewReferenceDate();
    return in;
}

FaceInputs coreSample(const char* theme, int cores)
{
    FaceInputs in;
    in.kind = QStringLiteral("cpu_core");
    // The theme goes into format without the "digital_" prefix the other samples carry, and
    // in.theme is not set.
    in.format = QLatin1String(theme);
    in.value = 38.5;
    // Holds 16 loads, the most that cores may ask for, as the copy below does not check the count.
    // The extremes 95 and 7 come last and so show only in the 16-core sample.
    static const double loads[] = {42, 28.5, 54, 33, 18.5, 45, 39, 22, 48, 31, 52, 26, 40, 35, 95, 7};
    if (cores > 0)
        in.values = std::vector<double>(loads, loads + cores);
    return in;
}

} // namespace

void registerBrandViewFaces(FaceRegistry& registry)
{
    const std::vector<QSizeF> sizes {QSizeF(143.5, 143.5), QSizeF(200, 120)};

    std::vector<FaceInputs> clocks, timers, cores;
    for (const char* theme : kThemes) {
        clocks.push_back(clockSample(theme, "", "Asia/Tokyo"));
        clocks.push_back(clockSample(theme, "Desk", "America/Sao_Paulo"));
        // Read as seconds, 3725.47 is 1 h 2 min 5.47 s, and 360059.5 is 100 h and 59.5 s, a case
        // with three digits of hours.
        timers.push_back(timerSample(theme, 3725.47, "", true));
        timers.push_back(timerSample(theme, 360000 + 59.5, "Oven", false));
        // A count of 0 leaves values unset, which covers a per-core kind that has no loads to
        // show.
        for (int n : {4, 16, 0})
            cores.push_back(coreSample(theme, n));
    }
    FaceEntry clock {views::UnifiedDigitalClock, QStringLiteral("gauges"), &makeUnifiedDigitalClockFace, sizes, clocks};
    FaceEntry timer {views::UnifiedDigitalTimer, QStringLiteral("gauges"), &makeUnifiedDigitalTimerFace, sizes, timers};
    FaceEntry core {QStringLiteral("gauges.brand.cores"), QStringLiteral("gauges"),
                    [](const FaceInputs& in) { return SystemMonitorWidgetFace::make(in); }, sizes, cores};
    // The column counts equal the samples made per theme, two for clock and timer and three for
    // cores.
    clock.sampleColumns = timer.sampleColumns = 2;
    core.sampleColumns = 3;
    // The list holds pointers because the elements of an initializer list are const, so entries
    // placed in it directly would be copied, not moved. The three entries must not be used after
    // this loop.
    for (FaceEntry* e : {&clock, &timer, &core})
        registry.add(std::move(*e));
}

} // namespace kestrune
