#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>

namespace kestrune {

// The front every round Brennhalt meter sits in, W x H: a centre panel
// between two copper cheeks and, in its middle, one meter whose bezel ring
// is 0.088 of its diameter, as BhBlackLayoutConfig proportions a pad.
struct BrennhaltFrontGeometry {
    double width = 0, height = 0;
    double cheekWidth = 0;      // c = 0.046 W
    double panelWidth = 0;      // P = W - 2c
    double meterDiameter = 0;   // D = min(0.865 P, 0.865 H), bezel included
    double bezelThickness = 0;  // T = 0.088 D
    double faceDiameter = 0;    // d = D - 2T, inside the bezel
    double faceRadius = 0;      // r = d / 2

    static BrennhaltFrontGeometry of(QSizeF size);
    QPointF center() const { return {width / 2, height / 2}; }
    // The meter's D x D and the face's d x d squares, centred.
    QRectF meterRect() const;
    QRectF faceRect() const;
    bool operator==(const BrennhaltFrontGeometry&) const = default;
};

// The bezel ring of a meter of diameter D, and the face inside it.
inline double brennhaltBezelThickness(double meterDiameter) { return 0.088 * meterDiameter; }
inline double brennhaltFaceDiameter(double meterDiameter) { return meterDiameter - 2 * brennhaltBezelThickness(meterDiameter); }

// The cheeks' shadows on a W x H front: the left one stronger, falling
// right, the right one weaker, falling left; both lighter when silver.
paint::Shadow brennhaltLeftCheekShadow(QSizeF size, bool isSilver);
paint::Shadow brennhaltRightCheekShadow(QSizeF size, bool isSilver);

// The centre panel (silver or black) and the cheeks with their shadows,
// at (0, 0) of size, clipped to a rounded rectangle of corner radius 8 with
// continuous corners; one cached layer. The meters stay clear of the
// corners, so what lies on the front needs no clip of its own. An empty or
// non-finite size draws nothing.
void paintBrennhaltFront(QPainter& p, QSizeF size, bool isSilver,
                         paint::LayerCache& cache = paint::LayerCache::shared());

// Paints on a dial face in its d x d square at (0, 0).
using BrennhaltFacePainter = std::function<void(QPainter&)>;

// A layer of a face that changes only with what key names: drawn once,
// clipped to the face's circle, and kept. No painter: no layer.
struct BrennhaltFaceLayer {
    paint::LayerKey key;
    BrennhaltFacePainter paint;
};

// One round Brennhalt meter of diameter D in its D x D square at (0, 0),
// back to front: the base occlusion, the face layers under the content,
// the content (drawn on every paint, clipped to the face's circle with an
// anti-aliased mask when clipContent; unclipped for a needle that stays
// on the face), the layers over it, the bezel. Every part but the content
// comes from cache. A diameter that is not a positive finite number draws
// nothing.
struct BrennhaltRoundMeter {
    double diameter = 0;
    bool isSilver = false;

    double bezelThickness() const { return brennhaltBezelThickness(diameter); }
    double faceDiameter() const { return brennhaltFaceDiameter(diameter); }
    // Where the face's square lies in the meter's.
    QRectF faceRect() const;

    void paint(QPainter& p, const BrennhaltFaceLayer& under, const BrennhaltFacePainter& content, bool clipContent,
               const BrennhaltFaceLayer& over, paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

} // namespace kestrune
