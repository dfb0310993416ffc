#pragma once

#include <memory>

#include "app/solver_panel.h"

// The solver panel on screen, in the window's top-right corner, clear of the
// arm at the start view: an opaque dark panel as the help's, with the state,
// the numbers, the plot of the distance on its log scale with the threshold
// as a line and restarts as marks, and a bar per degree of freedom, green
// over its limits as the gizmos, with the value as a white tick.
//
// On the desktop the panel is drawn as the help overlay is, text by FreeType
// at the window's own pixel size, the picture copied over the window with
// one blit; it opens its font at the first draw, so that a program that
// never shows it spends nothing on it. The page shows the same in HTML over
// the canvas (solver_panel_view_page.cpp), which a screen reader can read.
class SolverPanelView {
public:
    SolverPanelView();
    // Deletes the GL objects, if it has any: the context they were made on
    // must be current then, or forget_gl have run.
    ~SolverPanelView();
    SolverPanelView(const SolverPanelView&) = delete;
    SolverPanelView& operator=(const SolverPanelView&) = delete;

    // Draws the panel as `panel` reads now over the bound draw framebuffer,
    // width x height pixels with its origin at the lower left; `scale` is
    // the window's pixel_scale(), taken as the help overlay takes it.
    void draw(const SolverPanel& panel, int width, int height, float scale);
    // The panel goes from the screen: on the page its HTML is hidden; the
    // desktop's simply is not drawn again.
    void hide();

    // The context's GL is gone: forgets the GL objects, making no GL call.
    void forget_gl();
    // Deletes the GL objects; the context they were made on must be current.
    void release_gl();

private:
    struct State;
    std::unique_ptr<State> state_;
};
