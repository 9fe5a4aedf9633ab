#pragma once
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

#include "paint/Effects.h"
#include "paint/LayerCache.h"
#include "widgets/LayersAhead.h"
#include "widgets/WidgetFace.h"

#include <functional>
#include <utility>
#include <vector>

namespace kestrune {

// What every knob face is laid out from: the centre of the offered
// rectangle and s, the smaller of its sides. Lengths given as fractions of s
// scale with it; line widths, blur radii and offsets in points do not.
struct KnobFrame {
    QPointF centre;
    double s = 0;

    static KnobFrame of(const QRectF& rect);
    // False for an empty, negative or NaN size: such a face draws nothing.
    bool valid() const { return s > 0; }
    // The point at radius r and angle degrees clockwise from 12 o'clock.
    QPointF at(double r, double degrees) const;
    // The square of side s about the centre, widened by margin points.
    QRectF square(double margin = 0) const;
};

// A knob face drawn from its inputs: paint() lays it out from the offered
// rectangle and draws nothing when that has no size; draw() gets the frame
// and the value, inputs().value.
class KnobFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const final;

protected:
    virtual void draw(QPainter& p, const KnobFrame& frame, double value, FaceContext& ctx) const = 0;
};

// Draws a layer of a knob face that does not move from cache, keyed by key
// and the frame's size: paint draws it once, given the layer's painter and
// the frame as it lies in the layer (margin points of room on every side
// for shadows and glows).
constexpr double kKnobLayerMargin = 16;
void drawKnobLayer(QPainter& p, paint::LayerCache& cache, const KnobFrame& frame, paint::LayerKey key,
                   const std::function<void(QPainter&, const KnobFrame&)>& paint);

// Knob layers a face draws later, painted on other cores (LayersAhead)
// while it draws what lies under them: add() takes the arguments of the
// drawKnobLayer call to come, and turn, the transform that call adds to
// the painter's (drawKnobTurned's). Only a layer not in cache yet is
// painted ahead (one drawn straight onto the painter, under a half turn or
// an uneven scale, is not); the face's own call then finds it, or paints
// it as ever. wait() before that call.
class KnobLayersAhead {
public:
    KnobLayersAhead(const QPainter& p, paint::LayerCache& cache);
    // True when the face's own call is to find the layer in cache: it was
    // there, or is painted ahead now.
    bool add(const KnobFrame& frame, const paint::LayerKey& key,
             std::function<void(QPainter&, const KnobFrame&)> paint, const QTransform& turn = {});
    void wait();

private:
    paint::LayerCache& cache_;
    QTransform world_;
    double dpr_;
    std::optional<LayersAhead> ahead_;
};

// A group of a face painted on another core while the face draws what lies
// under it: fn's content painted into a clear image on p's pixel grid (its
// device size, ratio, transform, clip and hints), which draw() then lays
// onto p. A group that reaches p as one layer of its own (withShadow,
// withMask, drawShadowOf) so leaves the very pixels it leaves painted on
// p. fn paints in turn, at draw(), when p does not draw onto an image,
// draws through an opacity or another composition mode, or painting ahead
// is off. fn must stay callable until draw() returns.
class KnobGroupAhead {
public:
    KnobGroupAhead(const QPainter& p, paint::DrawFn fn);
    ~KnobGroupAhead();
    KnobGroupAhead(const KnobGroupAhead&) = delete;
    KnobGroupAhead& operator=(const KnobGroupAhead&) = delete;
    // p as it was when the group was made.
    void draw(QPainter& p);

private:
    paint::DrawFn fn_;
    QImage image_;
    bool onGrid_ = false;  // the image holds p's own pixels of the group
    std::optional<LayersAhead> ahead_;
};

// A turn of (value / 15) x 360 degrees plus offset, reduced to one turn;
// 0 for a value that is not finite, so no painter gets a NaN transform.
double knobTurn(double value, double offsetDegrees = 0);

// The pieces the rotary knobs share (the volume knob and the dimmer's
// rotary look). Each draws centred on centre and is not turned: the caller
// turns the painter.
//
// The groove shading: black 2-point outlines of diameters 0.88 s and 0.72 s,
// each with a shadow of black at 0.9, blur 5, offset (4, 4). Seen through the
// band of width 0.08 s around diameter 0.8 s it darkens that band's edges.
void knobGrooveShading(QPainter& p, QPointF centre, double s);
// The grip ring: a dashed ring of diameter 0.55 s (grey 0.15, 0.05 s wide,
// dashes and gaps of 0.05 s from 3 o'clock) and the pointer dot 0.25 s above
// the centre.
void knobGripRing(QPainter& p, QPointF centre, double s);
// The grip ring's dashes alone, for knobs with a pointer dot of their own.
void knobGripDashes(QPainter& p, QPointF centre, double s);

// What draw paints, turned clockwise by degrees about centre.
void drawKnobTurned(QPainter& p, QPointF centre, double degrees, const std::function<void(QPainter&)>& draw);

// A knob body: the disc of radius r about centre, filled from `from` to `to`
// by a radial gradient placed in the disc's square (its centre in unit
// coordinates of the square, its radius in points), casting shadow.
void drawShadedKnobDisc(QPainter& p, QPointF centre, double r, QPointF gradientCentre, double gradientRadius,
                        const QColor& from, const QColor& to, const paint::Shadow& shadow);

// The pointer dot of the knobs: a disc of black at 0.8 with a 1-point rim of
// gray at 0.5 (the dot of the grip ring, the illuminated, classic and DJ
// knobs).
void drawKnobPointerDot(QPainter& p, QPointF centre, double diameter);

// One grip ridge k of the DJ knob: a capsule 0.03 s wide and 0.08 s tall,
// its centre 0.04 s - r below centre (its outer end on the knob's rim for a
// knob of radius r), turned 18 k + turnDegrees clockwise about centre.
QPainterPath knobGripRidge(int k, double s, double r, QPointF centre, double turnDegrees = 0);
QColor knobGripRidgeColor();  // grey 0.1
// The 20 ridges of the DJ knob in one fill.
void drawKnobGripRidges(QPainter& p, double s, double r, QPointF centre, double turnDegrees);

// The knob faces' own texts: "Vol", "%" and the like, looked up with the
// literal as the source text.
QString knobText(const char* source);
// v as "%lld" receives it: truncated toward zero, "0" for NaN, held at the
// 64-bit limits.
QString knobWholeNumber(double value);
// v as "%.0f": nearest, ties to even.
QString knobRoundedNumber(double value);

// One line centred on centre, with an optional blurred shadow.
void drawKnobText(QPainter& p, const QString& text, const QFont& font, QPointF centre, const QColor& color,
                  const std::optional<paint::Shadow>& shadow = std::nullopt);

// A figure on a knob within room points across: it shrinks to half its
// size at most, then reads "--" (an absurd value is no reason to print
// nineteen digits across the knob). Returns the text and font drawn.
std::pair<QString, QFont> fittedKnobFigure(const QString& text, const QFont& font, double room);
void drawKnobFigure(QPainter& p, const QString& text, const QFont& font, QPointF centre, double room,
                    const QColor& color, const std::optional<paint::Shadow>& shadow = std::nullopt);

// One row of a caption stacked on a knob: a line of text, or a system
// symbol (paint/Symbols.h) drawn like a glyph at the font's size.
struct KnobCaptionRow {
    QString text;  // the symbol's name when symbol is set
    QFont font;
    QColor color = Qt::white;
    std::optional<paint::Shadow> shadow;
    bool symbol = false;

    // A text's line box, a symbol's em square.
    double height() const;
};
using KnobCaption = std::vector<KnobCaptionRow>;

// The rows' centres, top to bottom, spacing points apart, the whole stack
// centred on centre.
std::vector<QPointF> knobCaptionCentres(const KnobCaption& rows, QPointF centre, double spacing);
// Shrinks each text row that is too wide, down to half its size and then
// elided: to width, or to the chord of a circle of radius about the stack's
// centre along the row's middle line.
void fitKnobCaption(KnobCaption& rows, double width);
void fitKnobCaptionInCircle(KnobCaption& rows, double spacing, double radius);
void drawKnobCaption(QPainter& p, const KnobCaption& rows, QPointF centre, double spacing);

} // namespace kestrune
