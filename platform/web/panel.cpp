/*
 * Hands a panel's name and JSON to the page's Module.showPanel, parsing the JSON in JavaScript, or
 * passing null when none.
 */
#include <emscripten.h>

#include "platform/web/page.h"

namespace Platform::Web {

void show_panel(const char* name, const char* json) {
    // clang-format off
    EM_ASM({
        if (typeof Module["showPanel"] !== "function")
            return;
        Module["showPanel"](UTF8ToString($0), $1 ? JSON.parse(UTF8ToString($1)) : null);
    }, name, json);
    // clang-format on
}

}  // namespace Platform::Web
