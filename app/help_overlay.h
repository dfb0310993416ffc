#pragma once

#include <cstddef>
#include <memory>

// The demo's controls, listed in an opaque dark panel in the top-left corner
// of the window: each key or gesture in white, what it does in light grey
// beside it. FreeType lays the text out and rasterises it at the window's own
// pixel size, so it is sharp at any display scaling; the panel reaches the
// window by one framebuffer copy (glBlitFramebuffer), which uses no program
// and is untouched by blending, depth or the viewport.
//
// The web build has no FreeType and the page lists the controls in HTML
// beside the canvas: there (help_overlay_none.cpp) the overlay embeds no font
// and draws nothing.
class HelpOverlay {
public:
    // Over the built-in DejaVu Sans (app/dejavu_sans.h), with a FreeType
    // instance of its own, opened at the first draw; makes no GL call and no
    // FreeType call. Where FreeType cannot open the face the overlay draws
    // nothing, and says so once on standard error in a line starting
    // "ik-demo: ".
    HelpOverlay();
    // As above, over a font held in memory, which must outlive the overlay.
    HelpOverlay(const unsigned char* font, std::size_t size);
    // Deletes the GL objects, if it has any, as release_gl does: the context
    // they were made on must be current then, or forget_gl have run.
    ~HelpOverlay();
    HelpOverlay(const HelpOverlay&) = delete;
    HelpOverlay& operator=(const HelpOverlay&) = delete;

    // Draws the panel over the bound draw framebuffer, which is width x
    // height pixels with its origin at the lower left, as the window's back
    // buffer is; the panel's top-left corner keeps a margin from the
    // framebuffer's, and whatever does not fit in width x height is left
    // out. `scale` is the window's pixel_scale() (1.5 at 144 DPI): text,
    // margins and padding are that many times their size at 100 %, the
    // border stays one pixel; scales beyond 0.5 to 8 are taken as those
    // limits, and one that is not a positive number as 1. The text is laid
    // out and rasterised again only when the scale changes; the GL objects
    // are made at the first draw. The scissor test, when on, clips the panel
    // as it clips any drawing. Every binding is as it was afterwards: the
    // read framebuffer as Quarn records it; faces Quarn holds are drawn first.
    void draw(int width, int height, float scale);

    // The context's GL is gone (lost, or the context replaced): forgets the
    // GL objects' names, making no GL call. The next draw makes them again.
    void forget_gl();
    // Deletes the GL objects; the context they were made on must be current.
    // The next draw makes them again.
    void release_gl();

private:
    struct State;
    std::unique_ptr<State> state_;
};
