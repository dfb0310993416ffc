#include "app/help_overlay.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/dejavu_sans.h"
#include "app/overlay_image.h"

namespace {

using Overlay::advance_of;
using Overlay::border_colour;
using Overlay::Box;
using Overlay::bright_text_colour;
using Overlay::ceil_pixels;
using Overlay::Colour;
using Overlay::draw_text;
using Overlay::font_size;
using Overlay::Image;
using Overlay::line_spacing;
using Overlay::margin_size;
using Overlay::padding_size;
using Overlay::panel_colour;
using Overlay::quiet_text_colour;
using Overlay::to_pixels;

// A key or gesture and what it does, as MyFrame's handlers do it.
struct HelpLine {
    const char32_t* keys;
    const char32_t* effect;
};

const HelpLine help_lines[] = {
    {U"Left drag", U"move the goal"},
    {U"Shift + left drag", U"lift the goal"},
    {U"Right drag", U"orbit"},
    {U"Wheel", U"zoom"},
    {U"\u2190 \u2192 \u2191 \u2193", U"move the goal"},
    {U"Page Up / Page Down", U"raise / lower the goal"},
    {U"Ctrl or Shift + arrows", U"orbit"},
    {U"+ / \u2212", U"zoom"},
    {U"Home", U"reset the view"},
    {U"S", U"one solver step"},
    {U"F1", U"show / hide this help"},
    {U"F2", U"show / hide the solver panel"},
    {U"Esc", U"quit"},
};

constexpr float column_gap = 24.0f;

// The panel at `scale`, rasterised at that size: a one-pixel border, the
// padding, then a line per control, the keys in one column and their
// effects in the next.
FT_Error lay_out(FT_Face face, float scale, Image& image) {
    const FT_Error error = FT_Set_Char_Size(
        face, 0, static_cast<FT_F26Dot6>(std::lround(font_size * scale * 64.0f)), 72, 72);
    if (error != 0)
        return error;
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int ascent = ceil_pixels(metrics.ascender);
    const int descent = ceil_pixels(-metrics.descender);
    const int line = std::max(to_pixels(font_size * line_spacing * scale), ascent + descent);
    FT_Pos keys = 0, effects = 0;
    for (const HelpLine& help : help_lines) {
        keys = std::max(keys, advance_of(face, help.keys));
        effects = std::max(effects, advance_of(face, help.effect));
    }
    const int inset = 1 + to_pixels(padding_size * scale);
    const int effects_x = inset + ceil_pixels(keys) + to_pixels(column_gap * scale);
    image.width = effects_x + ceil_pixels(effects) + inset;
    image.height = 2 * inset + line * static_cast<int>(std::size(help_lines));
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    const Box inside{1, 1, image.width - 1, image.height - 1};
    image.fill(Box{0, 0, image.width, image.height}, border_colour);
    image.fill(inside, panel_colour);
    int top = inset;
    for (const HelpLine& help : help_lines) {
        const int baseline = top + (line - ascent - descent) / 2 + ascent;
        draw_text(face, help.keys, inset, baseline, bright_text_colour, inside, image);
        draw_text(face, help.effect, effects_x, baseline, quiet_text_colour, inside, image);
        top += line;
    }
    return 0;
}

}  // namespace

struct HelpOverlay::State {
    // The font, opened at the first draw: a program that never shows its
    // help spends nothing on it, and its start does not wait for it.
    const unsigned char* font_data = nullptr;
    std::size_t font_data_size = 0;
    bool opened = false;
    Overlay::Font font;
    // Set once FreeType has failed: nothing is drawn then.
    bool failed = false;
    // The panel as laid out at `scale` (0 before the first draw), and its
    // distance from the window's edges.
    float scale = 0.0f;
    Image panel;
    int margin = 0;
    // The layer holds the panel as laid out.
    bool uploaded = false;
    Overlay::Layer layer;
};

HelpOverlay::HelpOverlay() : HelpOverlay(dejavu_sans, dejavu_sans_size) {}

HelpOverlay::HelpOverlay(const unsigned char* font, std::size_t size)
    : state_(std::make_unique<State>()) {
    state_->font_data = font;
    state_->font_data_size = size;
}

HelpOverlay::~HelpOverlay() {
    release_gl();
}

void HelpOverlay::draw(int width, int height, float scale) {
    State& s = *state_;
    if (!s.opened) {
        s.opened = true;
        s.failed = !s.font.open(s.font_data, s.font_data_size, "help overlay");
    }
    if (s.failed)
        return;
    scale = Overlay::layout_scale(scale);
    if (scale != s.scale) {
        const FT_Error error = lay_out(s.font.face(), scale, s.panel);
        if (error != 0) {
            std::fprintf(stderr,
                         "ik-demo: the help overlay cannot size its font (FreeType error %d) and "
                         "shows nothing\n",
                         error);
            s.failed = true;
            return;
        }
        s.scale = scale;
        s.margin = to_pixels(margin_size * scale);
        s.uploaded = false;
    }
    // The panel's top-left corner a margin in from the window's; a window no
    // larger than the margin shows none of it.
    if (width <= s.margin || height <= s.margin)
        return;
    if (!s.uploaded) {
        s.layer.upload(s.panel);
        s.uploaded = true;
    }
    s.layer.copy(s.margin, s.margin, width, height);
}

void HelpOverlay::forget_gl() {
    state_->layer.forget_gl();
    state_->uploaded = false;
}

void HelpOverlay::release_gl() {
    state_->layer.release_gl();
    state_->uploaded = false;
}
