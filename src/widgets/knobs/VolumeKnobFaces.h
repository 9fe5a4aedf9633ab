#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/knobs/KnobDrag.h"
#include "widgets/knobs/KnobHost.h"
#include "widgets/knobs/KnobDrawing.h"

#include <functional>
#include <memory>

namespace kestrune {

// The five encoder faces of the volume knob PADs, registered under their
// view names (widgets/PreviewViews.h) in the family "knobs". Each draws
// inputs.value (v) as the knob's value, centred in the offered rectangle
// and sized from its smaller side; none clamps v, and v / 15 turns make a
// full turn of the pointer, so it follows the finger one to one. Texts
// have no smallest size: a small cell shows small letters.

// "rotary": a yellow-to-red glowing arc from 12 o'clock over 3.6 v degrees
// in a shaded groove, a dark knob with the grip ring turned 24 v degrees,
// and v truncated between "Vol" and "%". Tracking drag.
class RotaryEncoderWidgetView : public KnobFace {
public:
    using KnobFace::KnobFace;
    // Everything but the texts; the dimmer's default look draws it too.
    static void drawKnob(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx);

protected:
    void draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const override;
};

// "rotary2": an aqua-lit knob in a dashed 270-degree track from 7:30
// o'clock lit over 2.7 v degrees, the dot at 24 v + 225 degrees, v
// truncated over "Vol". Tracking drag.
class IlluminatedEncoderWidgetView : public KnobFace {
public:
    using KnobFace::KnobFace;
    // The dashed track and its lit part, which the illuminated dimmer shares.
    static void drawTrack(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx);

protected:
    void draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const override;
};

// The faces of the write-through knobs: their pointer stands at minAngle
// for v = 0 and turns 24 degrees per unit.
class WriteThroughKnobFace : public KnobFace {
public:
    static constexpr double minAngle = -135;
    static constexpr double maxAngle = 135;  // kept as the knobs have it; nothing reads it
    using KnobFace::KnobFace;
    // minAngle + v / 15 x 360, reduced to one turn.
    static double pointerTurn(double value);
};

// "rotary_classic": a grey hi-fi knob lit from the upper left, a cyan line
// growing clockwise from 6 o'clock over 3.6 v degrees, "Vol" and v rounded
// in red monospaced digits.
class ClassicAudioEncoderWidgetView : public WriteThroughKnobFace {
public:
    using WriteThroughKnobFace::WriteThroughKnobFace;
    // The ring and the cyan line over 3.6 v degrees, which the classic
    // dimmer shares; drawBody paints the knob body into a static layer.
    static void drawRingAndLevel(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx);
    static void drawBody(QPainter& p, const KnobFrame& f);

protected:
    void draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const override;
};

// "rotary_minimal": a flat light knob in a thin 270-degree track, a glowing
// purple arc over 2.7 v degrees, a turning dashed ring, "Vol" and v rounded.
class MinimalEncoderWidgetView : public WriteThroughKnobFace {
public:
    using WriteThroughKnobFace::WriteThroughKnobFace;
    // Everything but the texts; the minimal dimmer draws it too.
    static void drawKnob(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx);

protected:
    void draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const override;
};

// "rotary_dj": a dark rubber knob with 20 turning grip ridges in a ring of
// 30 LED segments lit from 6 o'clock clockwise, and "Vol".
class DJMixerEncoderWidgetView : public WriteThroughKnobFace {
public:
    static constexpr int kSegmentCount = 30;
    using WriteThroughKnobFace::WriteThroughKnobFace;
    // Segment i is lit when i / 30 <= v / 100 (equality lights it).
    static bool segmentLit(int i, double value);
    static int litSegments(double value);
    // Everything but the texts; the DJ dimmer draws it too, with its lit
    // segments' glow off under blackout.
    static void drawKnob(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx, bool glow = true);

protected:
    void draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const override;
};

void registerKnobFaces(FaceRegistry& registry);

// A live volume knob of one of the five views (views::RotaryEncoderWidget
// and so on) over value: the rotary and illuminated knobs track the drag
// and write at its end, the others write through at every step. Null for
// another view name. onChange may be empty.
std::unique_ptr<KnobHost> makeVolumeKnob(const QString& view, KnobBinding value, QString label,
                                         std::function<void(double)> onChange, QWidget* parent = nullptr);

} // namespace kestrune
