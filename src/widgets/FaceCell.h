#pragma once
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <functional>

namespace kestrune {

// The part of a grid cell (or any view) that shows one registered face:
// it keeps the face's FaceState, builds the face anew for every paint and
// asks the ticker for the frame the face wants next, calling repaint when
// it comes. A face at rest is drawn once: until its name, inputs, size or
// pixel ratio change, a repaint copies that picture. A hidden or faceless
// cell asks for nothing.
class FaceCell {
public:
    explicit FaceCell(std::function<void()> repaint, paint::Ticker& ticker = paint::Ticker::shared(),
                      const FaceRegistry& registry = FaceRegistry::shared(),
                      paint::LayerCache& cache = paint::LayerCache::shared());

    // Another face name is another look: its animators start afresh.
    void setFace(const QString& name, FaceInputs inputs);
    void setInputs(FaceInputs inputs) { inputs_ = std::move(inputs); }
    const QString& faceName() const { return name_; }
    const FaceInputs& inputs() const { return inputs_; }

    void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // Paints the face in rect (the face is clipped to rect) and asks for its
    // next frame. False, with nothing drawn, when the registry has no face
    // for the name and inputs (the caller draws its own stand-in).
    bool paint(QPainter& p, const QRectF& rect) { return paint(p, rect, rect, 1.0); }
    // The face laid out in layout and drawn scaled by scale about the
    // centre of area, over all of area: what the face draws past its
    // layout but inside area is kept (a bezel's stroke, a glow), the rest
    // is clipped to area.
    bool paint(QPainter& p, const QRectF& area, const QRectF& layout, double scale);
    // Whether the last paint was a copy of the picture at rest.
    bool lastPaintWasCopy() const { return lastWasCopy_; }
    // The frame this cell has asked the ticker for, or kNoFrame.
    double requestedFrame() const { return subscription_.requestedTime(); }

    FaceState& state() { return state_; }

    // Paints face onto canvas (cleared first, at its own ratio) as paint()
    // lays it out over an area of the canvas's size; the face's next frame.
    // The grid paints cells ahead through it, so the layers they leave in
    // the cache are the ones paint() asks for.
    static double paintOnCanvas(QImage& canvas, const WidgetFace& face, FaceContext& ctx, QSizeF area,
                                const QRectF& local, double scale, QPainter::RenderHints hints);

private:
    std::function<void()> repaint_;
    const FaceRegistry& registry_;
    paint::LayerCache& cache_;
    FaceState state_;
    paint::Ticker::Subscription subscription_;
    QString name_;
    FaceInputs inputs_;
    bool visible_ = true;

    QImage canvas_;
    bool still_ = false;  // canvas_ shows the face at rest for the fields below
    QString stillName_;
    FaceInputs stillInputs_;
    QSizeF stillSize_;
    QRectF stillLayout_;  // relative to the area's top left
    double stillScale_ = 1;
    double stillRatio_ = 0;
    bool lastWasCopy_ = false;
};

} // namespace kestrune
