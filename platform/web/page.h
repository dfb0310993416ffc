#pragma once

// What only the browser backend offers: the page can be closed while the
// program waits for its next frame, with nothing of the program on the stack.

namespace Platform::Web {

// Runs after the page's unload has queued WM_CLOSE for the shown window, so
// that the program can take its last frame and shut down in order; null
// removes the hook.
void set_unload_hook(void (*hook)(void* user), void* user);

}  // namespace Platform::Web
