#pragma once
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceRegistry.h"
#include "widgets/preview/WidgetPreview.h"

#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>

namespace kestrune {

// Where a preview's face is drawn within its cell: inset for PreviewFit::
// Inset, then scaled about the cell's centre.
QRectF previewFaceRect(const PreviewSpec& spec, const QRectF& cellRect);
// Where the face is laid out before the preview's scale: the cell, or its
// inset for the inset gauges.
QRectF previewLayoutRect(const PreviewSpec& spec, const QRectF& cellRect);
// The scale about the cell's centre the face is drawn at.
inline double previewScale(const PreviewSpec& spec) { return spec.scale > 0 ? spec.scale : 1.0; }

// The labelled stand-in of a view no face draws yet: the view's name and
// the look it was asked for, on a dark plate, in the widget colour.
void drawPreviewStandIn(QPainter& p, const QRectF& rect, const PreviewSpec& spec,
                        paint::LayerCache& cache = paint::LayerCache::shared());
// The zone badge at the cell's bottom trailing corner.
void drawZoneBadge(QPainter& p, const QRectF& cellRect, const ZoneBadge& badge);

// Shows one preview in a cell: the face registered under the preview's view
// (through a FaceCell, which keeps its state and asks the ticker for its
// frames), laid out as the preview says, or the stand-in while the registry
// has no face for it.
class PreviewPane {
public:
    explicit PreviewPane(std::function<void()> repaint, paint::Ticker& ticker = paint::Ticker::shared(),
                         const FaceRegistry& registry = FaceRegistry::shared(),
                         paint::LayerCache& cache = paint::LayerCache::shared());

    // None shows nothing and asks for no frames.
    void setSpec(std::optional<PreviewSpec> spec);
    const std::optional<PreviewSpec>& spec() const { return spec_; }
    void setVisible(bool visible) { face_.setVisible(visible); }

    // Paints the preview over cellRect (clipping is the caller's).
    void paint(QPainter& p, const QRectF& cellRect);
    // Whether the last paint drew the stand-in.
    bool lastPaintWasStandIn() const { return standIn_; }
    FaceCell& faceCell() { return face_; }

private:
    paint::LayerCache& cache_;
    FaceCell face_;
    std::optional<PreviewSpec> spec_;
    bool standIn_ = false;
};

} // namespace kestrune
