#pragma once
#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace kestrune::controls {

// A slider's arithmetic: a range, an optional step, and where a value sits
// along the track (0 at the minimum, 1 at the maximum).
struct SliderScale {
    double minimum = 0;
    double maximum = 1;
    double step = 0; // 0: continuous

    double clamped(double value) const;
    // Clamped and, with a step, moved to the nearest step from the minimum;
    // the result is the decimal the steps name (0.5 + 7 steps of 0.1 is 1.2,
    // not 1.2000000000000002), so a value written out as text stays short.
    double snapped(double value) const;
    double fraction(double value) const;
    double valueAt(double fraction) const;
};

// A painted bar slider, horizontal or vertical (minimum at the left or at
// the bottom). Its track is a rounded bar, by default a thin light bar filled
// in the accent up to the thumb; a caller can paint the track itself (the
// colour picker's brightness and opacity gradients), clipped to the bar.
// Pressing the track jumps to the point, dragging follows the pointer, arrow
// keys step. It does not move itself: every change the user makes is
// reported through valueEdited and the slider shows what its owner sets. A
// value beyond the range is kept as given and drawn at the end it passed.
// The wheel is left to the scroll area around it.
class BarSlider : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double trackThickness = 4;  // 0: the whole width (height) of the widget
        double trackRadius = -1;    // -1: half the thickness
        QColor trackColor;
        QColor fillColor;           // the track from the minimum to the thumb
        QColor outline = Qt::transparent;
        double thumbDiameter = 14;
        QColor thumbColor = Qt::white;

        // A thin light bar filled in the accent, a 14-point white thumb.
        static Style bar();
        // The colour picker's bars: the whole 16-point width, corner radius
        // 8, a 1-point outline of white at 20 %; the caller paints the track.
        static Style colorBar();
    };

    // Paints the track's background into the track rectangle; the painter
    // is clipped to the bar's rounded shape.
    using TrackPainter = std::function<void(QPainter& p, const QRectF& track)>;

    explicit BarSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return orientation_; }
    void setRange(double minimum, double maximum);
    void setStep(double step);
    const SliderScale& scale() const { return scale_; }
    void setValue(double value);
    double value() const { return value_; }

    void setSliderStyle(const Style& style);
    const Style& sliderStyle() const { return style_; }
    void setTrackPainter(TrackPainter painter);

    QRectF trackRect() const;
    QRectF thumbRect() const;
    bool isDragging() const { return dragging_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueEdited(double value);
    void dragStarted();
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Along the axis: the thumb centre's travel, from the minimum's end.
    double travelStart() const;
    double travelLength() const;
    double along(QPointF pos) const;
    double fractionAt(double alongPos) const;
    void request(double value);

    Qt::Orientation orientation_;
    SliderScale scale_;
    double value_ = 0;
    Style style_;
    TrackPainter trackPainter_;
    bool dragging_ = false;
    double grabOffset_ = 0;
    double lastRequested_ = 0;
};

} // namespace kestrune::controls
