#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"
#include "widgets/knobs/KnobDrawing.h"
#include "widgets/meters/brennhalt/BrennhaltThemedContainer.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace kestrune {

// The layers the Vellmore and Brennhalt knob faces share. f is the knob's
// frame (s its smaller side), R = 0.35 s its radius.

// The plain machined plate (no rim) filling rect, from cache.
void drawVellmorePlate(QPainter& p, const QRectF& rect, paint::LayerCache& cache);
// The dark ring round the knob: diameter 2.06 R, black at 0.6,
// max(0.025 s, 2) wide with round caps.
void drawVellmoreRimRing(QPainter& p, const KnobFrame& f);
// The lit value ring from 12 o'clock clockwise over value / 100 of the
// circle (all of it from 100 up, none at 0 or below): a blurred glow arc
// (2.08 R, max(0.055 s, 4) wide, blur max(0.025 s, 2.5)) under a sharp one
// (2.04 R, max(0.02 s, 1.5) wide), both glowing in the accent. The glows
// are painted on other cores, each into a layer of its own over p, from
// the moment this is made (so they need not wait for what the face paints
// under them); draw() lays them and the sharp arc on p, whose transform and
// clip are as they were.
class VellmoreValueArcs {
public:
    VellmoreValueArcs(const QPainter& p, const KnobFrame& f, double value, const QColor& accent);
    VellmoreValueArcs(const VellmoreValueArcs&) = delete;
    VellmoreValueArcs& operator=(const VellmoreValueArcs&) = delete;
    void draw(QPainter& p);

private:
    void paintGlow(QPainter& p) const;
    void paintHalo(QPainter& p) const;

    KnobFrame f_;
    double value_;
    QColor accent_;
    std::optional<paint::Layer> glow_, halo_;
    std::optional<LayersAhead> ahead_;
};
// The graphite knob body of diameter 2 R, lit from its square's top left
// (grey 0.38, 0.2, 0.12 out to 1.5 R), with a 1-point rim from white at
// rimHighlight to black at 0.8 when rimHighlight > 0, casting shadow; from cache.
void drawVellmoreKnobBody(QPainter& p, const KnobFrame& f, paint::LayerCache& cache, double rimHighlight,
                          const paint::Shadow& shadow);
// The same body painted ahead, for the drawVellmoreKnobBody call to come.
void paintVellmoreKnobBodyAhead(KnobLayersAhead& ahead, const KnobFrame& f, double rimHighlight,
                                const paint::Shadow& shadow);

// Tick i of the Brennhalt knob contents on a content of length L: 1.5
// points wide whatever L, 0.05 L long, its centre 0.42 L above the
// content's centre (L / 2, L / 2), turned i x 30 degrees about it.
QPainterPath brennhaltKnobTick(int i, double L);
// The twelve ticks turned turnDegrees clockwise about the centre, in the
// finish's tick colour.
void drawBrennhaltTickRing(QPainter& p, double L, bool isSilver, double turnDegrees);
// The Brennhalt housing every knob puts its content in: no texts, no wave
// mask or centre cap, the glass and the clock's back panel, filling rect.
// content paints on the dial face (its d x d square at (0, 0)).
void drawBrennhaltKnobContainer(QPainter& p, const QRectF& rect, bool isSilver, BrennhaltContainerContent content,
                                paint::LayerCache& cache);

} // namespace kestrune
