#pragma once

// What only the browser backend offers: the page can be closed while the
// program waits for its next frame, with nothing of the program on the stack;
// and the page can show in HTML what the desktop draws over the scene.

namespace Platform::Web {

// Runs after the page's unload has queued WM_CLOSE for the shown window, so
// that the program can take its last frame and shut down in order; null
// removes the hook.
void set_unload_hook(void (*hook)(void* user), void* user);

// Hands the page what one of the program's panels shows, as JSON text, or
// null when the panel is hidden: the page's Module.showPanel(name, data)
// lays it out in HTML, where assistive technology reads it too. A page
// without that function shows nothing.
void show_panel(const char* name, const char* json);

}  // namespace Platform::Web
