/*
 * Dims and blacks out displays by laying black overlay windows over the screens, and wakes them on
 * mouse activity. Brightness is stored by index, 0 for all displays and 1 upwards for single ones,
 * in maps guarded by mutex_. Each write also posts a call to apply, which brings the windows in
 * line on the manager's own thread. While a stored level is dark, a timer samples the pointer, and
 * a press or a large enough move leads to wakeFromBlackout. Overlays, pointer samples and the
 * timer are used on that thread without the lock.
 */
#include "actions/dimmer/DisplayBrightnessManager.h"

#include "actions/dimmer/DimmerOverlay.h"
#include "actions/dimmer/DisplayOrder.h"
#include "core/MainThread.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace kestrune {

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    // A steady clock, so that changing the system time cannot stretch or cut the grace period
    // after a blackout.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// NaN names no level at all; it leaves the display undimmed.
double clampedBrightness(double value)
{
    return std::isnan(value) ? 1.0 : std::clamp(value, 0.0, 1.0);
}

// Null when there is no application object or only a non-GUI one; then levels are still stored,
// but no overlays are made.
QGuiApplication* guiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

} // namespace

DisplayBrightnessManager& DisplayBrightnessManager::shared()
{
    // Its timers and windows live on the main thread.
    return mainThreadInstance<DisplayBrightnessManager>();
}

DisplayBrightnessManager::DisplayBrightnessManager()
    : DisplayBrightnessManager(Options{})
{
}

DisplayBrightnessManager::DisplayBrightnessManager(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , sampler_(std::make_unique<PointerSampler>())
{
    if (!options_.clock)
        options_.clock = steadySeconds;
    if (!options_.pointer)
        options_.pointer = [this] { return sampler_->sample(); };
    pollTimer_ = new QTimer(this);
    // At least 1 ms, because a zero interval would fire on every pass of the event loop.
    pollTimer_->setInterval(std::max(1, options_.pointerPollMs));
    connect(pollTimer_, &QTimer::timeout, this, &DisplayBrightnessManager::pollPointer);

    if (QGuiApplication* app = guiApp()) {
        connect(app, &QGuiApplication::screenAdded, this, &DisplayBrightnessManager::scheduleRebuild);
        connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
            // The screen object is about to go: its overlay goes with it now.
            if (auto it = overlays_.find(screen); it != overlays_.end()) {
                it->second->hide();
                delete it->second;
                overlays_.erase(it);
            }
            scheduleRebuild();
        });
        connect(app, &QGuiApplication::primaryScreenChanged, this, &DisplayBrightnessManager::scheduleRebuild);
        connect(app, &QCoreApplication::aboutToQuit, this, &DisplayBrightnessManager::hideAllOverlays);
    }
    // Queued, so the first overlays appear once the event loop runs, not inside the constructor.
    scheduleRebuild();
}

DisplayBrightnessManager::~DisplayBrightnessManager() { hideAllOverlays(); }

double DisplayBrightnessManager::now() const { return options_.clock(); }

void DisplayBrightnessManager::setBrightness(uint8_t index, double value)
{
    std::lock_guard lock(mutex_);
    setBrightnessLocked(index, value);
}

void DisplayBrightnessManager::setBrightnessLevel(uint8_t index, uint8_t level)
{
    // Maps 0..255 onto 0..1: 51 becomes 0.2 and 255 becomes 1.0.
    setBrightness(index, double(level) / 255.0);
}

// The caller must hold mutex_. This only writes the map and posts the window update, so it can be
// called from any thread.
void DisplayBrightnessManager::setBrightnessLocked(uint8_t index, double value)
{
    const double b = clampedBrightness(value);
    brightnessMap_[index] = b;
    // Index 0 sets the four display entries at once with its own, so that a
    // later single-display change can never be overwritten by it.
    if (index == 0)
        for (uint8_t i = 1; i <= 4; ++i)
            brightnessMap_[i] = b;
    // Posted under the lock: the windows follow the map writes in their order.
    QMetaObject::invokeMethod(this, [this, index, b] { apply(index, b); }, Qt::QueuedConnection);
}

void DisplayBrightnessManager::toggleBlackout(uint8_t index)
{
    std::lock_guard lock(mutex_);
    const auto it = brightnessMap_.find(index);
    const double current = it == brightnessMap_.end() ? 1.0 : it->second;
    // Already dark: go back to the level saved when the blackout began, or to full brightness when
    // none was saved, for example after a plain setBrightness to 0.
    if (it != brightnessMap_.end() && current <= darkLevel) {
        const auto prev = previousBrightnessMap_.find(index);
        setBrightnessLocked(index, prev == previousBrightnessMap_.end() ? 1.0 : prev->second);
        return;
    }
    previousBrightnessMap_[index] = current;
    blackoutEngagedTime_ = now();
    // The levels of the single displays are saved too, before the write for index 0 below replaces
    // them; wakeFromBlackout needs them to give each display its own level back.
    if (index == 0)
        for (uint8_t i = 1; i <= 4; ++i) {
            const auto v = brightnessMap_.find(i);
            previousBrightnessMap_[i] = v == brightnessMap_.end() ? 1.0 : v->second;
        }
    // Posted ahead of the brightness change, so the pointer's resting place is noted before apply
    // darkens the screens.
    QMetaObject::invokeMethod(this, [this] { notePointer(); }, Qt::QueuedConnection);
    setBrightnessLocked(index, 0.0);
}

QMap<QString, double> DisplayBrightnessManager::brightnessPercentByDisplay() const
{
    std::lock_guard lock(mutex_);
    QMap<QString, double> out;
    // The result holds the keys "0" to "4" even for levels never set, which read as 100; a stored
    // 0.25 reads as 25.
    for (uint8_t i = 0; i <= 4; ++i) {
        const auto it = brightnessMap_.find(i);
        out.insert(QString::number(i), it == brightnessMap_.end() ? 100.0 : it->second * 100.0);
    }
    return out;
}

QMap<QString, bool> DisplayBrightnessManager::blackoutByDisplay() const
{
    std::lock_guard lock(mutex_);
    QMap<QString, bool> out;
    for (uint8_t i = 0; i <= 4; ++i) {
        const auto it = brightnessMap_.find(i);
        out.insert(QString::number(i), it != brightnessMap_.end() && it->second <= darkLevel);
    }
    return out;
}

std::map<uint8_t, double> DisplayBrightnessManager::brightnessMap() const
{
    std::lock_guard lock(mutex_);
    return brightnessMap_;
}

std::map<uint8_t, double> DisplayBrightnessManager::previousBrightnessMap() const
{
    std::lock_guard lock(mutex_);
    return previousBrightnessMap_;
}

std::optional<double> DisplayBrightnessManager::blackoutEngagedTime() const
{
    std::lock_guard lock(mutex_);
    return blackoutEngagedTime_;
}

// Stored without the lock and called at the end of apply, so it should be set on the manager's
// thread.
void DisplayBrightnessManager::setOnStateChange(std::function<void()> callback) { onStateChange_ = std::move(callback); }

bool DisplayBrightnessManager::anyDarkLocked() const
{
    // Looks at stored levels, not at windows: a dark entry counts even if no screen has that
    // number now.
    return std::any_of(brightnessMap_.begin(), brightnessMap_.end(), [](const auto& e) { return e.second <= darkLevel; });
}

QList<QScreen*> DisplayBrightnessManager::orderedScreens()
{
    QGuiApplication* app = guiApp();
    if (!app)
        return {};
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<ScreenPlace> places;
    // places runs parallel to screens, because displayOrder answers with positions in this list.
    for (QScreen* s : screens)
        places.push_back({s->geometry(), s == primary});
    QList<QScreen*> out;
    for (int i : displayOrder(places))
        out << screens[i];
    return out;
}

DimmerOverlay* DisplayBrightnessManager::overlayFor(QScreen* screen) const
{
    const auto it = overlays_.find(screen);
    return it == overlays_.end() ? nullptr : it->second;
}

void DisplayBrightnessManager::apply(uint8_t index, double brightness)
{
    emit brightnessMapChanged();
    // Brightness 0.75 gives an overlay of alpha 0.25.
    const double alpha = 1.0 - brightness;
    if (index == 0) {
        for (auto& [screen, overlay] : overlays_)
            overlay->setAlpha(alpha);
    } else {
        const QList<QScreen*> screens = orderedScreens();
        // Display numbers start at 1, list positions at 0. A number beyond the connected screens
        // changes no window, but its level stays in the map.
        if (index <= screens.size())
            if (DimmerOverlay* overlay = overlayFor(screens[index - 1]))
                overlay->setAlpha(alpha);
    }
    bool dark;
    {
        std::lock_guard lock(mutex_);
        // Read afresh from the map and not taken from the argument: later writes may already be
        // stored, and the timer should follow the newest state.
        dark = anyDarkLocked();
    }
    if (dark && !pollTimer_->isActive()) {
        // A first sample to compare with, so that a button already held down or the present
        // position does not count as an event.
        lastSample_ = options_.pointer();
        pollTimer_->start();
    } else if (!dark) {
        pollTimer_->stop();
    }
    // Called with the lock released, so the callback can read the levels back.
    if (onStateChange_)
        onStateChange_();
}

bool DisplayBrightnessManager::isWatchingPointer() const { return pollTimer_->isActive(); }

void DisplayBrightnessManager::notePointer()
{
    // Sets both reference points: the last sample serves to detect events, the last location to
    // measure the distance moved.
    lastSample_ = options_.pointer();
    lastMouseLocation_ = lastSample_.position;
}

// The platform has no global mouse monitor here: while a display is dark the
// pointer is sampled, and a button that went down or a changed position is
// handled as the mouse event it stands for.
void DisplayBrightnessManager::pollPointer()
{
    const PointerSampler::Sample s = options_.pointer();
    // Only a change from up to down counts, so a button that stays down is one press. A press and
    // a move in the same sample are handled as a press.
    const bool pressed = (s.leftDown && !lastSample_.leftDown) || (s.rightDown && !lastSample_.rightDown)
        || (s.otherDown && !lastSample_.otherDown);
    const bool moved = s.position != lastSample_.position;
    lastSample_ = s;
    if (pressed)
        handleGlobalMouseEvent(MouseEvent::Down, s.position);
    else if (moved)
        handleGlobalMouseEvent(MouseEvent::Moved, s.position);
}

void DisplayBrightnessManager::handleGlobalMouseEvent(MouseEvent event, QPointF location)
{
    bool dark;
    std::optional<double> engaged;
    {
        std::lock_guard lock(mutex_);
        dark = anyDarkLocked();
        engaged = blackoutEngagedTime_;
    }
    if (!dark) {
        lastMouseLocation_ = location;
        return;
    }
    // Straight-line distance from the noted location, not the length of the path: from (10, 10) to
    // (13, 14) it is 5, and a move back to the start brings it to 0.
    const double distance = std::hypot(location.x() - lastMouseLocation_.x(), location.y() - lastMouseLocation_.y());
    // The grace period holds for presses as well as moves. Noting the location here means that the
    // distance counts from where the pointer was last seen within that period.
    if (engaged && now() - *engaged < wakeGraceSeconds) {
        lastMouseLocation_ = location; // the hand that toggled may still be moving
        return;
    }
    if (event != MouseEvent::Down && distance <= wakeDistance)
        return; // small moves add up from the noted location
    lastMouseLocation_ = location;
    // Queued, so the levels are restored after the current event has been handled.
    QMetaObject::invokeMethod(this, [this] { wakeFromBlackout(wakeMinimum); }, Qt::QueuedConnection);
}

void DisplayBrightnessManager::wakeFromBlackout(double minimum)
{
    std::lock_guard lock(mutex_);
    // Ascending index order: index 0 first, so each display that was dark on
    // its own then gets its own level back.
    std::vector<std::pair<uint8_t, double>> restores;
    // Collected first and written afterwards: writing index 0 also lifts entries 1 to 4, which
    // would then no longer look dark and would miss their own level. If display 1 was at 0.5 and
    // the rest at 1.0 before a blackout of all, index 0 first sets everything to 1.0, then display
    // 1 gets 0.5, or the minimum if that is higher.
    for (const auto& [index, value] : brightnessMap_) {
        if (value > darkLevel)
            continue;
        const auto prev = previousBrightnessMap_.find(index);
        restores.emplace_back(index, prev == previousBrightnessMap_.end() ? minimum : std::max(minimum, prev->second));
    }
    for (const auto& [index, value] : restores)
        setBrightnessLocked(index, value);
}

void DisplayBrightnessManager::scheduleRebuild()
{
    // Several screen signals in a row lead to one rebuild. The flag has no lock and belongs to the
    // manager's thread.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuildOverlays(); }, Qt::QueuedConnection);
}

void DisplayBrightnessManager::rebuildOverlays()
{
    // Cleared before the work, so that a change arriving from here on schedules another rebuild.
    rebuildPending_ = false;
    if (!guiApp())
        return;
    QSet<QScreen*> present;
    for (QScreen* screen : QGuiApplication::screens()) {
        present.insert(screen);
        if (DimmerOverlay* overlay = overlayFor(screen)) {
            // An existing overlay is kept and only fitted to the screen's present geometry.
            overlay->cover(screen);
            continue;
        }
        auto* overlay = new DimmerOverlay(screen);
        // The map owns the window: it has no parent, so whoever removes the entry must also delete
        // it.
        overlays_[screen] = overlay;
        connect(screen, &QScreen::geometryChanged, this, &DisplayBrightnessManager::scheduleRebuild, Qt::UniqueConnection);
    }
    for (auto it = overlays_.begin(); it != overlays_.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        delete it->second;
        it = overlays_.erase(it);
    }
    // New overlays start fully transparent, so the stored levels are posted again to reach them.
    std::lock_guard lock(mutex_);
    if (const auto all = brightnessMap_.find(0); all != brightnessMap_.end()) {
        setBrightnessLocked(0, all->second);
        return;
    }
    // No entry for index 0 exists at this point, so each call writes only its own entry.
    const std::map<uint8_t, double> levels = brightnessMap_;
    for (const auto& [index, value] : levels)
        setBrightnessLocked(index, value);
}

void DisplayBrightnessManager::hideAllOverlays()
{
    for (auto& [screen, overlay] : overlays_) {
        overlay->setAlpha(0.0);
        delete overlay;
    }
    // Leaves no deleted pointers behind, so the destructor can run this again after aboutToQuit
    // already did.
    overlays_.clear();
}

} // namespace kestrune
