#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/meters/SingleAnalogDialView.h"
#include "widgets/meters/brennhalt/BrennhaltVUMeterView.h"
#include "widgets/meters/vellmore/VellmoreVUMeterView.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace kestrune {

// The widget of a VU-meter PAD: it picks a look from its theme, tested as
// stored (the grid lower-cases it first), and passes its values on. A
// theme beginning with "bh" is the Brennhalt look, one beginning with "vl"
// or exactly "glowlens" or "vellmore" the Vellmore look, every other the
// standard dial ("modern" in its modern colouring, the rest vintage). The
// brand looks get their levels held to 0...1 (not a number as 1) and an
// empty value text, the Vellmore lamps "VU" and "PEAK"; the standard dial
// gets them unchanged. Channel "l" or "r" (as stored) is one dial, any
// other the stereo pair.
struct AnalogVUMeterView {
    double levelL = 0;
    double levelR = 0;
    QString channel;
    QString theme;
    QString label;

    enum class Look { Standard, Brennhalt, Vellmore };
    static Look lookFor(const QString& theme);
    Look look() const { return lookFor(theme); }

    BrennhaltVUMeterView brennhalt() const;
    VellmoreVUMeterView vellmore() const;

    // A standard dial placed in the widget: its top left, and the element
    // of the cell's state its needle lives under.
    struct PlacedDial {
        SingleAnalogDialView dial;
        QPointF origin;
        QString element;
    };
    // "l": the left dial alone, captioned label or "L ch"; "r" likewise
    // with "R ch"; otherwise two rows (h - 2) / 2 high, 2 apart, captioned
    // label or "VU". Rows of a widget under 2 high are empty.
    std::vector<PlacedDial> standardDials(QSizeF size) const;

    // Draws the chosen look at (0, 0) of size. An empty or non-finite size
    // draws nothing.
    void paint(QPainter& p, QSizeF size, FaceContext& ctx) const;

    bool operator==(const AnalogVUMeterView&) const = default;
};

// The VU widget's face under views::AnalogVUMeter, built from the preview's
// levelL, levelR, channel, theme and label.
class AnalogVUMeterFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    AnalogVUMeterView view() const { return {in_.levelL, in_.levelR, in_.channel, in_.theme, in_.label}; }
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

// Registers views::AnalogVUMeter with a gallery entry of every look and layout.
void registerAnalogVUMeterFaces(FaceRegistry& registry);

} // namespace kestrune
