#pragma once

// The virtual key of a key symbol. X11 and xkbcommon (Wayland's keymaps)
// give keys the same symbol numbers, so both Linux backends share this.

namespace Platform::Keys {

// The virtual-key code of the symbol a key gives without modifiers (letters
// as their capitals, digits as themselves); 0 for one the demo's keys have
// no code for.
int virtual_key(unsigned long sym);

// The virtual-key code of a key by what it types on the active layout:
// `unshifted` and `shifted` are its symbols at the first two levels of the
// layout in use (0 where it has none), `evdev_code` its position (X11's
// keycode less 8). A key that types + or − at either level is the zoom key
// of that sign, wherever the layout puts it (US "=" and "+", German and
// Swedish "+" and "*" or "?", Swiss "1" and "+"); the keypad's are theirs.
// A key whose unshifted symbol is a letter of another script (Cyrillic,
// Greek, Hebrew...) is the Latin letter at its place on a US keyboard, as
// browsers and toolkits take shortcuts there. Otherwise as virtual_key of
// the unshifted symbol.
int virtual_key_of_key(unsigned long unshifted, unsigned long shifted, unsigned evdev_code);

}  // namespace Platform::Keys
