#pragma once
#include "paint/LayerCache.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kestrune {

class LayersAhead;

// The dark instrument panel the hardware gauges sit in: a two-tone metal
// edge, the face clipped to the inner corners, and a glass sheen on top.
// Whether layers painted ahead land in cache where drawCachedLayer finds them.
bool paintsAheadInto(const paint::LayerCache& cache);

class HardwareBezelView {
public:
    using Content = std::function<void(QPainter&, const QRectF&)>;

    HardwareBezelView(double cornerRadius, bool showGlass)
        : cornerRadius(cornerRadius)
        , showGlass(showGlass)
    {
    }

    struct Geometry {
        double radius;       // max(2, min(cornerRadius, 0.12 x short side))
        double innerRadius;  // max(1, radius - 1.5): the face's clip
    };
    static Geometry geometry(QSizeF size, double cornerRadius);

    // The whole of rect: panel, content (offered all of rect, clipped to the
    // inner corners), edges, glass. Panel and edges come from the cache.
    void paint(QPainter& p, const QRectF& rect, const Content& content,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // Hands the front (edges and glass) that paint() lays over the content
    // to ahead, to be in cache by the time paint() gets there.
    void paintAhead(LayersAhead& ahead, const QRectF& rect, paint::LayerCache& cache) const;

    double cornerRadius;
    bool showGlass;

private:
    void paintFront(QPainter& p, const QRectF& rect, paint::LayerCache& cache) const;
};

enum class LEDColor { green, amber, red, cyan };
QColor ledLampColor(LEDColor color);

// A round pilot lamp with an optional caption to its right.
struct PilotLEDIndicatorView {
    bool isOn = false;
    LEDColor color = LEDColor::green;
    QString label;
    double size = 4;  // the lens's diameter

    static constexpr double kGap = 3;  // lamp to caption
    double housingDiameter() const { return size + 2; }
    double hotSpotDiameter() const { return 0.4 * size; }
    double glowRadius() const { return 0.8 * size; }
    QFont captionFont() const;  // max(1.2 x size, 6), heavy, monospaced
    QColor captionColor() const;
    // Width and height of lamp and caption together.
    QSizeF extent() const;
    // Drawn with its left edge at x, centred on y; the lamp comes from the cache.
    void paint(QPainter& p, QPointF leftCentre, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // Hands the lamp's layer to ahead, to be in cache by the time paint() gets there.
    void paintAhead(LayersAhead& ahead, paint::LayerCache& cache) const;
    // The lamp's cached layer (housing, lamp and glow) centred on c.
    void paintLamp(QPainter& p, QPointF c, paint::LayerCache& cache) const;
};

// A one-line caption in bold monospaced letters with a small drop shadow;
// the text as given, case and all.
// A panel's static layers, its bezel's front and its lamps, handed to ahead
// to be in cache by the time the panel draws them.
void paintBezelAhead(LayersAhead& ahead, const HardwareBezelView& bezel, const QRectF& rect,
                     std::initializer_list<PilotLEDIndicatorView> lamps, paint::LayerCache& cache);

struct StencilLabelView {
    QString text;
    double size = 7;
    QColor color = Qt::white;

    QFont font() const;
    QSizeF extent() const;
    // One line centred on centre. A given maxWidth is the room there is: a
    // longer text ends in an ellipsis, and where not even that fits nothing
    // is drawn (a row squeezed to nothing gives 0).
    void paint(QPainter& p, QPointF centre, std::optional<double> maxWidth = std::nullopt) const;
};

// Where a header row's three items go: the first from the left edge, the
// last against the right edge, the middle one centred between them (two
// flexible spaces), with the toolkit's default gap kept around it.
struct HeaderRow {
    static constexpr double kSpacing = 8;
    double leftX;          // left edge of the first item
    double centreX;        // centre of the middle item
    double middleWidth;    // room for the middle item
    double rightX;         // left edge of the last item
    static HeaderRow layout(double left, double right, double firstWidth, double lastWidth);
};

// The three rows of a rack panel (LED bar, battery cell): a header inset
// headerInset.x() at the sides and headerInset.y() from the top, the middle
// row and a footer, both inset 8 at the sides, the footer 6 from the bottom;
// gap points apart, the block centred from top to bottom.
struct RackPanelRows {
    QRectF header, middle, footer;
    static RackPanelRows layout(const QRectF& rect, QPointF headerInset, double headerHeight, double gap,
                                double middleHeight, double footerHeight);
};
// A header row: the lamp at the left, the caption centred between it and
// the figure at the right.
void drawRackHeader(QPainter& p, const QRectF& row, const PilotLEDIndicatorView& lamp,
                    const StencilLabelView& caption, const QString& figure, const QFont& figureFont,
                    const QColor& figureColour, paint::LayerCache& cache);
// A footer row: text from the left, cut where the plate marking at the
// right leaves no room.
void drawRackFooter(QPainter& p, const QRectF& row, const QString& text, const QFont& font, const QColor& colour,
                    const QString& plate, const QFont& plateFont, const QColor& plateColour);

// One lit or dark LED segment of a hardware bar.
struct LedSegment {
    QRectF rect;
    QColor color;  // its colour when lit
    bool lit = false;
};
// Dark segments in white at opacity 0.06; lit ones in their colour over a
// glow of it (opacity glowOpacity, blur radius 2).
void drawLedSegments(QPainter& p, const std::vector<LedSegment>& segments, double cornerRadius, double glowOpacity);
// The two halves of drawLedSegments, dark segments first: the lit ones and
// their glow come out as one layer laid on, for painting on another core.
void drawDarkSegments(QPainter& p, const std::vector<LedSegment>& segments, double cornerRadius);
void drawLitSegments(QPainter& p, const std::vector<LedSegment>& segments, double cornerRadius, double glowOpacity);

// rect split into count equal cells gap points apart, left to right.
std::vector<QRectF> equalCells(const QRectF& rect, int count, double gap);

} // namespace kestrune
