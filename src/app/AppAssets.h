#pragma once

namespace kestrune {

// Registers the compiled-in images (the application library is static, so
// its resources are registered by hand). Safe to call often.
void initAppAssets();

} // namespace kestrune
