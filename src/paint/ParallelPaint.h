#pragma once
#include <functional>
#include <vector>

namespace kestrune::paint {

// Runs every job once and returns when all are done: on the global thread
// pool's threads and the calling thread alike, which takes jobs too (so a
// busy pool never stalls it). Jobs paint into images of their own; each
// must be safe beside the others.
void runInParallel(const std::vector<std::function<void()>>& jobs);

} // namespace kestrune::paint
