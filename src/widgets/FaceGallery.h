#pragma once
#include "paint/LayerCache.h"
#include "widgets/FaceRegistry.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace kestrune {

// One face drawn once, as a grid cell shows it first: fresh state, so
// every animated value stands at its target. The image is size x dpr
// pixels on a transparent background; null for an unknown name.
QImage renderFace(const FaceRegistry& registry, const QString& name, const FaceInputs& inputs, QSizeF size,
                  double dpr = 2.0, paint::LayerCache& cache = paint::LayerCache::shared());

// Every face of registry at each of its preview sizes and samples, on the
// settings' dark background, drawn at ratio 1 and at ratio 2 side by side
// under captions that say which (ratio 1 magnified pixel for pixel on
// sheets of ratio dpr): "<name>.png" per face (a row per sample, a column
// per size) and "sheet_<family>.png" per family with all of its
// faces, written into folder (made when missing). A family too large for
// one picture Qt reads back (64 MB) goes on to "sheet_<family>_2.png" and
// so on. Returns the files written.
QStringList renderFaceGallery(const FaceRegistry& registry, const QString& folder, double dpr = 2.0);

} // namespace kestrune
