#pragma once

// The virtual key of a key symbol. X11 and xkbcommon (Wayland's keymaps)
// give keys the same symbol numbers, so both Linux backends share this.

namespace Platform::Keys {

// The virtual-key code of the symbol a key gives without modifiers (letters
// as their capitals, digits as themselves); 0 for one the demo's keys have
// no code for.
int virtual_key(unsigned long sym);

}  // namespace Platform::Keys
