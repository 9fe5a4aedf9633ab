#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrune::paint {

// A checkerboard from rect's top-left corner: squares of cell points where
// row + column is even, on background, clipped to rect.
void drawCheckerboard(QPainter& p, const QRectF& rect, double cell, const QColor& squares, const QColor& background);

// The rectangle an image of size takes to cover rect with its aspect ratio
// kept, centred (aspect fill); and the one it takes to fit inside rect.
QRectF aspectFillRect(const QSizeF& size, const QRectF& rect);
QRectF aspectFitRect(const QSizeF& size, const QRectF& rect);
// Draws image aspect-filled into rect, the overflow cut off at rect's
// rounded rectangle (continuous corners; radius 0 for a plain one).
void drawAspectFill(QPainter& p, const QImage& image, const QRectF& rect, double cornerRadius = 0);

// Writes image as a PNG atomically (QSaveFile): the file is either the whole
// new picture or left as it was. On failure returns false with a reason.
bool writePngAtomically(const QImage& image, const QString& path, QString* error = nullptr);

} // namespace kestrune::paint
