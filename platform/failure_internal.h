#pragma once

// The platform's own way of showing a start-up failure beyond standard error,
// one implementation per platform, under report_failure in failure.cpp.

namespace Platform::Native {

// Shows the line where the user will see it when standard error is nowhere
// they look; returns once the user has seen it. Does nothing where standard
// error is enough.
void show_failure(const char* title, const char* line);

}  // namespace Platform::Native
