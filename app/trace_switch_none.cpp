/*
 * Calls nothing, so the start-up trace keeps whatever setting it has.
 */
#include "app/trace_switch.h"

void follow_trace_switch() {}
