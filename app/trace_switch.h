#pragma once

// Turns the start-up trace on (Platform::set_startup_trace) when the
// environment has IK_TRACE_STARTUP, in the demo's test and bench builds,
// whose measurements and tests read the trace; the program that ships reads
// no variable, and its switch does nothing. CMake picks the one of the build.
void follow_trace_switch();
