#pragma once
#include "core/SaveToastCenter.h"
#include "paint/Animation.h"
#include "paint/Ticker.h"
#include "widgets/FaceRegistry.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace kestrune {

// How the toast looks at one moment.
struct SaveToastLook {
    QString title = QStringLiteral("ASSIGN SAVED");
    QString icon = QStringLiteral("arrow.down.circle.fill");
    QString subtitle;    // empty: no row
    double pulse = 0;    // 0 with the pulse off, 1 with it on, between while it moves
    double opacity = 1;  // the card's and backdrop's entrance and exit
    double scale = 1;
    bool backdrop = true;  // the dimming over area, under the card

    // The card at scale 1, centred in area (before the pulse's scale).
    static QRectF cardRect(const QRectF& area, const SaveToastLook& look);
    // The backdrop over area (when asked for) and the card.
    static void paint(QPainter& p, const QRectF& area, const SaveToastLook& look);
};

// The confirmation card that "ShowSaveToast" brings up over the editor's
// right-hand column: it pulses on a 0.2 s beat, starts to leave after the
// third beat (0.6 s) and is gone 0.3 s later; a new notice restarts it. It
// takes no clicks: everything under it stays usable.
class SaveToastOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double tickInterval = 0.2;
    static constexpr int tickCount = 3;
    static QColor neonGreen();

    explicit SaveToastOverlay(QWidget* parent, SaveToastCenter& center = SaveToastCenter::shared(),
                              paint::Ticker& ticker = paint::Ticker::shared());

    // What a notice does.
    void showToast(const SaveToastRequest& request);

    bool showSaveToast() const { return showSaveToast_; }
    bool saveToastPulse() const { return saveToastPulse_; }
    int tickCounter() const { return ticks_; }
    const QString& toastTitle() const { return request_.title; }
    const QString& toastIcon() const { return request_.icon; }
    const QString& toastSubtitle() const { return request_.subtitle; }
    // Still on screen: shown, or on its way out.
    bool isDrawn() const { return presence_.isDrawn(); }
    SaveToastLook look() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFrame(double now);
    void scheduleFrame();

    paint::Ticker& ticker_;
    paint::Ticker::Subscription frames_;
    SaveToastRequest request_;
    paint::Presence presence_;
    paint::AnimatedValue pulse_;
    bool showSaveToast_ = false;
    bool saveToastPulse_ = false;
    double postedAt_ = 0;
    int ticks_ = tickCount;
};

// "editor.saveToast" for the gallery: the card over a column, its title,
// icon and subtitle from the inputs' label, format and text.
void registerSaveToastFaces(FaceRegistry& registry);

} // namespace kestrune
