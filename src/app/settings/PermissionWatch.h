#pragma once
#include <QObject>
#include <functional>

namespace kestrune {

// The three grants the permission-gated features need.
struct PermissionGrants {
    bool accessibility = false;
    bool automation = false;
    bool screenRecording = false;
    bool operator==(const PermissionGrants&) const = default;
};

// What a refresh asks and updates. None of the probes prompts.
struct PermissionProbes {
    std::function<bool()> accessibility;   // main thread
    std::function<bool()> automation;      // a worker thread; may block for its time-out
    std::function<bool()> screenRecording; // the same worker, after automation
    std::function<void()> refreshLoginStatus;
    std::function<bool()> isCapturing;
    std::function<void()> startCapture;

    // This desktop's: the XTest backend answers (Accessibility), the
    // script interpreter answers the probe (Automation), the sound server's
    // default output has a monitor source (Screen Recording); the shared
    // login item and system-audio capture.
    static PermissionProbes system();
};

// The settings' permission refresh. Each run reads all three grants afresh:
// Accessibility on the main thread, then Automation and Screen Recording on
// a worker so the window never waits for a script; back on the main thread
// it publishes the grants, refreshes the login item, starts the system-audio
// capture when Screen Recording is granted and it is not running, and
// stores the three results under "last_..._permission". Runs may overlap:
// each is applied whole, and one that comes back after a later one has
// been applied is dropped.
class PermissionWatch : public QObject {
    Q_OBJECT
public:
    explicit PermissionWatch(PermissionProbes probes = PermissionProbes::system(), QObject* parent = nullptr);

    const PermissionGrants& grants() const { return grants_; }
    // Returns at once; main thread.
    void refreshPermissions();
    int refreshCount() const { return started_; }
    // Runs whose worker has come back, applied or dropped.
    int finishedCount() const { return finished_; }

signals:
    void refreshStarted();
    void grantsChanged();
    // After the last step of a run.
    void refreshFinished();

private:
    void apply(int run, PermissionGrants grants);

    PermissionProbes probes_;
    PermissionGrants grants_;
    int started_ = 0;
    int finished_ = 0;
    int lastApplied_ = 0;
};

} // namespace kestrune
