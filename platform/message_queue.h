#pragma once

// The thread's message queue, for backends that keep it themselves (X11 and
// the browser); Win32 has the system's.

#include <cstdint>
#include <deque>

#include "platform/platform.h"

namespace Platform::Queue {

// The oldest message for the window (null: any) within [first, last] (both 0:
// any), copied out when `message` is not null and removed with PM_REMOVE;
// false when there is none.
bool peek(std::deque<Message>& queue, Message* message, WindowHandle filter,
          std::uint32_t first_message, std::uint32_t last_message, std::uint32_t remove);

}  // namespace Platform::Queue
