#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"

namespace kestrune {

// Four small faces that show the kit at work, for the gallery and the
// benchmarks, and as patterns for the real ones:
// "kit.ringGauge"  a level ring on a spring (0.5 s, no overshoot), the
//                  track a cached layer, the figure as "%.1f%%";
// "kit.needleDial" a needle on a NeedleAnimator over the PAD's interval,
//                  the housing with its blurred backlight cached;
// "kit.neonTile"   a PAD tile with the blinking neon outline;
// "kit.blinkClock" "HH:mm" in the PAD's zone, the colon blinking every
//                  0.5 s, the seconds rolling.
void registerKitDemoFaces(FaceRegistry& registry);

class RingGaugeFace : public InputsFace {
public:
    static constexpr paint::SpringSpec kSpring {0.5, 1.0};
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
    // The fraction of the ring a value lights: value / 100 in 0...1, 0 for NaN.
    static double fraction(double value);
};

class NeedleDialFace : public InputsFace {
public:
    static constexpr double kSweep = 50;  // degrees either side of 12 o'clock
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
    static double angleFor(double value);
};

class NeonTileFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
    static QRectF tileRect(const QRectF& rect);
};

class BlinkClockFace : public InputsFace {
public:
    static constexpr double kBlinkInterval = 0.5;
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
    double nextFrameTime(const FaceContext& ctx) const override;
    static bool colonShown(double now);
};

} // namespace kestrune
