#pragma once
#include "widgets/WidgetFace.h"
#include "widgets/meters/brennhalt/BrennhaltSingleDialUnit.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace kestrune {

// Audio levels, or one figure, on the Brennhalt front: a brushed centre
// panel between copper cheeks carrying one large dial (any channel but
// "lr") or two stacked ones ("lr"), silver when the theme contains
// "silver", black otherwise. The VU widget passes its levels and an empty
// value text; a gauge showing one figure passes it as both levels, channel
// "r", its function name as label and its subtext as value text.
class BrennhaltVUMeterView {
public:
    // Levels are held to 0...1 (one that is not a number as 1); channel and
    // theme are kept lower-cased, the texts as given.
    BrennhaltVUMeterView(double levelL, double levelR, const QString& channel, const QString& theme, QString label,
                         QString valueText);

    double levelL() const { return levelL_; }
    double levelR() const { return levelR_; }
    const QString& channel() const { return channel_; }
    const QString& theme() const { return theme_; }
    const QString& label() const { return label_; }
    const QString& valueText() const { return valueText_; }

    bool isStereo() const { return channel_ == u"lr"; }
    bool isSilver() const { return theme_.contains(u"silver"); }

    // A dial as the meter places it in a front of size: its centre, and the
    // element of the cell's state its needle lives under.
    struct PlacedDial {
        BrennhaltSingleDialUnit unit;
        QPointF center;
        QString element;
    };
    // Stereo: "L" above and "R" below, the label not shown; single: the
    // label as channel name, or "R" / "L" for those channels, else none.
    std::vector<PlacedDial> dials(QSizeF size) const;

    // Draws the front and its dials at (0, 0) of size, clipped to its
    // rounded corners. An empty or non-finite size draws nothing.
    void paint(QPainter& p, QSizeF size, FaceContext& ctx) const;

    bool operator==(const BrennhaltVUMeterView&) const = default;

private:
    double levelL_, levelR_;
    QString channel_, theme_, label_, valueText_;
};

} // namespace kestrune
