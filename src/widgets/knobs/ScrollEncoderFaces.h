#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/knobs/KnobBrandThemes.h"
#include "widgets/knobs/KnobHost.h"
#include "widgets/knobs/KnobDrawing.h"
#include "widgets/knobs/KnobSkin.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune {

// The scroll knob of a scroll PAD ("sys://scroll?axis=y&type=dj"): its
// faces draw inputs.value as the knob's pose (0 <= pose < 100, 50 at rest),
// turning their indicator by 3.6 degrees per unit, and read inputs.axis and
// inputs.style; direction, dpi and label change nothing.

// The axis test: axis, lower-cased, is exactly "x". Anything else ("y",
// "", "x " with its blank) is the vertical axis.
bool isScrollAxisX(const QString& axis);

// The symbol row's three symbols, left to right: "arrow.left", "X",
// "arrow.right" for the x axis, else "arrow.up", "Y", "arrow.down". The
// letter is the translated text.
struct ScrollAxisSymbols {
    QString first;
    QString letter;
    QString last;
};
ScrollAxisSymbols axisSymbols(const QString& axis);

// The accent the skin switch hands a face, by the axis test: cyan or orange
// for the default and the classic faces, purple or pink for the minimal,
// red or yellow for the DJ one. The illuminated face has its own pair,
// sRGB (0.2, 1.0, 0.9) or (1.0, 0.5, 0.2); the brand faces fixed palettes.
QColor scrollSkinAccent(KnobSkin skin, const QString& axis);
QColor illuminatedScrollAccent(const QString& axis);

// pose / 100 x 360 degrees clockwise, reduced to one turn; 0 for a pose
// that is not finite.
double scrollPoseTurn(double pose);

// The label block of every face at length unit s: the symbol row (arrows of
// 0.08 s, bold; the letter 0.22 s, black, rounded; 0.03 s apart) over the
// caption "SCROLL" (0.075 s, bold, monospaced), 0.01 s between the rows,
// the block centred on centre. Boxes in points.
struct ScrollLabelLayout {
    ScrollAxisSymbols symbols;
    QRectF firstBox, letterBox, lastBox, captionBox;
    QFont letterFont, captionFont;
    QString caption;
    double arrowSize = 0;
};
ScrollLabelLayout scrollLabelLayout(const QString& axis, double s, QPointF centre);
// Draws the label block in colour about the frame's centre, from cache: the
// symbol row with a glow of the colour at 0.6 (blur 3, 1 point down), the
// caption at 0.85 with a shadow of black at 0.8 (blur 2, 1 point down).
void drawScrollLabelBlock(QPainter& p, paint::LayerCache& cache, const KnobFrame& frame, const QString& axis,
                          const QColor& colour);
// Paints that layer on another core, for drawScrollLabelBlock to come.
void paintScrollLabelBlockAhead(KnobLayersAhead& ahead, const KnobFrame& frame, const QString& axis,
                                const QColor& colour);

// The face of one skin: the default "rotary" (every name not below, and a
// brand skin with no face registered), "rotary2"/"illuminated",
// "rotary_classic"/"classic", "rotary_minimal"/"minimal" and
// "rotary_dj"/"dj". Drawn from the smaller side s, centred.
class ScrollEncoderWidgetView : public KnobFace {
public:
    // The skin inputs.style names.
    explicit ScrollEncoderWidgetView(FaceInputs inputs);
    ScrollEncoderWidgetView(FaceInputs inputs, KnobSkin skin);
    KnobSkin skin() const { return skin_; }

    static constexpr int djTickCount = 24;

    // The brand looks, drawn by the faces registerScrollBrandFaces adds.
    // "vl_black" and "vl_blue": the plain machined plate filling rect, the
    // accent ring of diameter 2.06 r (max(0.04 s, 3) wide, glowing), the
    // graphite body, the cap in the palette's colour and the label block in
    // its label colour, all on the centre. They show no mark of the pose.
    static void vellmoreFace(QPainter& p, const QRectF& rect, const VellmoreScrollPalette& palette,
                             const QString& axis, FaceContext& ctx);
    static double vellmoreRingWidth(double side);
    // "bh_black" and "bh_silver": the Brennhalt housing filling rect round
    // brennhaltKnobContent.
    static void brennhaltFace(QPainter& p, const QRectF& rect, bool isSilver, double pose, const QString& axis,
                              FaceContext& ctx);
    // On the housing's dial of length L (its L x L square at (0, 0)): the
    // twelve ticks turned pose x 3.6 degrees and the label block, unturned,
    // in the finish's colours, about (0.5 L, 0.5 L).
    static void brennhaltKnobContent(QPainter& p, bool isSilver, double pose, const QString& axis, double L,
                                     paint::LayerCache& cache);
    static void brennhaltKnobLayers(QPainter& p, bool isSilver, double pose, const QString& axis, double L,
                                    QPointF centre, paint::LayerCache& cache);
    static QPainterPath brennhaltTick(int i, double L);

protected:
    // The skin switch.
    void draw(QPainter& p, const KnobFrame& f, double pose, FaceContext& ctx) const override;

private:
    // A grey track, the accent ring (a conic sweep with its seam at the
    // pose's turn, glowing), a shaded cap, the dashed grip ring with the
    // accent dot 0.25 s out, turned; the label in the accent.
    void rotaryFace(QPainter& p, const KnobFrame& f, double turn, const QColor& accent, FaceContext& ctx) const;
    void rotaryGripRing(QPainter& p, const KnobFrame& f, const QColor& accent) const;
    // Lit dashes (0.04 s on, 0.03 s off, from 3 o'clock) turned over a dim
    // copy of themselves, a dark knob with an accent rim; the label in the
    // accent.
    void illuminatedFace(QPainter& p, const KnobFrame& f, double turn, FaceContext& ctx) const;
    void illuminatedLayers(QPainter& p, const KnobFrame& f, double turn, const QColor& accent,
                           FaceContext& ctx) const;
    // A thin dark ring, a grey cap lit from its upper left with a dark
    // centre disc, and a glowing accent dot 0.75 r out; the label in the accent.
    void classicFace(QPainter& p, const KnobFrame& f, double turn, double knobRadius, const QColor& accent,
                     FaceContext& ctx) const;
    // A glowing accent ring round a near-white cap, the label in black; it
    // shows no mark of the pose.
    void minimalFace(QPainter& p, const KnobFrame& f, double knobRadius, const QColor& accent,
                     FaceContext& ctx) const;
    // 24 fixed accent ticks 0.42 s out, a dark body, an accent dot 0.7 r out;
    // the label in white.
    void djFace(QPainter& p, const KnobFrame& f, double turn, double knobRadius, const QColor& accent,
                FaceContext& ctx) const;

    KnobSkin skin_;
};

// Tick i of n of the DJ face: 0.04 s by 0.08 s, its centre 0.42 s from the
// centre, turned i x 360 / n degrees clockwise from 12 o'clock.
QPainterPath djTick(int i, int n, const KnobFrame& f);

// The registry name of a skin's face: views::ScrollEncoderWidget for the
// default, else that name, a dot and the skin's short style name
// ("ScrollEncoderWidgetView.dj", "ScrollEncoderWidgetView.vl_black").
QString scrollSkinFaceName(KnobSkin skin);
// Registers the face of a skin with the scroll gallery's sizes and samples
// (both axes at poses 0, 50 and 99). A brand skin's face registered so is
// the one a scroll PAD of that style shows:
//   addScrollSkinFace(registry, KnobSkin::VellmoreBlack, faceFactory<MyFace>());
// It gets the PAD's whole rectangle and its inputs (value: the pose).
// sizes: the gallery's, when not the usual ones.
bool addScrollSkinFace(FaceRegistry& registry, KnobSkin skin, FaceFactory make, std::vector<QSizeF> sizes = {});
// The face of a scroll PAD: the registered face of a brand style, else the
// built-in face of the skin.
std::unique_ptr<WidgetFace> makeScrollEncoderFace(const FaceRegistry& registry, const FaceInputs& inputs);

// views::ScrollEncoderWidget and the per-skin gallery entries of the five
// built-in faces.
void registerScrollFaces(FaceRegistry& registry);
// The faces of the four brand skins, which scroll PADs of those styles show.
void registerScrollBrandFaces(FaceRegistry& registry);

// A live scroll knob: drags of at least 1 point turn it, each 6 degrees
// about its centre a step to onScrollDelta (may be empty). value, direction,
// dpi and label are carried, not used.
std::unique_ptr<KnobHost> makeScrollEncoder(KnobBinding value, QString axis, QString direction, double dpi,
                                            QString style, QString label, std::function<void(double)> onScrollDelta,
                                            QWidget* parent = nullptr);

} // namespace kestrune
