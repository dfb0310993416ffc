// The start-up trace's switch in test and bench builds of ik-demo: on when
// the environment has IK_TRACE_STARTUP. Packaged builds take
// app/trace_switch_none.cpp instead.

#include <cstdlib>

#include "app/trace_switch.h"
#include "platform/platform.h"

void follow_trace_switch() {
    Platform::set_startup_trace(std::getenv("IK_TRACE_STARTUP") != nullptr);
}
