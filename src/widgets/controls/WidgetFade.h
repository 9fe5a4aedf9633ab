#pragma once
#include "paint/Animation.h"
#include "paint/Ticker.h"

#include <QObject>
#include <QPointer>

class QGraphicsOpacityEffect;
class QWidget;

namespace kestrune::controls {

// A widget and its children fading in or out on the ticker, for a view
// that comes and goes with the animation around the change that shows
// it. The opacity follows a paint::Presence; at full opacity the widget
// is drawn plainly, with no effect in the way. Owned by the widget.
class WidgetFade : public QObject {
    Q_OBJECT
public:
    // The widget's fade, made on first use (on ticker; a later ticker is
    // not taken up).
    static WidgetFade& of(QWidget* widget, paint::Ticker& ticker = paint::Ticker::shared());

    // From what is shown now (from nothing when new) to fully shown; at
    // once for Animation::none().
    void fadeIn(const paint::Animation& animation);
    // To fully transparent, then fadedOut; at once for Animation::none().
    void fadeOut(const paint::Animation& animation);
    double opacity() const { return presence_.opacity(); }
    bool isFading() const { return presence_.isAnimating(); }

    // From now on the widget and its children take no pointer, key or
    // focus, and their shortcuts stay silent: a view on its way out.
    void refuseInput();
    bool isRefusingInput() const { return refusing_; }

signals:
    void fadedOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WidgetFade(QWidget* widget, paint::Ticker& ticker);
    void show();

    QWidget* widget_;
    paint::Presence presence_;
    paint::Ticker::Subscription frames_;
    QPointer<QGraphicsOpacityEffect> effect_;
    bool refusing_ = false;
    bool outPending_ = false;
    bool fresh_ = true;
};

} // namespace kestrune::controls
