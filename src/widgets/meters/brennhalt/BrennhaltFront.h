#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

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

// Paints on a dial face in its d x d square at (0, 0).
using BrennhaltFacePainter = std::function<void(QPainter&)>;

// A layer of a face that changes only with what key names (the face's
// diameter and look are added to it): drawn once, cut to the face's
// circle, and kept. No painter: no layer.
struct BrennhaltFaceLayer {
    paint::LayerKey key;
    BrennhaltFacePainter paint;
};

// One round Brennhalt meter of diameter D centred at center: back to
// front its base occlusion, the face layers under the content, the content
// (drawn on every paint, cut to the face's circle with an anti-aliased
// mask when clipContent; a needle that stays on the face needs none), the
// layers over it, the bezel.
struct BrennhaltRoundMeter {
    QPointF center;
    double diameter = 0;
    BrennhaltFaceLayer under;
    BrennhaltFacePainter content;
    bool clipContent = false;
    // Drawn cold, a clipped content that is safe to paint on another
    // thread (it touches no face state) is painted there while the front
    // is, and laid on after.
    bool contentAhead = false;
    BrennhaltFaceLayer over;
    // The first of the over layers (the wave plate), painted on a core of
    // its own while over is painted on another and laid on it after: what
    // over paints must blend as a plain layer does.
    BrennhaltFacePainter overBase;

    double bezelThickness() const { return brennhaltBezelThickness(diameter); }
    double faceDiameter() const { return brennhaltFaceDiameter(diameter); }
    QRectF meterRect() const;
    QRectF faceRect() const;
};

// A front of size at (0, 0) with its meters, in as few layers as it can:
// the panel and the cheeks with their shadows (clipped to rounded corners
// of radius 8; the meters stay clear of them) and every meter's base and
// face under its content in one cached layer, then each meter's content,
// then per meter one cached layer of what lies over its content and its
// bezel. An empty or non-finite size draws nothing; a meter without a
// positive finite diameter is left out.
void paintBrennhaltFront(QPainter& p, QSizeF size, bool isSilver, const std::vector<BrennhaltRoundMeter>& meters = {},
                         paint::LayerCache& cache = paint::LayerCache::shared());

// One meter alone, without a front, in the same layers.
void paintBrennhaltRoundMeter(QPainter& p, const BrennhaltRoundMeter& meter, bool isSilver,
                              paint::LayerCache& cache = paint::LayerCache::shared());

} // namespace kestrune
