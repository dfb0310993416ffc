/*
 * Scans a backend-held message deque oldest first for the first match, and dispatches a message by
 * sending it at once to its window's procedure; translation produces nothing and answers false.
 */
#include "platform/message_queue.h"

namespace Platform {

namespace Queue {

bool peek(std::deque<Message>& queue, Message* message, WindowHandle filter,
          std::uint32_t first_message, std::uint32_t last_message, std::uint32_t remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (filter != nullptr && it->window != filter)
            continue;
        // Both bounds 0 turn off the range test.
        if ((first_message != 0 || last_message != 0) &&
            (it->message < first_message || it->message > last_message)) {
            continue;
        }
        if (message != nullptr)
            *message = *it;
        // The iterator is erased only just before returning, so the loop never advances an
        // invalidated one.
        if ((remove & PM_REMOVE) != 0)
            queue.erase(it);
        return true;
    }
    return false;
}

}  // namespace Queue

// Character messages are not produced; key messages carry virtual-key codes.
bool translate_message(const Message*) {
    return false;
}

LResult dispatch_message(const Message* message) {
    if (message == nullptr)
        return 0;
    return send_message(message->window, message->message, message->first, message->second);
}

}  // namespace Platform
