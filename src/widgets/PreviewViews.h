#pragma once
#include <QString>

namespace kestrune {

// The widget views the editor's previews build, by the names under which
// their faces register. The preview dispatcher chooses one of these and
// fills FaceInputs; the view's face picks its look from format, theme or
// style. A name no face has registered yet is drawn as a labelled stand-in.
namespace views {
inline const QString SystemMonitorWidget = QStringLiteral("SystemMonitorWidgetView");
inline const QString AnalogClock = QStringLiteral("AnalogClockView");
inline const QString DigitalClock = QStringLiteral("DigitalClockView");
inline const QString UnifiedDigitalClock = QStringLiteral("UnifiedDigitalClockView");
inline const QString VexorTimer = QStringLiteral("VexorTimerView");
inline const QString KitchenTimerPad = QStringLiteral("KitchenTimerPadView");
inline const QString AnalogVUMeter = QStringLiteral("AnalogVUMeterView");
inline const QString RotaryEncoderWidget = QStringLiteral("RotaryEncoderWidgetView");
inline const QString IlluminatedEncoderWidget = QStringLiteral("IlluminatedEncoderWidgetView");
inline const QString ClassicAudioEncoderWidget = QStringLiteral("ClassicAudioEncoderWidgetView");
inline const QString MinimalEncoderWidget = QStringLiteral("MinimalEncoderWidgetView");
inline const QString DJMixerEncoderWidget = QStringLiteral("DJMixerEncoderWidgetView");
inline const QString MachinedMasterKnob = QStringLiteral("MachinedMasterKnobView");
inline const QString DisplayDimmerWidget = QStringLiteral("DisplayDimmerWidgetView");
inline const QString ScrollEncoderWidget = QStringLiteral("ScrollEncoderWidgetView");
// Not built by the previews: the count-up timer draws its four brand looks
// through it, with value = the seconds shown, startTime present while it
// runs, theme "vl_black", "vl_blue", "bh_silver" or "bh_black" and minDim.
inline const QString UnifiedDigitalTimer = QStringLiteral("UnifiedDigitalTimerView");
} // namespace views

} // namespace kestrune
