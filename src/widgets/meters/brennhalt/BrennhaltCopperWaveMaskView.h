#pragma once
#include "paint/Effects.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace kestrune {

// The wave mask of the Brennhalt VU dial and of the themed container, in
// its diameter x diameter square at (0, 0): the wave plate, a peak lamp
// below the centre that lights from level 0.8 up (any level, not clamped;
// a level that is not a number leaves it dark) and an engraved caption
// near the bottom naming the channel. Nothing of it moves with the level
// but the lamp. It does no clipping of its own.
struct BrennhaltCopperWaveMaskView {
    double diameter = 0;
    double level = 0;
    QString channelName;
    QString valueText;
    bool isSilver = false;

    double radius() const { return diameter / 2; }
    bool isActive() const { return level >= 0.8; }
    // The lens; socket and rim are 1.5 times as wide.
    double lampSize() const;  // max(0.085 R, 3.4)
    QPointF lampCenter() const { return {radius(), 1.36 * radius()}; }

    // Drawn for a channel name from R = 20 (a diameter of 40) up.
    bool showsCaption() const;
    // The name upper-cased, "L" and "R" spelt out as "LEFT" and "RIGHT".
    static QString captionName(const QString& channelName);
    // The name, or the name, two spaces and the value text.
    QString captionText() const;
    double captionFontRatio() const { return valueText.isEmpty() ? 0.115 : 0.095; }
    double captionTracking() const { return valueText.isEmpty() ? 1.2 : 0.8; }
    QFont captionFont() const;  // bold serif, max(R x ratio, 4.5)
    QPointF captionCenter() const { return {radius(), 1.65 * radius()}; }

    // paint() is the wave plate, then paintOverPlate(): the lamp and the caption.
    void paint(QPainter& p) const;
    void paintOverPlate(QPainter& p) const;
    void paintLamp(QPainter& p) const;
    void paintCaption(QPainter& p) const;

    bool operator==(const BrennhaltCopperWaveMaskView&) const = default;
};

} // namespace kestrune
