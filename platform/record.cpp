/*
 * Stores show calls and default-procedure messages in one process-wide state, and only while its
 * keeping flag is set.
 */
#include "platform/record.h"

namespace Platform::Record {

State& state() {
    // Built on the first call, so every caller shares the same record.
    static State s;
    return s;
}

void show_call(const ShowCall& call) {
    State& s = state();
    if (s.keeping)
        s.show_calls.push_back(call);
}

void default_message(std::uint32_t message) {
    State& s = state();
    if (s.keeping)
        s.default_messages.push_back(message);
}

}  // namespace Platform::Record
