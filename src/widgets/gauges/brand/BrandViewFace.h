#pragma once
#include "widgets/WidgetFace.h"

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

namespace kestrune {

// The theme a unified brand view takes from the preview's inputs: theme,
// else the format with every "digital_" removed, as the clock preview
// makes its theme.
QString brandThemeOf(const FaceInputs& inputs);

// A unified brand view as a face: paint draws at (0, 0) of the size it is
// given, and nextFrame (when given) says when the view next changes on its
// own, besides what the cell's animators want.
using BrandViewPaint = std::function<void(QPainter&, QSizeF, FaceContext&)>;
using BrandViewNextFrame = std::function<double(const FaceContext&)>;
std::unique_ptr<WidgetFace> makeBrandViewFace(BrandViewPaint paint, BrandViewNextFrame nextFrame = {});

} // namespace kestrune
