#pragma once
#include "paint/Fonts.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QWidget;

namespace kestrune::controls {

// Draws a system symbol from the drawing kit, or one of the few the controls
// draw themselves (chevrons, magnifier, clear mark, check mark). False, with
// nothing drawn, for a name neither knows.
bool drawControlSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color,
                       paint::FontWeight weight = paint::FontWeight::Regular);

// Whether a control shows that the keyboard is on it: it has the focus and
// the user moved the focus with the keyboard (as the platform styles do).
bool showsKeyboardFocus(const QWidget* control);
// The ring around a shape that shows keyboard focus.
void drawFocusRing(QPainter& p, const QPainterPath& shape);

// The rounded box of a text field or area, its outline (where it has one)
// kept inside the bounds.
void drawFieldBox(QPainter& p, const QRectF& bounds, const QColor& fill, const QColor& border, double borderWidth,
                  double cornerRadius);

} // namespace kestrune::controls
