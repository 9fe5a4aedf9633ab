#pragma once
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace kestrune::paint {

// The blinking neon outline of a selected item (grid cell, panel swatch,
// drawer row): a continuous rounded rectangle inset by padding (negative:
// outside the item), stroked lineWidth wide with a pink-orange-violet
// gradient from top left to bottom right, a pink glow of shadowRadius and
// a thin white glow. It only draws; clicks go to the item beneath.
struct NeonOutlineStyle {
    double cornerRadius = 10;
    double padding = -3;
    double lineWidth = 3.9;
    double shadowRadius = 6;
};

inline constexpr double kNeonBlinkInterval = 0.7;  // seconds lit, then as long dimmed
inline constexpr double kNeonDimmedStrength = 0.35;

QColor neonPink();    // sRGB 255, 45, 85
QColor neonOrange();  // sRGB 255, 140, 0
QColor neonViolet();  // sRGB 186, 85, 211

// The white glow's radius: half of shadowRadius up to 2 points, 2 above.
double neonInnerGlowRadius(double shadowRadius);
// The outline's rectangle for an item: inset by padding on every side.
QRectF neonOutlineRect(const QRectF& itemRect, double padding);
// Everything the outline may touch, glows included.
QRectF neonOutlineBounds(const QRectF& itemRect, const NeonOutlineStyle& style);

// Draws the outline over itemRect at strength (1 lit, 0.35 dimmed): the
// stroke's colours at that opacity, the pink glow at 0.9 of it, the white
// one at 0.5. The blurred result is kept in the layer cache.
void drawNeonOutline(QPainter& p, const QRectF& itemRect, const NeonOutlineStyle& style, double strength,
                     LayerCache& cache = LayerCache::shared());

// The outline's blink: lit for 0.7 s, dimmed for 0.7 s, starting lit. It
// runs only while active; switched off it keeps its phase and, on again,
// goes on from that phase. restart() lights it anew, as a newly selected
// item does.
class NeonBlink {
public:
    explicit NeonBlink(MonotonicClock clock = systemMonotonicClock());
    void setActive(bool active);
    bool isActive() const { return active_; }
    void restart();
    // Restarts when identity differs from the last one given, as the grid's
    // cell is made anew when its selection changes ("btn_7_true").
    void restartOnChange(const QString& identity);
    bool isOn() const;
    double strength() const { return isOn() ? 1.0 : kNeonDimmedStrength; }
    // The next flip while active, kNoFrame otherwise.
    double nextFrameTime() const;

private:
    MonotonicClock clock_;
    bool active_ = true;
    bool onAtStart_ = true;
    double start_;
    QString identity_;
};

} // namespace kestrune::paint
