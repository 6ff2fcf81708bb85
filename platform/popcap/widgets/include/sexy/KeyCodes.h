#pragma once
// Virtual key codes the framework hands to widgets and input hooks. The values
// are the Windows ones, so stored key bindings and demo files keep working.

namespace Sexy {

enum KeyCode : int {
    KEYCODE_UNKNOWN = 0x00,
    KEYCODE_BACK = 0x08,
    KEYCODE_TAB = 0x09,
    KEYCODE_RETURN = 0x0D,
    KEYCODE_SHIFT = 0x10,
    KEYCODE_CONTROL = 0x11,
    KEYCODE_MENU = 0x12, // Alt
    KEYCODE_ESCAPE = 0x1B,
    KEYCODE_SPACE = 0x20,
    KEYCODE_END = 0x23,
    KEYCODE_HOME = 0x24,
    KEYCODE_LEFT = 0x25,
    KEYCODE_UP = 0x26,
    KEYCODE_RIGHT = 0x27,
    KEYCODE_DOWN = 0x28,
    KEYCODE_DELETE = 0x2E,
    KEYCODE_ASCIIBEGIN = 0x30, // '0'..'9' are 0x30..0x39
    KEYCODE_ASCIIEND = 0x5A,   // 'A'..'Z' are 0x41..0x5A
    KEYCODE_LWIN = 0x5B,
    KEYCODE_RWIN = 0x5C,
    KEYCODE_ADD = 0x6B,      // numeric keypad +
    KEYCODE_SUBTRACT = 0x6D, // numeric keypad -
    KEYCODE_F1 = 0x70,
    KEYCODE_F2 = 0x71,
    KEYCODE_F3 = 0x72,
    KEYCODE_F4 = 0x73,
    KEYCODE_F5 = 0x74,
    KEYCODE_F6 = 0x75,
    KEYCODE_F7 = 0x76,
    KEYCODE_F8 = 0x77,
    KEYCODE_F9 = 0x78,
    KEYCODE_F10 = 0x79,
    KEYCODE_F11 = 0x7A,
    KEYCODE_F12 = 0x7B,
};

} // namespace Sexy
