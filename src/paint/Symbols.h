#pragma once
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace kestrune::paint {

// The system symbols the views name, drawn as simple vector glyphs fitted
// into a square centred in rect. One registry, keyed by the design's names.
bool hasSymbol(const QString& name);
QStringList symbolNames();
// False (and nothing drawn) for an unknown name.
bool drawSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color);

} // namespace kestrune::paint
