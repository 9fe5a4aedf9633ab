#pragma once
#include "widgets/gauges/MonitorItemGaugeRegistry.h"
#include "widgets/gauges/SystemMonitorWidgetView.h"
#include "widgets/gauges/hardware/LinearSegmentLEDView.h"
#include "widgets/gauges/hardware/MilitaryBatteryCellView.h"
#include "widgets/gauges/hardware/MultiCoreEQBarView.h"
#include "widgets/gauges/hardware/RadarScopeMeterView.h"
#include "widgets/gauges/hardware/TachometerGaugeView.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace kestrune {

// The looks of the system monitor widget, one per row of its dispatch
// (rows 1 and 16 both give the CRT ring).
enum class GaugeLook {
    CrtRing,     // rows 1 and 16
    Brand,       // row 2
    Tachometer,  // rows 3-7: the hardware gauges
    EqBars,
    LinearLed,
    Radar,
    PowerCell,
    Text,        // rows 8-15: plain looks
    BigNumber,
    Bar,
    Dashboard,
    Dots,
    Wave,
    Cyberpunk,
    Minimal,
    Ring,        // row 17: "ring" and everything else
};
// Its name, as FaceState variants and gallery entries know it: "ring", "eq_bars", ...
QString gaugeLookName(GaugeLook look);
bool isHardwareLook(GaugeLook look);

// The four brand theme names of row 2.
bool isBrandTheme(const QString& format);
// A theme containing "vl_" is Vellmore; any other brand theme Brennhalt.
enum class Brand { Vellmore, Brennhalt };
Brand brandOf(const QString& theme);

// What row 2 hands the brand views, field for field.
struct BrandMeterInputs {
    double value = 0;  // needle level, 0...1 (normalizedLevel)
    QString text;      // the score to print (scoreText)
    QString label;     // caption: the style's, else displayLabel
    QString theme;     // the format
    MonitorItemGaugeStyle style;
    QSizeF size;       // the widget's whole width and height
    double interval = 1;  // seconds, guarded as animationSeconds() does
    bool operator==(const BrandMeterInputs&) const = default;
};
struct BrandClockInputs {
    QString label;
    QString theme;
    QSizeF size;
    std::optional<QString> timezoneId;
    bool operator==(const BrandClockInputs&) const = default;
};
// "cpu_core" in a brand theme: the unified per-core view.
struct BrandCoreInputs {
    std::optional<std::vector<double>> values;  // absent stays absent
    double averageValue = 0;
    QString theme;
    double minDim = 0;
    bool operator==(const BrandCoreInputs&) const = default;
};

enum class BrandView { Meter, Clock, Core };
BrandView brandViewFor(const QString& type);

// The look a record draws in: rows 1 to 17, first match. Only rows 1 and 2
// read the kind; no row reads the size.
GaugeLook gaugeLookFor(const SystemMonitorWidgetView& view);

// A hardware gauge or brand view as its row builds it.
using GaugeRecord = std::variant<std::monostate, TachometerGaugeView, MultiCoreEQBarView, LinearSegmentLEDView,
                                 RadarScopeMeterView, MilitaryBatteryCellView, BrandMeterInputs, BrandClockInputs,
                                 BrandCoreInputs>;

// A look placed in the widget's frame, with the sizes its row hands it.
struct GaugeLayout {
    GaugeLook look = GaugeLook::Ring;
    QRectF box;     // the widget's w x h; every look is centred in it
    double m = 0;   // min(w, h)
    GaugeRecord record;  // hardware and brand rows

    // The plain rows' sizes (points; 0 where a row has none).
    double lineWidth = 0;     // ring, dashboard: 0.12 m
    double size = 0;          // ring: m; wave: vessel 0.9 m; minimal: ring 0.95 m
    double radius = 0;        // dashboard: 0.4 m
    double cornerRadius = 0;  // bar: 0.12 m
    double boxWidth = 0;      // bar: 0.82 m with per-core values, else 0.55 m
    double boxHeight = 0;     // bar: 0.45 m
    double gap = 0;           // dots: 0.03 m
    double cellHeight = 0;    // dots: (0.55 m - 9 gap) / 10
    double areaHeight = 0;    // dots: 0.55 m
    double barWidth = 0;      // dots: 0.55 m
    int count = 0;            // dots: 10
    double cornerCut = 0;     // cyberpunk: 12
    double panelWidth = 0;    // cyberpunk: 0.95 m
    double panelHeight = 0;   // cyberpunk: 0.95 m
    // The container the row adds around its look.
    double spacing = 0;       // bar 0.02 m, dots 0.01 m between stacked items
    double padding = 0;       // bignumber: 4 on every side
    double offsetY = 0;       // dashboard: moved down by 0.2 r
    Qt::Alignment alignment = Qt::AlignCenter;  // text: bottom-trailing
};

// The chosen look in a frame of size, with its row's sizes and record.
// look overrides the choice (the fallback ring of a plain look not built).
GaugeLayout layoutGauge(const SystemMonitorWidgetView& view, QSizeF size,
                        std::optional<GaugeLook> look = std::nullopt);

} // namespace kestrune
