#pragma once
#include "actions/dimmer/PointerSampler.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QScreen;
class QTimer;

namespace kestrune {

class DimmerOverlay;

// The software dimmer: one black overlay per screen whose opacity is
// 1 - brightness, brightness and blackout per display index (0 = every
// display, 1 to 4 = the screens in display order), and the wake from a
// blackout when the user moves or clicks the mouse.
//
// setBrightness and toggleBlackout may be called on any thread; they update
// the state maps at once under the manager's lock, and every window change
// and the onStateChange call happen on the main thread, in the order of the
// calls. The maps may be read from any thread.
class DisplayBrightnessManager : public QObject {
    Q_OBJECT
public:
    static constexpr double darkLevel = 0.05;
    static constexpr double wakeMinimum = 0.3;
    static constexpr double wakeGraceSeconds = 0.3;
    static constexpr double wakeDistance = 10.0;
    // The pointer is polled at this rate while a display is blacked out.
    static constexpr int pointerPollMs = 50;

    struct Options {
        std::function<double()> clock;                    // seconds, monotonic
        std::function<PointerSampler::Sample()> pointer;  // main thread
        int pointerPollMs = DisplayBrightnessManager::pointerPollMs;
    };

    // Made on first use; lives on the main thread.
    static DisplayBrightnessManager& shared();
    // Main thread. Builds the overlays on the main queue and follows the screens.
    DisplayBrightnessManager();
    explicit DisplayBrightnessManager(Options options, QObject* parent = nullptr);
    ~DisplayBrightnessManager() override;

    void setBrightness(uint8_t index, double value);
    // The "display_brightness" form: level 0 to 255.
    void setBrightnessLevel(uint8_t index, uint8_t level);
    void toggleBlackout(uint8_t index);

    // Keys "0" to "4": brightness in percent (100 without a value) and dark or not.
    QMap<QString, double> brightnessPercentByDisplay() const;
    QMap<QString, bool> blackoutByDisplay() const;
    std::map<uint8_t, double> brightnessMap() const;
    std::map<uint8_t, double> previousBrightnessMap() const;
    std::optional<double> blackoutEngagedTime() const;

    // Called on the main thread after each applied change. Set on the main thread.
    void setOnStateChange(std::function<void()> callback);

    // ---- main thread ----
    enum class MouseEvent { Moved, Down };
    void handleGlobalMouseEvent(MouseEvent event, QPointF location);
    void wakeFromBlackout(double minimum);
    void rebuildOverlays();
    void hideAllOverlays();
    QPointF lastMouseLocation() const { return lastMouseLocation_; }
    bool isWatchingPointer() const;
    // The screens in display-index order (index n is element n - 1).
    static QList<QScreen*> orderedScreens();
    DimmerOverlay* overlayFor(QScreen* screen) const;
    int overlayCount() const { return int(overlays_.size()); }

signals:
    void brightnessMapChanged();

private:
    void setBrightnessLocked(uint8_t index, double value);
    bool anyDarkLocked() const;
    void apply(uint8_t index, double brightness);
    void scheduleRebuild();
    void pollPointer();
    void notePointer();
    double now() const;

    Options options_;
    mutable std::mutex mutex_; // guards the two maps and the engage time
    std::map<uint8_t, double> brightnessMap_;
    std::map<uint8_t, double> previousBrightnessMap_;
    std::optional<double> blackoutEngagedTime_;

    // main thread only
    std::map<QScreen*, DimmerOverlay*> overlays_;
    QPointF lastMouseLocation_;
    PointerSampler::Sample lastSample_;
    std::unique_ptr<PointerSampler> sampler_;
    QTimer* pollTimer_ = nullptr;
    bool rebuildPending_ = false;
    std::function<void()> onStateChange_;
};

} // namespace kestrune
