#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/knobs/DimmerFaceInputs.h"
#include "widgets/knobs/KnobDrag.h"
#include "widgets/knobs/KnobHost.h"
#include "widgets/knobs/KnobDrawing.h"
#include "widgets/knobs/KnobSkin.h"

#include <QColor>
#include <functional>
#include <memory>

namespace kestrune {

// A look of the dimmer: the whole face, drawn from its inputs.
using DimmerLook = void (*)(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);

// The display dimmer of "sys://dimmer" and "sys://knob/dimmer" PADs, as
// views::DisplayDimmerWidget: inputs.value is the brightness shown (the
// drag's while one lasts), and isBlackout, targetDisplay and style (a knob
// skin name, KnobSkin.h) choose what it draws. Each look is centred in the
// offered rectangle and sized from its smaller side; a blacked-out display
// shows the look at 0 with its blackout badge over the knob, and so does a
// brightness of 1 or less.
class DisplayDimmerWidgetView : public InputsFace {
public:
    // The built-in look inputs.style names.
    explicit DisplayDimmerWidgetView(FaceInputs inputs);
    DisplayDimmerWidgetView(FaceInputs inputs, DimmerLook look);
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;

    // The built-in look of each skin. A brand skin draws the default until
    // its own look is registered (addDimmerSkinFace).
    static DimmerLook skinView(KnobSkin skin);

    // "rotary" and every other name: the rotary volume knob's dark knob in
    // a yellow-to-red ring over 3.6 v degrees, its grip turned 24 v degrees.
    static void rotaryFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    // "rotary2": a dark knob in the aqua-lit dashed 270-degree track, the
    // capsule pointer at the lit end, 2.7 v - 135 degrees.
    static void illuminatedFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    // "rotary_classic": the classic knob's cyan line from 6 o'clock, a dark
    // cap and a glowing cyan dot at pointerAngle.
    static void classicFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    // "rotary_minimal": the minimal knob, light and flat.
    static void minimalFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    // "rotary_dj": the DJ knob in its 30 segments; under blackout segment 0
    // stays lit without its glow.
    static void djFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);

    // "vl_black" and "vl_blue": the plain machined plate, a dark ring, the
    // ring lit over faceValue / 100 of the circle from 12 o'clock, the
    // graphite knob with its grooves and pointer dot turned by brandTurn,
    // the glossy cap (black or blue) and the caption on it: the target
    // over "DIMMER", glowing green or printed navy, or the red blackout rows.
    static void vellmoreBlackFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    static void vellmoreBlueFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    // "bh_black" and "bh_silver": the Brennhalt housing holding
    // brennhaltKnobContent.
    static void brennhaltBlackFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);
    static void brennhaltSilverFace(QPainter& p, const DimmerFaceInputs& in, FaceContext& ctx);

    // The Vellmore knob's turning top, centred on centre and not turned:
    // 24 grooves from 0.74 to 0.96 knobRadius (drawGripGrooves) and the
    // pointer dot 0.85 knobRadius above the centre, grey 0.95 glowing white,
    // or light red glowing red under blackout.
    static void vellmoreGripLayer(QPainter& p, QPointF centre, bool blackoutShown, double knobRadius, double size);
    static void drawGripGrooves(QPainter& p, QPointF centre, double knobRadius, double size);
    // max(0.016 size, 1.2) and max(0.032 size, 2.5).
    static double gripGrooveWidth(double size);
    static double gripDotDiameter(double size);
    // The glossy cap of radius capRadius on centre, casting its shadow.
    static void vellmoreCenterCap(QPainter& p, QPointF centre, bool blue, double capRadius);
    // The caption rows on the cap, all monospaced: "BLACKOUT" at 0.075 size
    // (from size 90 up, else "B/O" at 0.1 size) over the target in
    // capitals; the target over "DIMMER", glowing in ink or printed in it.
    static KnobCaption vellmoreBlackoutLabel(double size, int targetDisplay);
    static KnobCaption vellmoreGlowLabel(const QColor& ink, double size, int targetDisplay);
    static KnobCaption vellmorePrintedLabel(const QColor& ink, double size, int targetDisplay);

    // The Brennhalt looks' content on the housing's dial of length d (its
    // d x d square at (0, 0)): the twelve ticks turned by brennhaltTurn
    // (radians), and at the centre the serif label, or the blackout one.
    static void brennhaltKnobContent(QPainter& p, bool isSilver, bool blackoutShown, int targetDisplay, double d,
                                     double brennhaltTurn, paint::LayerCache& cache);
    static QPainterPath brennhaltTick(int i, double d);
    // The target over "DIMMER"; "BLACKOUT" (from d = 90 up, else "B/O")
    // over the target in capitals. Sizes as drawn where they fit the dial.
    static KnobCaption brennhaltLabel(int targetDisplay, bool isSilver, double d);
    static KnobCaption brennhaltBlackoutLabel(bool isSilver, int targetDisplay, double d);

    // The two caption rows on a knob, which every plain look writes in its
    // own colours (dimmerLabel's texts and sizes): the title's shadow is
    // black, or red under blackout; the subtitle's black.
    static KnobCaption illuminatedLabel(bool blackoutShown, double s, int targetDisplay, const QColor& titleColour,
                                        const QColor& subtitleColour);

    // The badges' words, by look.
    static constexpr DimmerBadgeSizes kRotaryBadgeWord {0.08, 0.11};
    static constexpr DimmerBadgeSizes kIlluminatedBadgeWord {0.08, 0.11};
    static constexpr DimmerBadgeSizes kClassicBadgeWord {0.075, 0.1};
    static constexpr DimmerBadgeSizes kMinimalBadgeWord {0.075, 0.1};
    static constexpr DimmerBadgeSizes kDJBadgeWord {0.075, 0.09};

    // The blackout badges' rows, top to bottom: the "display.slash" symbol
    // at 0.11 s over the word, each fitted into its disc (the DJ plate: the
    // target in capitals over the word, fitted to the plate).
    static KnobCaption rotaryBlackoutLabel(double s);
    static KnobCaption illuminatedBlackoutLabel(double s);
    static KnobCaption classicBlackoutLabel(double s);
    static KnobCaption minimalBlackoutLabel(double s);
    static KnobCaption djBlackoutLabel(double s, int targetDisplay);
    // Their discs' diameters and the DJ plate's size, as fractions of s.
    static constexpr double kRotaryBadgeDisc = 0.46, kIlluminatedBadgeDisc = 0.46;
    static constexpr double kClassicBadgeDisc = 0.44, kMinimalBadgeDisc = 0.44;
    static constexpr double kDJPlateWidth = 0.44, kDJPlateHeight = 0.25;

private:
    DimmerLook look_;
};

// The fields of a dimmer knob besides its value, as the face takes them.
FaceInputs dimmerInputs(bool isBlackout, int targetDisplay, QString style);

// A live dimmer knob over value, as a user turns it: it shows its own value
// while dragged, reports each step through onChange and writes the value at
// the end. The drag begins 3 points from the press, so a press or a double
// tap turns nothing; a double tap runs onDoubleTap. Either may be empty.
// Change isBlackout and the rest later with setInputs(dimmerInputs(...)).
std::unique_ptr<KnobHost> makeDisplayDimmer(KnobBinding value, bool isBlackout, int targetDisplay, QString style,
                                            std::function<void(double)> onChange, std::function<void()> onDoubleTap,
                                            QWidget* parent = nullptr);

// The registry name of a skin's look: views::DisplayDimmerWidget for the
// default, else that name, a dot and the skin's short style name
// ("DisplayDimmerWidgetView.dj", "DisplayDimmerWidgetView.vl_black").
QString dimmerSkinFaceName(KnobSkin skin);
// Registers the face of a skin with the dimmer gallery's sizes and samples
// (full, dimmed and blacked out). A brand skin's face registered so is the
// one a dimmer PAD of that style shows:
//   addDimmerSkinFace(registry, KnobSkin::VellmoreBlack, dimmerLookFace(vellmoreBlackFace));
bool addDimmerSkinFace(FaceRegistry& registry, KnobSkin skin, FaceFactory make);
// The face that draws look, whatever style its inputs name.
FaceFactory dimmerLookFace(DimmerLook look);
// The face of a dimmer PAD: the registered face of a brand style, else the
// built-in look of the skin.
std::unique_ptr<WidgetFace> makeDimmerFace(const FaceRegistry& registry, const FaceInputs& inputs);

// views::DisplayDimmerWidget and the gallery entries of the four other
// built-in looks.
void registerDimmerFaces(FaceRegistry& registry);
// The faces of the four brand looks, which dimmer PADs of those styles show.
void registerDimmerBrandFaces(FaceRegistry& registry);

} // namespace kestrune
