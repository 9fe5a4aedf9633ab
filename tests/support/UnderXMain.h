#pragma once
// The main() of a test program whose suites named ...UnderX drive widgets
// with real X events: when one of them is to run, a private Xvfb starts and
// the application is made on the xcb platform there; the other suites draw
// on the offscreen platform. The choice is made after GoogleTest has applied
// its filter, so a single test run by ctest starts an X server only when it
// needs one.

namespace kestrune::test {

int runTestsWithXWhenAsked(int argc, char** argv);

} // namespace kestrune::test
