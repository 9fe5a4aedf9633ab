#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/knobs/KnobBrandThemes.h"
#include "widgets/knobs/KnobDrag.h"
#include "widgets/knobs/KnobHost.h"
#include "widgets/knobs/KnobDrawing.h"

#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// The Brennhalt face of the master volume knob: twelve index lines that
// turn with the knob, the value as a serif number and the caption in
// spaced capitals below it, in the Brennhalt housing (black or silver,
// with its glass and the clock's back panel) filling size. isPushActive
// and isMuted are kept for its creator and change nothing drawn.
struct BrennhaltMasterEncoderView {
    double value = 0;
    double rotationAngle = 0;  // degrees, clockwise
    bool isSilver = false;
    QString label;
    bool isPushActive = false;
    bool isMuted = false;
    QSizeF size;

    // The caption's size on a dial of diameter d: max(0.115 r, 4.5) from a
    // dial of 40 points up (r = d / 2 >= 20), none below.
    static std::optional<double> captionSize(double d);
    // The value as "%.0f" writes it: 49.6 is "50", -3 is "-3".
    QString valueText() const;
    // The dial's content on its d x d square at (0, 0).
    void paintContent(QPainter& p, double d, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The whole face at (0, 0).
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

// The master volume knob of the brand looks, as views::MachinedMasterKnob:
// inputs.value is the value shown (the drag's while one lasts),
// inputs.theme ("vl_blue", "vl_black", "bh_silver", "bh_black" or any
// other) chooses the face (masterKnobFace) and inputs.label is its caption.
// Both faces turn by value / 15 x 360 degrees, so they follow the finger.
class MachinedMasterKnobView : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;

    // The machined knob face, centred in the offered rectangle: the plain
    // plate filling it, the dark rim ring, the lit value arcs, the knob
    // body with 24 fixed grip lines, the pointer turned by value / 15 turns,
    // the backlit cap and the value ("%lld", truncated) over the caption.
    static void machinedFace(QPainter& p, const QRectF& rect, double value, const MachinedKnobPalette& palette,
                             const QString& label, FaceContext& ctx);
    // The value's and the caption's sizes: max(0.13 s, 10) and max(0.055 s, 6).
    static double valueTextSize(double s);
    static double captionTextSize(double s);
    // The value and the caption rows, fitted into the cap of radius 0.245 s.
    static KnobCaption machinedText(double value, const QString& label, const MachinedKnobPalette& palette, double s);
};

// A live master knob over value: it shows its own value while dragged,
// reports each step through onChange (may be empty) and writes the value
// at the end. A double click does nothing but what its presses do.
std::unique_ptr<KnobHost> makeMachinedMasterKnob(KnobBinding value, QString theme, QString label,
                                                 std::function<void(double)> onChange, QWidget* parent = nullptr);

// views::MachinedMasterKnob, with each theme in the gallery.
void registerMachinedMasterKnobFaces(FaceRegistry& registry);

} // namespace kestrune
