// The knobs' test program: its ...UnderX suites run on a private X server.
#include "support/UnderXMain.h"

int main(int argc, char** argv) { return kestrune::test::runTestsWithXWhenAsked(argc, argv); }
