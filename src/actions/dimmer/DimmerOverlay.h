#pragma once
#include <QRasterWindow>

class QScreen;

namespace kestrune {

// The black, borderless, click-through window laid over one screen. Its
// opacity is 1 - brightness; while fully transparent it is not shown at
// all, so an undimmed screen is never covered (X without a compositing
// manager ignores a window's opacity).
class DimmerOverlay final : public QRasterWindow {
    Q_OBJECT
public:
    explicit DimmerOverlay(QScreen* screen);

    void cover(QScreen* screen);
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double alpha_ = 0.0;
};

} // namespace kestrune
