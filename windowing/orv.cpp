/*
 * Pumps the platform message queue and owns the two global registries that the window procedure
 * reads. poll_events hands each pending message to its window's procedure; init creates the
 * registries once, and deinit deletes them.
 */
#include "windowing/orv.h"

#include <map>

#include "platform/platform.h"
#include "windowing/frame.h"
#include "windowing/input/window_procedure.h"

namespace Orv {

void poll_events() {
    Platform::Message message;
    while (Platform::peek_message(&message, nullptr, 0, 0, Platform::PM_REMOVE)) {
        Platform::translate_message(&message);
        Platform::dispatch_message(&message);
    }
}

void init() {
    // A second init keeps the registries of the first.
    if (Input::menu_registry == nullptr)
        Input::menu_registry = new std::map<int, Input::MenuEntry>();
    if (Frame::frame_registry == nullptr) {
        Frame::frame_registry = new std::map<Platform::WindowHandle, Frame::FrameBase*>();
    }
}

void deinit() {
    delete Frame::frame_registry;
    // Nulled so later lookups in window_procedure and in NativeWindow's destructor see no registry
    // instead of freed memory.
    Frame::frame_registry = nullptr;
    delete Input::menu_registry;
    Input::menu_registry = nullptr;
}

}  // namespace Orv
