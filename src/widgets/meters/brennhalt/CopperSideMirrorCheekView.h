#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QColor>
#include <QPainter>

namespace kestrune {

// The brushed surfaces of the Brennhalt front panel. Each fills
// width x height at (0, 0) and clips itself hard to that rectangle;
// paintCached draws the same through the layer cache. Their hairlines hang
// on paint::hashNoise alone, so every drawing of a size is the same.

// One polished copper side cheek: a copper gradient, a plus-lighter sheen,
// vertical streaks (3.5 a point of width), a bright top and a dark bottom
// strip and a gradient outline of which the inner 0.4 points show. The
// left and right cheeks mirror their colours and differ in streak seed.
struct CopperSideMirrorCheekView {
    bool isLeft = true;
    double width = 0;
    double height = 0;

    static constexpr double kStreakDensity = 3.5;
    static constexpr double kStreakWidth = 0.35;
    static constexpr double kStreakK = 213.7;
    double streakSeed() const { return isLeft ? 11.0 : 37.0; }
    // floor(3.5 x width) streaks, streak i at x = i x width / n.
    int streakCount() const;
    double streakX(int i) const;
    // A rare bright scratch above 0.92, a faint dark line otherwise.
    static QColor streakColor(double hash);
    QColor streakColorAt(int i) const;

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // With the housing's drop shadow in the same layer, so a cached front
    // panel blurs nothing again.
    void paintCached(QPainter& p, const paint::Shadow& shadow,
                     paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const CopperSideMirrorCheekView&) const = default;
};

// The black look's brushed panel: near-black with horizontal hairlines
// (5 a point of height) and a light top and dark bottom edge.
struct BrennhaltBlackCenterPanel {
    double width = 0;
    double height = 0;

    static constexpr double kLineDensity = 5;
    static constexpr double kLineWidth = 0.35;
    static constexpr double kSeed = 0;
    static constexpr double kK = 157.3;
    int lineCount() const;
    double lineY(int i) const;
    // White at opacity a = 0.024 hash + 0.008, doubled above 0.92.
    static QColor lineColor(double hash);

    void paint(QPainter& p) const;
    // The same on a fresh (transparent) layer, its hairlines blended
    // straight into the pixels instead of filled one by one; as paint where
    // that cannot be done (no image, a clip, a turn).
    void paintFresh(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltBlackCenterPanel&) const = default;
};

// The silver look's brushed aluminium panel: a diagonal grey gradient, a
// plus-lighter sheen, horizontal hairlines (7.5 a point of height), edge
// light and a bright strip along the top.
struct BrennhaltSilverCenterPanel {
    double width = 0;
    double height = 0;

    static constexpr double kLineDensity = 7.5;
    static constexpr double kLineWidth = 0.28;
    static constexpr double kSeed = 0;
    static constexpr double kK = 157.3;
    int lineCount() const;
    double lineY(int i) const;
    // a = 0.045 hash + 0.018: white at 2.8 a above 0.9, black at 0.8 a otherwise.
    static QColor lineColor(double hash);

    void paint(QPainter& p) const;
    // As the black panel's: its hairlines blended straight into a fresh
    // layer's pixels.
    void paintFresh(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltSilverCenterPanel&) const = default;
};

} // namespace kestrune
