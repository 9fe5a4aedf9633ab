// Backends that report "not available" until their real Linux backend lands,
// so that every caller's own failure path runs.
#include "platform/AppCatalog.h"
#include "platform/AudioOutput.h"
#include "platform/InputSynth.h"
#include "platform/WindowSystem.h"

namespace kestrune {

namespace {
class NoInput final : public InputSynth {
public:
    bool available() const override { return false; }
    bool postKey(uint16_t, bool, uint32_t) override { return false; }
    QPointF pointerPosition() const override { return {}; }
    bool movePointer(QPointF, bool) override { return false; }
    bool postButton(MouseButton, bool, QPointF, int) override { return false; }
    bool postScroll(int32_t, int32_t) override { return false; }
};
class NoWindows final : public WindowSystem {
public:
    bool available() const override { return false; }
    QList<WindowInfo> windowsFrontToBack() override { return {}; }
    std::optional<uint64_t> activeWindow() override { return std::nullopt; }
    bool activate(uint64_t) override { return false; }
    bool minimize(uint64_t) override { return false; }
    bool moveResize(uint64_t, QRect) override { return false; }
    int desktopCount() override { return 0; }
    int currentDesktop() override { return -1; }
    bool setCurrentDesktop(int) override { return false; }
    bool showDesktop(bool) override { return false; }
};
class NoApps final : public AppCatalog {
public:
    QList<AppEntry> installed() override { return {}; }
    std::optional<AppEntry> resolve(const QString&) override { return std::nullopt; }
    std::optional<AppEntry> fileManager() override { return std::nullopt; }
    std::optional<AppEntry> webBrowser() override { return std::nullopt; }
    QList<RunningApp> running() override { return {}; }
    bool launch(const AppEntry&, const QStringList&) override { return false; }
};
class NoAudio final : public AudioOutput {
public:
    bool available() const override { return false; }
    std::optional<double> volume() override { return std::nullopt; }
    bool setVolume(double) override { return false; }
    std::optional<bool> isMuted() override { return std::nullopt; }
    bool setMuted(bool) override { return false; }
};
} // namespace

std::unique_ptr<InputSynth> makeLinuxInputSynth() { return std::make_unique<NoInput>(); }
std::unique_ptr<WindowSystem> makeLinuxWindowSystem() { return std::make_unique<NoWindows>(); }
std::unique_ptr<AppCatalog> makeLinuxAppCatalog() { return std::make_unique<NoApps>(); }
std::unique_ptr<AudioOutput> makeLinuxAudioOutput() { return std::make_unique<NoAudio>(); }

} // namespace kestrune
