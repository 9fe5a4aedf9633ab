#pragma once
#include "widgets/knobs/KnobDrawing.h"

#include <QRectF>
#include <QString>

namespace kestrune {

// What every look of the display dimmer is drawn from, worked out anew for
// each drawing from the widget's fields and the space it is offered.
struct DimmerFaceInputs {
    KnobFrame frame;            // the centre of the space and s, its smaller side
    QRectF space;               // the whole w x h
    double faceValue = 0;       // the brightness drawn, 0 to 100; 0 under blackoutShown
    bool blackoutShown = false; // the display is blacked out, or shown at 1 or less
    int targetDisplay = 0;      // 0: all displays, 1 to 4: one

    double size() const { return frame.s; }
    double knobRadius() const { return 0.35 * frame.s; }
    // faceValue / 15 turns from 7:30 (-135 degrees): the classic, minimal
    // and DJ pointers, which follow the finger one to one.
    double pointerAngle() const { return knobTurn(faceValue, -135); }
    // The same turn from 12 o'clock: the rotary grip and the brand looks.
    double brandTurn() const { return knobTurn(faceValue); }
};

// shown: the drag's value while one lasts, else the binding's. A display
// blacked out, or a value of 1 or less (or none at all, NaN), draws the
// blackout look at 0; a value over 100 draws as 100.
DimmerFaceInputs dimmerFaceInputs(double shown, bool isBlackout, int targetDisplay, const QRectF& space);

// "Display" for all displays (0), else "Disp " and the number, verbatim.
QString displayName(int targetDisplay);

// The two rows every plain look writes on its knob, verbatim, with their
// sizes in points: the target over "Dimmer"; under blackout "BlackOut" (from
// s = 90 up, else "B/O") over the target. The blackout title is smaller only
// when it spells the word out.
struct DimmerLabel {
    QString title;
    double titleSize = 0;
    QString subtitle;
    double subtitleSize = 0;
};
DimmerLabel dimmerLabel(bool blackoutShown, double s, int targetDisplay);

// The word of a blackout badge, a text of the host's own (translated):
// "BLACKOUT" from s = 90 up, at s x blackout points, else "B/O" at
// s x shortWord points. Each look has its factors.
struct DimmerBadgeSizes {
    double blackout;
    double shortWord;
};
struct DimmerBadgeWord {
    QString text;
    double size = 0;
};
DimmerBadgeWord dimmerBadgeWord(double s, DimmerBadgeSizes sizes);

} // namespace kestrune
