/*
 * Set to anything, even empty, IK_TRACE_STARTUP turns the trace on.
 */
#include <cstdlib>

#include "app/trace_switch.h"
#include "platform/platform.h"

void follow_trace_switch() {
    Platform::set_startup_trace(std::getenv("IK_TRACE_STARTUP") != nullptr);
}
