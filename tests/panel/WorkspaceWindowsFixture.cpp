// The WORKSPACE tests' X windows and catalogue, shared with the processor's
// own tests, built into this program too.
#include "actions/workspace/WorkspaceFixtures.cpp"
