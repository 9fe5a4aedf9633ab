// The pickers' drawers: suites named ...UnderX drive them with real X
// events on a private Xvfb; the others draw offscreen.
#include "support/UnderXMain.h"

int main(int argc, char** argv) { return kestrune::test::runTestsWithXWhenAsked(argc, argv); }
