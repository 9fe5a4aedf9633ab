#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/meters/VUMeterScale.h"
#include "widgets/meters/vellmore/DualVellmoreStereoView.h"
#include "widgets/meters/vellmore/SingleVellmoreDialView.h"

#include <QPainter>
#include <QSizeF>
#include <QString>

namespace kestrune {

// Audio levels, or one figure, on Vellmore VU meters: one large dial for
// channel "l" or "r", the stereo meter for any other channel; black for
// the theme "vl_black" or "vlblack", blue for every other. It draws
// nothing itself, it sizes and configures the dial views. The VU widget
// passes an empty value text and the lamps "VU" and "PEAK"; a gauge
// showing one figure passes channel "r" and the lamps "RUN" and "ALERT".
// The stereo meter shows neither the label, the value text nor the lamps.
class VellmoreVUMeterView {
public:
    enum class Layout { Left, Right, Stereo };

    // Levels are held to 0...1, one that is not a number as 1; channel and
    // theme are kept lower-cased, the texts as given.
    VellmoreVUMeterView(double levelL, double levelR, const QString& channel, const QString& theme, QString label,
                        QString valueText, QString leftPilotText, QString rightPilotText);

    double levelL() const { return levelL_; }
    double levelR() const { return levelR_; }
    const QString& channel() const { return channel_; }
    const QString& theme() const { return theme_; }
    const QString& label() const { return label_; }
    const QString& valueText() const { return valueText_; }
    const QString& leftPilotText() const { return leftPilotText_; }
    const QString& rightPilotText() const { return rightPilotText_; }

    // -20 to +3 dB over -45 to +45 degrees, in both layouts.
    static constexpr VUMeterScaleConfig scaleConfig() { return VUMeterScaleConfig::vellmore(); }
    // Exactly "l" or "r" gives one dial.
    Layout layout() const;
    bool isBlackTheme() const;
    // The dial of Left or Right, the meter of Stereo, filling size.
    SingleVellmoreDialView singleDial(QSizeF size) const;
    DualVellmoreStereoView stereo(QSizeF size) const;

    // Draws the chosen layout at (0, 0) of size: the single dial's needle
    // under "needle", the stereo needles under "needle.left" and
    // "needle.right" of the cell's state.
    void paint(QPainter& p, QSizeF size, FaceContext& ctx) const;

    bool operator==(const VellmoreVUMeterView&) const = default;

private:
    double levelL_, levelR_;
    QString channel_, theme_, label_, valueText_, leftPilotText_, rightPilotText_;
};

} // namespace kestrune
