// The test hooks that every backend shares: the clock's replacement, the
// timer counts and the record of show calls and default messages.

#include <utility>

#include "platform/record.h"
#include "platform/testing/hooks.h"

namespace Platform::Testing {

void set_clock_hooks(const ClockHooks* hooks) {
    Record::state().clock = hooks != nullptr ? *hooks : ClockHooks{nullptr, nullptr, nullptr};
}

int timer_period_begins() {
    return Record::state().period_begins;
}

int timer_period_ends() {
    return Record::state().period_ends;
}

void keep_record(bool keep) {
    Record::State& s = Record::state();
    s.keeping = keep;
    if (!keep) {
        s.show_calls = {};
        s.default_messages = {};
    }
}

std::vector<ShowCall> take_show_calls() {
    return std::exchange(Record::state().show_calls, {});
}

std::vector<std::uint32_t> take_default_messages() {
    return std::exchange(Record::state().default_messages, {});
}

}  // namespace Platform::Testing
