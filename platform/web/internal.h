#pragma once

// The browser backend's translations from DOM input to window messages, kept
// free of the browser so that they can be tested under Node.

#include <cstdint>

#include "platform/platform.h"

namespace Platform::Web {

// The CSS selector of the one canvas every window draws on.
constexpr const char* canvas_selector = "#canvas";

// The virtual-key code for a KeyboardEvent.code ("KeyS", "ShiftLeft",
// "Semicolon"), or 0 for a key the program has no code for: the key at that
// place on a US keyboard.
int virtual_key_from_code(const char* code);

// The virtual-key code of a key event by what it types on the user's
// layout: a KeyboardEvent's key ("+", "s", "ArrowLeft", "Dead"), code and
// shiftKey. A key that types a character goes by the character: + and = are
// the zoom in key, - and − the zoom out key, wherever the layout puts them,
// and _ with Shift too, the shifted minus key of most layouts (US, German,
// Nordic); letters and digits are themselves; a letter of another script
// (Cyrillic, Greek...) is the Latin letter at its place, as browsers take
// shortcuts there; other characters, dead keys and composition give 0. Keys
// without a character (arrows, Page Up and Down, Home, F1, Escape, Shift)
// and the keypad's keys go by their code.
int virtual_key_from_key(const char* key, const char* code, bool shift);

// Whether the browser keeps its own action for a key, that is, the key
// event's default is not prevented: the browser's shortcuts (F1 to F12, and
// every Ctrl or Meta combination); Tab, which moves the focus between the
// canvas and the page's controls; and every key while one of those controls
// has the focus, so that Enter and Space press it. Otherwise the canvas takes
// the key alone: the page neither scrolls nor finds text. The program hears
// the key either way.
bool browser_keeps_key(int key, bool control, bool meta, bool page_control_focused);

// The MK_* bits of a mouse message from the DOM's buttons mask (1 left,
// 2 right, 4 middle) and the modifier keys.
WParam mouse_key_state(unsigned int dom_buttons, bool shift, bool control);

// The first parameter of a wheel message: one notch (WHEEL_DELTA) per wheel
// event in the high word, positive away from the user (DOM delta below 0) or
// to the right (DOM delta above 0), and the key state in the low word. Zero
// when the event has no movement on the axis.
WParam wheel_first(double dom_delta, bool horizontal, WParam keys);

// A client point packed as mouse messages carry it, 16 signed bits each.
LParam pack_point(int x, int y);

// The second parameter of a key message: repeat count 1, bit 30 when the key
// was down before, bits 30 and 31 on release.
LParam key_second(bool press, bool repeat);

// A CSS size scaled by the device pixel ratio to whole device pixels, at
// least 1.
int device_pixels(double css, double ratio);

// Device pixels the canvas's drawing buffer may hold: 2^24, 4096 x 4096.
// Every canvas people have gets its full resolution (a 1024 x 768 page at a
// pixel ratio of 2 and a phone at 3 are about 3.1 million; a 4K screen at 1
// is 8.3 million), so that nothing is stretched soft. Beyond it (a 4K screen
// at 2) a browser may grant a smaller buffer than asked, and the scene target
// would cost hundreds of megabytes.
constexpr double drawing_buffer_budget = 16777216.0;

struct BufferSize {
    int width;
    int height;
};

// The drawing buffer for a canvas of the given CSS size at the device pixel
// ratio: each side's device_pixels, or, where that exceeds the budget, the
// sides at the lower ratio that fits (below 1 only for a page larger than the
// budget in CSS pixels), rounded down; never below 1 x 1.
BufferSize drawing_buffer_size(double css_width, double css_height, double ratio);

// In the browser only: sizes the canvas's drawing buffer to the canvas's
// device pixels, within the budget above, and returns the WM_SIZE parameter
// for that size.
LParam fit_canvas();

// Sends the message to every window, from the browser's own event (between
// the backend's files; it needs the page).
void send_to_every_window(std::uint32_t message);

}  // namespace Platform::Web
