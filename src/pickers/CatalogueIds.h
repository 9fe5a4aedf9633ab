#pragma once
#include <QUuid>

namespace kestrune {

// A random (version 4) UUID for a catalogue record, from the process's
// seeded generator: ids only tell records of one build apart, and the
// system's entropy source would cost more than the whole catalogue.
QUuid freshCatalogueId();

} // namespace kestrune
