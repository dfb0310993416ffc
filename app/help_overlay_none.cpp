#include "app/help_overlay.h"

// The web build's overlay: the page lists the controls in HTML beside the
// canvas, and the build has no FreeType to draw text with.

struct HelpOverlay::State {};

HelpOverlay::HelpOverlay() {}

HelpOverlay::HelpOverlay(const unsigned char*, std::size_t) {}

HelpOverlay::~HelpOverlay() = default;

void HelpOverlay::draw(int, int, float) {}

void HelpOverlay::forget_gl() {}

void HelpOverlay::release_gl() {}
