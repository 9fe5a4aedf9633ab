#pragma once
#include "paint/Effects.h"
#include "paint/TextLayout.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <vector>

namespace kestrune {

// The bright green, glowing lettering printed on a Vellmore bezel: the
// colour (0, 0.98, 0.22) with two centred glows, the second cast by the
// text and the first together. The font is the caller's.
struct VellmoreBezelLabelStyle {
    static QColor color();
    static std::vector<paint::Shadow> shadows();
    // The style for the kit's line drawing (drawLine), centred.
    static paint::TextStyle apply(const QFont& font);
    // One line with its box centred on center.
    static void draw(QPainter& p, const QString& text, const QFont& font, QPointF center);
};

} // namespace kestrune
