#pragma once
// Knob faces drawn with real fonts and looked at where their geometry puts
// something. The point at angle a from 12 o'clock and radius r of a knob
// centred on (cx, cy) is (cx + r sin a, cy - r cos a).
#include "paint/MonotonicClock.h"
#include "widgets/FaceRegistry.h"

#include <QImage>
#include <gtest/gtest.h>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace kestrune::test {

// The face drawn over black into a w x h image at ratio dpr, in faceRect
// (all of it by default); null for a view no face has.
inline QImage drawKnobFace(const QString& view, const FaceInputs& in, QSizeF size = {100, 100},
                           std::optional<QRectF> faceRect = {}, double dpr = 1.0,
                           const FaceRegistry& registry = FaceRegistry::shared())
{
    QImage img((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    const auto face = registry.make(view, in);
    if (!face)
        return {};
    paint::SteppedClock clock;
    FaceState state(clock);
    FaceContext ctx(state);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    face->paint(p, faceRect.value_or(QRectF(QPointF(), size)), ctx);
    return img;
}

inline QPointF clock(QPointF centre, double r, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return centre + QPointF(r * std::sin(a), -r * std::cos(a));
}

// The pixel a point falls in.
inline QColor at(const QImage& img, QPointF p)
{
    return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
}

inline int luma(QColor c) { return (c.red() * 3 + c.green() * 6 + c.blue()) / 10; }
inline bool isGrey(QColor c, int tolerance = 6)
{
    return std::abs(c.red() - c.green()) <= tolerance && std::abs(c.green() - c.blue()) <= tolerance;
}
inline bool isBlack(QColor c) { return c.red() < 6 && c.green() < 6 && c.blue() < 6; }

// A probe: where, and what must (or must not) be there.
struct Probe {
    const char* what;
    QPointF where;  // on the knob of s = 100 centred on (50, 50)
    std::function<bool(QColor)> holds;
};

// The probes on the face alone in 100 x 100 and centred in 300 x 100.
inline void expectProbes(const QString& view, const FaceInputs& in, const std::vector<Probe>& probes)
{
    for (const QPointF offset : {QPointF(0, 0), QPointF(100, 0)}) {
        const QImage img = drawKnobFace(view, in, offset.isNull() ? QSizeF(100, 100) : QSizeF(300, 100));
        ASSERT_FALSE(img.isNull());
        for (const Probe& probe : probes) {
            const QColor c = at(img, probe.where + offset);
            EXPECT_TRUE(probe.holds(c)) << view.toStdString() << " v=" << in.value << " style=" << in.style.toStdString()
                                        << " in " << img.width() << " x " << img.height() << ": " << probe.what
                                        << " at (" << probe.where.x() + offset.x() << ", " << probe.where.y()
                                        << ") is " << c.name().toStdString();
        }
    }
}

} // namespace kestrune::test
