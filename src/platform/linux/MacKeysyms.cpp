// The design's virtual key codes (ANSI positions) as X keysyms, which both
// the XTest and the Wayland backends speak.
#include "platform/linux/MacKeysyms.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

namespace kestrune {

// Test the result, not the code, for "no key": code 0 is the letter a, while a result of 0 comes
// only from the default branch. Gaps such as 10 and 52 end there too.
uint32_t keysymForMacKeyCode(uint16_t code)
{
    switch (code) {
    // Letters give their lower-case keysyms. Shift is a key of its own, 56 or 60, and has to be
    // sent separately.
    case 0: return XK_a;
    case 1: return XK_s;
    case 2: return XK_d;
    case 3: return XK_f;
    case 4: return XK_h;
    case 5: return XK_g;
    case 6: return XK_z;
    case 7: return XK_x;
    case 8: return XK_c;
    case 9: return XK_v;
    case 11: return XK_b;
    case 12: return XK_q;
    case 13: return XK_w;
    case 14: return XK_e;
    case 15: return XK_r;
    case 16: return XK_y;
    case 17: return XK_t;
    case 18: return XK_1;
    case 19: return XK_2;
    case 20: return XK_3;
    case 21: return XK_4;
    // Codes follow places on the keyboard and not the digits, so they can't be computed: 22 is 6,
    // but 23 is 5.
    case 22: return XK_6;
    case 23: return XK_5;
    case 24: return XK_equal;
    case 25: return XK_9;
    case 26: return XK_7;
    case 27: return XK_minus;
    case 28: return XK_8;
    case 29: return XK_0;
    case 30: return XK_bracketright;
    case 31: return XK_o;
    case 32: return XK_u;
    case 33: return XK_bracketleft;
    case 34: return XK_i;
    case 35: return XK_p;
    case 36: return XK_Return;
    case 37: return XK_l;
    case 38: return XK_j;
    case 39: return XK_apostrophe;
    case 40: return XK_k;
    case 41: return XK_semicolon;
    case 42: return XK_backslash;
    case 43: return XK_comma;
    case 44: return XK_slash;
    case 45: return XK_n;
    case 46: return XK_m;
    case 47: return XK_period;
    case 48: return XK_Tab;
    case 49: return XK_space;
    case 50: return XK_grave;
    case 51: return XK_BackSpace;
    // This one erases backwards; forward delete is 117, XK_Delete.
    case 53: return XK_Escape;
    // The left modifiers have to agree with modifierKeys in the header: 55 gives Super_L, the
    // 0xffeb listed there for ModCommand.
    case 55: return XK_Super_L;
    case 56: return XK_Shift_L;
    case 57: return XK_Caps_Lock;
    case 58: return XK_Alt_L;
    case 59: return XK_Control_L;
    case 60: return XK_Shift_R;
    case 61: return XK_Alt_R;
    case 62: return XK_Control_R;
    case 54: return XK_Super_R;
    // Keypad keys keep keysyms apart from the main row, so a program can tell them from each
    // other: 82 gives KP_0, while 29 gives 0.
    case 65: return XK_KP_Decimal;
    case 67: return XK_KP_Multiply;
    case 69: return XK_KP_Add;
    case 71: return XK_Clear;
    case 75: return XK_KP_Divide;
    case 76: return XK_KP_Enter;
    case 78: return XK_KP_Subtract;
    case 81: return XK_KP_Equal;
    case 82: return XK_KP_0;
    case 83: return XK_KP_1;
    case 84: return XK_KP_2;
    case 85: return XK_KP_3;
    case 86: return XK_KP_4;
    case 87: return XK_KP_5;
    case 88: return XK_KP_6;
    case 89: return XK_KP_7;
    // The keypad digits skip a code here: 7 is 89, 8 is 91, and 90 has no key.
    case 91: return XK_KP_8;
    case 92: return XK_KP_9;
    case 96: return XK_F5;
    case 97: return XK_F6;
    case 98: return XK_F7;
    case 99: return XK_F3;
    case 100: return XK_F8;
    case 101: return XK_F9;
    case 103: return XK_F11;
    case 109: return XK_F10;
    case 111: return XK_F12;
    case 114: return XK_Help;
    case 115: return XK_Home;
    // Prior and Next are X's names for Page Up and Page Down.
    case 116: return XK_Prior;
    case 117: return XK_Delete;
    case 118: return XK_F4;
    case 119: return XK_End;
    case 120: return XK_F2;
    case 121: return XK_Next;
    case 122: return XK_F1;
    case 123: return XK_Left;
    case 124: return XK_Right;
    case 125: return XK_Down;
    case 126: return XK_Up;
    default: return 0;
    }
}

} // namespace kestrune
