/*
 * Reads the server's keycode table once and answers lookups from that copy, so load() must succeed
 * first and later changes of the map are not seen.
 */
#include "XKeymap.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace kestrune::test {

bool XKeymap::load(xcb_connection_t* conn)
{
    const xcb_setup_t* setup = xcb_get_setup(conn);
    minKeycode = setup->min_keycode;
    auto* map = xcb_get_keyboard_mapping_reply(conn,
        xcb_get_keyboard_mapping(conn, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (!map)
        return false;
    perKeycode = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
    std::free(map);
    return true;
}

uint32_t XKeymap::baseKeysym(uint32_t keycode) const
{
    // Each keycode owns perKeycode entries in a row: with 7 each and a minimum of 8, keycode 10
    // starts at index 14. A keycode below the minimum wraps around here and is turned away by the
    // first test below.
    const size_t index = size_t(keycode - minKeycode) * perKeycode;
    return keycode >= minKeycode && perKeycode && index < keysyms.size() ? keysyms[index] : 0;
}

} // namespace kestrune::test
