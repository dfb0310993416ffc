// The test hooks of the Linux program, passed to the backend of the run.

#include "platform/linux/testing/hooks.h"

namespace Platform::Testing {

#define IK_PLATFORM_PASS_HOOK(result, name, parameters, arguments)                            \
    result name parameters {                                                                  \
        return Linux::backend() == Linux::Backend::Wayland ? Wayland::Testing::name arguments \
                                                           : X11::Testing::name arguments;    \
    }
IK_PLATFORM_TESTING_CALLS(IK_PLATFORM_PASS_HOOK)
#undef IK_PLATFORM_PASS_HOOK

}  // namespace Platform::Testing
