#pragma once
#include <QString>
#include <functional>

class QThreadPool;

namespace kestrune {

// A thread pool of the icon pipeline's own, apart from the global pool that
// Export and the scans share: work queued here never delays them, and the
// host's exit never waits for it. When the application is about to quit,
// queued work is dropped and running work is given a short grace; a decode
// is bounded by its pixel budget, so that grace is normally enough, and
// what is still running past it does not hold the process.
class IconWorkPool {
public:
    IconWorkPool(const QString& name, int threads);
    ~IconWorkPool();
    IconWorkPool(const IconWorkPool&) = delete;
    IconWorkPool& operator=(const IconWorkPool&) = delete;

    // The grid's icon decodes: one at a time, so memory holds one decode.
    static IconWorkPool& gridDecodes();
    // The icons of local targets and of applications, for the assign panel
    // and the preset PADs.
    static IconWorkPool& localDecodes();
    // Web icon candidates, the page scan and the manifest read.
    static IconWorkPool& webDecodes();

    void start(std::function<void()> job);
    // Drops what has not started.
    void clear();
    // For tests: whether nothing runs or waits, after waiting up to ms.
    bool waitForIdle(int ms);

    // Two pools drain one after the other, within the 2 s a quit may take.
    static constexpr int exitGraceMs = 700;

private:
    void release();

    QThreadPool* pool_;
    bool abandoned_ = false; // still busy when the application quit
};

} // namespace kestrune
