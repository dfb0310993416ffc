#pragma once

#include "render/capabilities.h"
#include "render/library_state.h"

// The capability record a browser's WebGL 2 gets, on a desktop context: every
// substitute the browser runs (GLSL ES shaders, lines 1 pixel wide and so
// quads for wider ones, no depth read-back, lines cut at the near plane,
// draw buffers by index, float depth, grouped faces through one kept buffer),
// so that the desktop GL tests draw the browser's pictures. Only the desktop
// enables stay, since the context underneath is still desktop GL.
inline Quarn::Capabilities browser_record() {
    Quarn::Capabilities web =
        Quarn::decide_capabilities("OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", 1.0f);
    web.es_api = false;
    return web;
}

// Puts a capability record in place of the rendering library's while it lives.
class ScopedRecord {
public:
    explicit ScopedRecord(const Quarn::Capabilities& record)
        : saved_(Quarn::library().capabilities) {
        Quarn::library().capabilities = record;
    }
    ~ScopedRecord() { Quarn::library().capabilities = saved_; }
    ScopedRecord(const ScopedRecord&) = delete;
    ScopedRecord& operator=(const ScopedRecord&) = delete;

private:
    Quarn::Capabilities saved_;
};
