#pragma once

// gtest before anything of X11: Xlib defines macros (None, Bool) that clash
// with its names.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "windowing/context.h"

// Puts a new OpenGL 4.0 core context in place of `context`'s, current on the
// window of `dc`, and deletes the old one with every object made on it: the
// GL a program has after its context is lost and made again. Fails the test
// where no new context can be made.
inline void replace_gl_context(Orv::Context* context, Platform::DeviceContextHandle dc) {
    const int attributes[] = {Platform::WGL_CONTEXT_MAJOR_VERSION_ARB,
                              4,
                              Platform::WGL_CONTEXT_MINOR_VERSION_ARB,
                              0,
                              Platform::WGL_CONTEXT_PROFILE_MASK_ARB,
                              Platform::WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                              0};
    Platform::RenderContextHandle fresh =
        Platform::wgl_create_context_attribs(dc, nullptr, attributes);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(Platform::wgl_make_current(dc, fresh));
    Platform::wgl_delete_context(context->native_context);
    context->native_context = fresh;
}
