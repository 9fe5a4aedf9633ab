/*
 * Registers the compiled-in resources once, on the first call, through a function-local static.
 */
#include "app/AppAssets.h"

#include <QtGlobal>

// Kept outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void registerKestruneAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace kestrune {

void initAppAssets()
{
    static const bool done = [] {
        registerKestruneAssets();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace kestrune
