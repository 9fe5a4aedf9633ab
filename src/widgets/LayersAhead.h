#pragma once
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune {

// Cached layers a face is about to need, drawn on worker threads while the
// face draws what lies before them, so a face drawn cold does not paint its
// independent layers one after the other. Each job paints through the
// layer's own paintCached into a one-pixel image of the face's pixel ratio:
// what it leaves behind is the layer in the cache. wait() (or the
// destructor) returns once every job is done; one no worker has started
// yet is done there and then, so a busy pool never holds a paint up.
class LayersAhead {
public:
    explicit LayersAhead(double devicePixelRatio);
    ~LayersAhead();
    LayersAhead(const LayersAhead&) = delete;
    LayersAhead& operator=(const LayersAhead&) = delete;

    // job must stay callable until wait() returns. While painting ahead is
    // off, add() drops the job: the face paints the layer itself when it
    // gets there.
    void add(std::function<void(QPainter&)> job);
    void wait();

    // On unless turned off (to compare a face with its parts painted in turn).
    static void setEnabled(bool enabled);
    static bool isEnabled();

private:
    struct Job;
    double dpr_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

// Paints parts 0 to count - 1, part 0 on this thread and the others on the
// pool side by side; in turn with painting ahead off, or when the pool has
// no core free for them (a BANK's cells prepared side by side), so that a
// picture never depends on the machine's load.
void paintSideBySide(double dpr, size_t count, const std::function<void(size_t)>& part);

} // namespace kestrune
