#pragma once
#include "paint/LayerCache.h"
#include "widgets/gauges/brand/TextEffects.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <vector>

namespace kestrune {

// The pressed lettering of the brand figures: base at 0.6 with a black
// shadow at 0.96, the blur and shift growing with the type.
enum class DebossSize {
    Large,  // the main figures: radius 0.8, offset (0.5, 1.7)
    Small,  // the timers' hours and hundredths: 0.6, (0.4, 1.3)
    Date,   // the clocks' dates and places: 0.5, (0.4, 1.1)
};
SharpDebossedTextModifier brandDeboss(const QColor& base, DebossSize size);

// One line of a brand figure: the timers' and clocks' digits and dates.
struct DebossedLine {
    QString text;
    QFont font;
    double minimumScale = 1;  // shrinks to fit the stack's width down to this, then elides
    double offsetY = 0;       // moved after layout, down when positive
    double padding = 0;       // above and below its box; negative pulls its neighbours in
    int zIndex = 0;           // higher lines draw over lower ones
    SharpDebossedTextModifier deboss;
};

// Lines stacked top to bottom, each centred, spacing apart, the whole
// block centred on a point.
struct DebossedStack {
    std::vector<DebossedLine> lines;
    double spacing = 0;

    struct Placed {
        QString text;   // elided when it still does not fit
        QFont font;     // as shrunk to fit
        QPointF center; // of its box, offset included
    };
    // Where each line goes in a block centred on center, fitted to width.
    std::vector<Placed> layout(QPointF center, double width) const;
    // Draws the lines in z order; through cache when one is given.
    void paint(QPainter& p, QPointF center, double width, paint::LayerCache* cache = nullptr) const;
};

} // namespace kestrune
