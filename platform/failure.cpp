/*
 * Prints a failure line to standard error, flushes it, then passes the title and line to the
 * platform's own display.
 */
#include <cstdio>

#include "platform/failure_internal.h"
#include "platform/platform.h"

namespace Platform {

void report_failure(const char* title, const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    Native::show_failure(title, line);
}

}  // namespace Platform
