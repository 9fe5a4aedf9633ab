#pragma once
#include <QString>
#include <optional>

namespace kestrune {

// The scale a brand dial prints, which also decides how the needle level
// is read and when the Vellmore alert lamp lights.
enum class InstrumentScaleType { vuAudio, percentage, wifiDbm, batteryPercentage };

// The per-kind settings the brand meter skins keep: caption, scale, lamps,
// where the score goes and the Brennhalt caption's typography.
struct MonitorItemGaugeStyle {
    std::optional<QString> labelText;
    InstrumentScaleType scaleType = InstrumentScaleType::percentage;
    bool isScaleReversed = false;
    bool showPilotLedsInVl = true;
    bool showScoreInVlDial = true;
    bool showScoreInVlBezel = false;  // carried; no view reads it
    double vlScoreOpacity = 0.4;
    double vlScoreFontScale = 1.0;
    double vlScoreOffsetY = 0;
    bool showScoreInBhWave = false;  // carried; no view reads it
    double bhFontRatio = 0.18;
    double bhTracking = 1.2;
    double bhLabelOffsetY = 0;

    bool operator==(const MonitorItemGaugeStyle&) const = default;
};

struct MonitorItemGaugeRegistry {
    // The style of a monitor kind, looked up case-insensitively; a non-empty
    // caption is kept as given, an empty one takes the kind's default.
    static MonitorItemGaugeStyle style(const QString& kind, const QString& label);
};

} // namespace kestrune
