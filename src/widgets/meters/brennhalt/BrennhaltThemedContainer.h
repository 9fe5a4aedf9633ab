#pragma once
#include "paint/LayerCache.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <functional>

namespace kestrune {

// Paints a container's content on the dial face: the painter stands at the
// face's top left, the argument is the face's diameter d; the content is
// offered d x d and cut to the face's circle.
using BrennhaltContainerContent = std::function<void(QPainter&, double faceDiameter)>;

// The Brennhalt housing round any content: the front (a silver or black
// centre panel between copper cheeks) and in its middle a round meter,
// back to front: base occlusion, the backlit face (or the clock's face with
// useClockBackPanel), the content, then as asked the copper wave mask
// captioned functionName and subText (its lamp always dark), the centre
// cap and the glass, and the bezel in front of all. Drawn at (0, 0) of
// size, clipped to rounded corners of radius 8; everything but the content
// comes from the layer cache. An empty or non-finite size draws nothing.
struct BrennhaltThemedContainer {
    bool isSilver = false;
    QString functionName;
    QString subText;
    QSizeF size;
    bool showWaveMask = false;
    bool showCenterCap = false;
    bool showGlassOverlay = false;
    bool useClockBackPanel = false;
    BrennhaltContainerContent content;
    // The content may be painted on another thread (it touches no face
    // state): drawn cold, it is, while the housing is painted.
    bool contentAhead = false;

    BrennhaltFrontGeometry geometry() const { return BrennhaltFrontGeometry::of(size); }
    // max(0.18 r, 4.5), r the face's radius.
    double centerCapDiameter() const;
    // The wave mask's level: its lamp never lights here.
    static constexpr double kWaveMaskLevel = 0.5;

    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

} // namespace kestrune
