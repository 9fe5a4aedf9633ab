#pragma once
#include "paint/TextLayout.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <vector>

namespace kestrune {

// What the plain looks share: the caption threshold, a vertical stack of
// items, the texts they stack, and the clip to the widget's frame.
namespace looks {

// Plain looks leave their caption out below 60 points.
inline bool showsCaption(double m) { return m >= 60; }

// The tops of items of these heights stacked downward, spacing apart, the
// stack centred on centreY.
std::vector<double> stackTops(const std::vector<double>& heights, double spacing, double centreY);

// The height one line takes in width once it has shrunk to fit (style's
// minimum scale); drawLine draws it so.
double lineHeightIn(const paint::TextStyle& style, const QString& text, double width);
// A text with no line limit: wrapped at words within width, lines centred.
double wrappedHeight(const paint::TextStyle& style, const QString& text, double width);
void drawWrappedAt(QPainter& p, const paint::TextStyle& style, const QString& text, double centreX, double top,
                   double width);

// The charging bolt as the emoji draws itself (it has no colour of its
// own), its box centred on centre, shrinking to half size within width.
paint::TextStyle boltStyle(double size, const std::vector<paint::Shadow>& shadows);
void drawBolt(QPainter& p, const QString& bolt, const paint::TextStyle& style, QPointF centre, double width);

// Keeps a look inside the widget's frame for its scope: a grid or row of
// many cores may grow past it, and the cell beside it is not the look's.
class ClipToWidget {
public:
    ClipToWidget(QPainter& p, const QRectF& box);
    ~ClipToWidget();
    ClipToWidget(const ClipToWidget&) = delete;
    ClipToWidget& operator=(const ClipToWidget&) = delete;

private:
    QPainter& p_;
};

} // namespace looks
} // namespace kestrune
