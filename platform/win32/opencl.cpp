// The OpenCL entry point the renderer calls, forwarded to OpenCL.dll when
// the machine has one.
//
// NOTE: OpenCL.dll comes with a GPU driver, not with Windows; a program
// linked against it would not even start without one. So nothing links it:
// the DLL is loaded at the first call, and without it (or without the
// function) the call answers as an ICD loader that found no implementation.

#include <CL/cl.h>

#include "platform/win32/internal.h"

namespace {

// What the ICD loader returns when it finds no implementation at all.
constexpr cl_int platform_not_found = -1001;

using GetPlatformIds = cl_int(CL_API_CALL*)(cl_uint, cl_platform_id*, cl_uint*);

GetPlatformIds load_get_platform_ids() {
    HMODULE library = LoadLibraryA("OpenCL.dll");
    if (library == nullptr)
        return nullptr;
    return reinterpret_cast<GetPlatformIds>(
        reinterpret_cast<void*>(GetProcAddress(library, "clGetPlatformIDs")));
}

}  // namespace

extern "C" CL_API_ENTRY cl_int CL_API_CALL clGetPlatformIDs(
    cl_uint entries, cl_platform_id* platforms, cl_uint* count) CL_API_SUFFIX__VERSION_1_0 {
    static const GetPlatformIds forward = load_get_platform_ids();
    if (forward == nullptr)
        return platform_not_found;
    return forward(entries, platforms, count);
}
