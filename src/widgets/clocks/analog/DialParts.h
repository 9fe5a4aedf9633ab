#pragma once
// What the analog faces build their tables with.
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/clocks/analog/DialLayer.h"

#include <algorithm>

namespace kestrune::dial {

using Shape = DialLayer::Shape;
using std::max;

// One layer, written as the faces' tables read: layer("hourHand",
// Shape::Capsule, 4, 50).up(25).turned(a).filled(white()).
class LayerBuilder {
public:
    explicit LayerBuilder(DialLayer l)
        : l_(std::move(l))
    {
    }
    LayerBuilder(QString name, Shape shape, double width, double height)
    {
        l_.name = std::move(name);
        l_.shape = shape;
        l_.size = QSizeF(width, height);
    }
    LayerBuilder& up(double d) { return at(0, -d); }
    LayerBuilder& at(double x, double y)
    {
        l_.move = QPointF(x, y);
        return *this;
    }
    LayerBuilder& turned(double degrees)
    {
        l_.turn = degrees;
        return *this;
    }
    LayerBuilder& corner(double radius)
    {
        l_.cornerRadius = radius;
        return *this;
    }
    LayerBuilder& filled(const QBrush& brush)
    {
        l_.fill = brush;
        return *this;
    }
    LayerBuilder& stroked(const QBrush& brush, double width)
    {
        l_.stroke = brush;
        l_.lineWidth = width;
        return *this;
    }
    LayerBuilder& inside()
    {
        l_.strokeInside = true;
        return *this;
    }
    LayerBuilder& dashes(std::vector<double> pattern)
    {
        l_.dashes = std::move(pattern);
        return *this;
    }
    LayerBuilder& shadow(const QColor& color, double radius, QPointF offset = {})
    {
        l_.shadows.push_back({color, radius, offset});
        return *this;
    }
    LayerBuilder& glow(const QColor& color, double radius) { return shadow(color, radius); }
    LayerBuilder& children(std::vector<DialLayer> layers)
    {
        l_.children = std::move(layers);
        return *this;
    }
    DialLayer& layer() { return l_; }
    operator DialLayer() const& { return l_; }
    operator DialLayer() && { return std::move(l_); }

private:
    DialLayer l_;
};

// One line of text at its natural size, its box centred on the layer's origin.
inline LayerBuilder layer(QString name, Shape shape, double width, double height)
{
    return {std::move(name), shape, width, height};
}

// A hand of length L running from the centre outwards: moved up by L / 2,
// then turned by its angle.
inline LayerBuilder hand(QString name, Shape shape, double width, double length, double degrees)
{
    return layer(std::move(name), shape, width, length).up(length / 2).turned(degrees);
}

inline LayerBuilder text(QString name, const QString& content, const QFont& font, const QColor& color)
{
    const QRectF box = paint::textBox(font, content, {});
    LayerBuilder t(std::move(name), Shape::Text, box.width(), box.height());
    DialLayer& l = t.layer();
    l.text = content;
    l.font = font;
    l.fill = color;
    return t;
}

// A date window: the group of its content, as large as its first layer (the box).
inline LayerBuilder window(QString name, std::vector<DialLayer> content)
{
    const QSizeF box = content.empty() ? QSizeF() : content.front().size;
    return LayerBuilder(std::move(name), Shape::Group, box.width(), box.height()).children(std::move(content));
}

inline QColor black(double opacity = 1) { return paint::rgbF(0, 0, 0, opacity); }
inline QColor white(double opacity = 1) { return paint::rgbF(1, 1, 1, opacity); }
using paint::withOpacity;

} // namespace kestrune::dial
