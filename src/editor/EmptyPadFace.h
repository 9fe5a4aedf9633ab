#pragma once
#include <QPainter>
#include <QPointF>
#include <cstdint>

namespace kestrune {

// The face of a PAD with nothing assigned, centred on center for a cell of
// side size: a dark well, a lit cap with its shadow, and the PAD's number
// in its BANK (index + 1) faintly over it.
void drawEmptyPadFace(QPainter& p, QPointF center, double size, int64_t index);

} // namespace kestrune
