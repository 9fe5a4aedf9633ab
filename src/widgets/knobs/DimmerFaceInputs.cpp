/*
 * Turns the widget's value, blackout flag and space into the figures a look is drawn from, and
 * picks the words and point sizes for knob and badge. The blackout decision falls once, in
 * dimmerFaceInputs, and dimmerLabel is handed its result. Label and badge share one threshold on
 * s, so both switch between long and short words together.
 */
#include "widgets/knobs/DimmerFaceInputs.h"

#include <algorithm>

namespace kestrune {

namespace {
// Where the looks spell their blackout words out.
constexpr double kSpelledOutFrom = 90;
} // namespace

DimmerFaceInputs dimmerFaceInputs(double shown, bool isBlackout, int targetDisplay, const QRectF& space)
{
    DimmerFaceInputs in;
    in.frame = KnobFrame::of(space);
    in.space = space;
    in.targetDisplay = targetDisplay;
    // Written so that NaN, which compares false, is off too.
    in.blackoutShown = isBlackout || !(shown > 1);
    // 0.8 gives 0 and 130 gives 100; NaN has already been caught by blackoutShown.
    in.faceValue = in.blackoutShown ? 0.0 : std::min(shown, 100.0);
    return in;
}

QString displayName(int targetDisplay)
{
    return targetDisplay == 0 ? QStringLiteral("Display") : QStringLiteral("Disp ") + QString::number(targetDisplay);
}

DimmerLabel dimmerLabel(bool blackoutShown, double s, int targetDisplay)
{
    const QString target = displayName(targetDisplay);
    if (!blackoutShown)
        return {target, 0.12 * s, QStringLiteral("Dimmer"), 0.08 * s};
    const bool spelledOut = s >= kSpelledOutFrom;
    return {spelledOut ? QStringLiteral("BlackOut") : QStringLiteral("B/O"), (spelledOut ? 0.095 : 0.12) * s, target,
            0.08 * s};
}

DimmerBadgeWord dimmerBadgeWord(double s, DimmerBadgeSizes sizes)
{
    if (s >= kSpelledOutFrom)
        return {knobText("BLACKOUT"), sizes.blackout * s};
    return {knobText("B/O"), sizes.shortWord * s};
}

} // namespace kestrune
