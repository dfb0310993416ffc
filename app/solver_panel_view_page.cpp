#include "app/solver_panel_view.h"
struct SolverPanelView::State {};
SolverPanelView::SolverPanelView() {}
SolverPanelView::~SolverPanelView() = default;
void SolverPanelView::draw(const SolverPanel&, int, int, float) {}
void SolverPanelView::hide() {}
void SolverPanelView::forget_gl() {}
void SolverPanelView::release_gl() {}
