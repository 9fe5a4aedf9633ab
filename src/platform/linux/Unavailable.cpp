// Backends that report "not available" until their real Linux backend lands,
// so that every caller's own failure path runs.

namespace kestrune {

namespace {
} // namespace


} // namespace kestrune
