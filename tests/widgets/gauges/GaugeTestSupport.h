#pragma once
// Drawing the monitor widget for the gauge tests.
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceState.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeFaces.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace kestrune::test {

inline FaceInputs gauge(const QString& kind, const QString& format, double value, const QString& text = {})
{
    FaceInputs in;
    in.kind = kind;
    in.format = format;
    in.value = value;
    in.text = text;
    return in;
}

// Draws a face on a transparent image of size (points) at dpr 1.
inline QImage drawFace(const WidgetFace& face, QSizeF size, FaceState& state, paint::LayerCache& cache)
{
    QImage img(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    FaceContext ctx(state, cache);
    face.paint(p, QRectF(QPointF(0, 0), size), ctx);
    return img;
}

// The widget as a fresh cell shows it first.
inline QImage drawGauge(const FaceInputs& in, QSizeF size = {100, 100})
{
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    return drawFace(SystemMonitorWidgetFace(SystemMonitorWidgetView::fromInputs(in)), size, state, cache);
}

// A fresh cell's face drawn at rect on a transparent canvas (points), as a
// grid cell places it among others, at a device pixel ratio.
inline QImage drawFaceAt(const WidgetFace& face, QSize canvas, const QRectF& rect, double ratio = 1)
{
    QImage img(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    FaceContext ctx(state, cache);
    face.paint(p, rect, ctx);
    return img;
}

// One cell's state over several drawings, as FaceCell keeps it.
struct GaugeCell {
    paint::SteppedClock clock;
    FaceState state {clock};
    paint::LayerCache cache;

    GaugeCell() { state.setLook(QStringLiteral("SystemMonitorWidgetView")); }

    // Draws the inputs once; returns the frame the face then wants.
    double show(const FaceInputs& in, QSizeF size = {100, 100}, QImage* out = nullptr)
    {
        const SystemMonitorWidgetFace face(SystemMonitorWidgetView::fromInputs(in));
        const QImage img = drawFace(face, size, state, cache);
        if (out)
            *out = img;
        return face.nextFrameTime(FaceContext(state, cache));
    }
};

// The colour at a point, un-premultiplied; over black when it is translucent.
inline QColor at(const QImage& img, QPointF p) { return img.pixelColor(int(p.x()), int(p.y())); }
inline int brightness(QColor c) { return std::max({c.red(), c.green(), c.blue()}); }
inline bool isRedDominant(QColor c) { return c.red() > 150 && c.red() > 2 * c.green() && c.red() > 2 * c.blue(); }
inline bool isGreenDominant(QColor c) { return c.green() > 150 && c.green() > 2 * c.red(); }

} // namespace kestrune::test
