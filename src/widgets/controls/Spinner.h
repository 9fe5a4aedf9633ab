#pragma once
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <functional>

class QTimer;

namespace kestrune::controls {

// An indeterminate progress indicator: eight spokes round a centre, the lit
// one turning clockwise one place every 80 ms and the ones behind it fading.
// The phase is read from a clock, so a test can set the clock and draw any
// phase without waiting; the timer only asks for repaints while it runs.
class Spinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int spokes = 8;
    static constexpr int stepMs = 80;

    // Milliseconds on any steady scale.
    using Clock = std::function<qint64()>;

    explicit Spinner(QWidget* parent = nullptr);

    void setClock(Clock clock);
    void start();
    void stop();
    bool isRunning() const { return running_; }
    // The lit spoke now (0 at 12 o'clock, counting clockwise).
    int phase() const;
    void setDiameter(double diameter);
    double diameter() const { return diameter_; }
    void setColor(const QColor& color);

    static int phaseAt(qint64 elapsedMs);
    // The indicator at a phase, for views that draw one themselves.
    static void paint(QPainter& p, const QPointF& center, double diameter, int phase, const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Clock clock_;
    QTimer* timer_;
    qint64 startedAt_ = 0;
    bool running_ = false;
    double diameter_ = 20;
    QColor color_ = Qt::white;
};

} // namespace kestrune::controls
