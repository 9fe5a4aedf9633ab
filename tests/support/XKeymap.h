#pragma once
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace kestrune::test {

// The server's keyboard map as a test client reads it once.
struct XKeymap {
    uint8_t minKeycode = 8;
    uint8_t perKeycode = 0;
    std::vector<uint32_t> keysyms;

    bool load(xcb_connection_t* conn);
    // The keysym at the first level of the keycode's first group; 0 when none.
    uint32_t baseKeysym(uint32_t keycode) const;
};

} // namespace kestrune::test
