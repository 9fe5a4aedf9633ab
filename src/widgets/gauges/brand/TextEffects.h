#pragma once
#include "paint/LayerCache.h"
#include "paint/TextLayout.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

namespace kestrune {

// Lettering pressed into a brand panel: the content in textColor with a
// soft inner shadow along the edges of every glyph that face away from the
// offset (the upper and left ones for positive offsets). The shadow is the
// content in shadowColor with a copy moved by (xOffset, yOffset) erased
// from it, blurred by radius and kept only inside the content.
struct SharpDebossedTextModifier {
    QColor textColor;
    QColor shadowColor;
    double radius = 0;
    double xOffset = 0;
    double yOffset = 0;

    // Paints the content in the colour it is handed.
    using Content = std::function<void(QPainter&, const QColor&)>;
    // Draws content debossed; bounds is its extent in p's coordinates.
    void apply(QPainter& p, const Content& content, const QRectF& bounds) const;
    // The shadow alone, as apply draws it over the content.
    void applyShadow(QPainter& p, const Content& content, const QRectF& bounds) const;

    // One line of text with its box centred on center.
    void drawText(QPainter& p, const QString& text, const QFont& font, QPointF center) const;
    // The same, kept in cache by everything it is drawn from: for lines that
    // stay for many frames (a clock's time, a timer's hours).
    void drawTextCached(QPainter& p, const QString& text, const QFont& font, QPointF center,
                        paint::LayerCache& cache) const;
    // The aligned layer drawTextCached keeps a line in: its key and its box.
    struct CachedLayer {
        paint::LayerKey key;
        QRectF box;
    };
    CachedLayer cachedLayerOf(const QString& text, const QFont& font, QPointF center) const;
    // drawTextCached with the line's layer as cachedLayerOf gave it.
    void drawTextCached(QPainter& p, const QString& text, const QFont& font, QPointF center,
                        const CachedLayer& layer, paint::LayerCache& cache) const;

    bool operator==(const SharpDebossedTextModifier&) const = default;
};

// A short text printed letter by letter along the bottom of a circle about
// center: the letters (graphemes) letterSpacingAngle degrees apart,
// symmetric about the lowest point, each turned so its foot faces the rim,
// in bold serif type of fontSize. A space takes a step like a letter.
struct CurvedTextAlongBottomArc {
    QString text;
    double radius = 0;
    QPointF center;
    double fontSize = 0;
    QColor textColor;
    double opacity = 1;
    double letterSpacingAngle = 0;

    QFont font() const;
    std::vector<paint::ArcLetter> letters() const;
    // Nothing for an empty text or a size that is not a positive number.
    void paint(QPainter& p) const;
};

// A legend along the bottom of a Brennhalt dial of radius r about (r, r):
// at 0.74 r in grey 0.15 at 0.55 on the silver face, at 0.68 r in grey 0.3
// at 0.8 on the black one.
CurvedTextAlongBottomArc brennhaltDialLegend(const QString& text, double r, double fontSize,
                                             double letterSpacingAngle, bool isSilver);

} // namespace kestrune
