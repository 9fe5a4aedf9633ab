#pragma once
// Looking at drawn views: render them, compare colours, click them, and keep
// screenshots for a reviewer in the build folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

namespace kestrune::test {

inline QImage render(QWidget& w)
{
    QApplication::processEvents();
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A click where a user's would land: on the topmost child under the point.
inline void click(QWidget& top, QPointF at)
{
    QWidget* target = top.childAt(at.toPoint());
    QWidget& w = target ? *target : top;
    const QPointF pos = target ? QPointF(target->mapFrom(&top, at.toPoint())) : at;
    const QPointF global = w.mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &release);
}

// Colours within a small distance per channel.
inline bool near(QColor a, QColor b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
inline QColor blend(QColor under, QColor over, double opacity)
{
    return QColor(int(under.red() * (1 - opacity) + over.red() * opacity + 0.5),
                  int(under.green() * (1 - opacity) + over.green() * opacity + 0.5),
                  int(under.blue() * (1 - opacity) + over.blue() * opacity + 0.5));
}
inline QColor pixel(const QImage& img, QPointF p) { return img.pixelColor(p.toPoint()); }

// Whether any pixel in the rectangle is close to the colour.
inline bool anyPixelNear(const QImage& img, const QRectF& r, QColor c, int tolerance = 40)
{
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && near(img.pixelColor(x, y), c, tolerance))
                return true;
    return false;
}

// Screenshots for a reviewer, in the build folder.
inline void saveScreenshot(const QImage& img, const QString& name)
{
    const QString dir = QStringLiteral(KESTRUNE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    img.save(dir + "/" + name);
}

} // namespace kestrune::test
