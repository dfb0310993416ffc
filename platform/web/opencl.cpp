// The OpenCL entry point the renderer calls. The browser has no OpenCL: the
// call answers as an ICD loader that found no implementation.

#include <CL/cl.h>

namespace {

// What the ICD loader returns when it finds no implementation at all.
constexpr cl_int platform_not_found = -1001;

}  // namespace

extern "C" CL_API_ENTRY cl_int CL_API_CALL clGetPlatformIDs(cl_uint, cl_platform_id*,
                                                            cl_uint*) CL_API_SUFFIX__VERSION_1_0 {
    return platform_not_found;
}
