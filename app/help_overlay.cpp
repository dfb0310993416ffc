#include "app/help_overlay.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "app/dejavu_sans.h"
#include "app/overlay_image.h"
#include "render/fbo/binding.h"
#include "render/fbo/fbo.h"
#include "render/immediate.h"

namespace {

using Overlay::advance_of;
using Overlay::Box;
using Overlay::ceil_pixels;
using Overlay::Colour;
using Overlay::draw_text;
using Overlay::Image;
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
    {U"Ctrl + arrows", U"orbit"},
    {U"+ / \u2212", U"zoom"},
    {U"Home", U"reset the view"},
    {U"S", U"one solver step"},
    {U"F1", U"show / hide this help"},
    {U"F2", U"show / hide the solver panel"},
    {U"Esc", U"quit"},
};

constexpr Colour key_colour{255, 255, 255};
constexpr Colour effect_colour{187, 187, 187};
constexpr Colour panel_colour{20, 20, 20};
constexpr Colour border_colour{68, 68, 68};

// In pixels at 100 % scaling; a line is line_spacing times the font size.
constexpr float font_size = 14.0f;
constexpr float line_spacing = 1.5f;
constexpr float margin_size = 16.0f;
constexpr float padding_size = 12.0f;
constexpr float column_gap = 24.0f;

// The scales the overlay lays out at: 48 to 768 DPI. Far beyond them the
// panel's texture would outgrow what a driver must allow.
constexpr float smallest_scale = 0.5f;
constexpr float largest_scale = 8.0f;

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
        draw_text(face, help.keys, inset, baseline, key_colour, inside, image);
        draw_text(face, help.effect, effects_x, baseline, effect_colour, inside, image);
        top += line;
    }
    return 0;
}

}  // namespace

struct HelpOverlay::State {
    // The font, opened at the first draw: a program that never shows its
    // help spends nothing on it, and its start does not wait for it.
    const unsigned char* font = nullptr;
    std::size_t font_size = 0;
    bool opened = false;
    FT_Library freetype = nullptr;
    // Null once FreeType has failed: nothing is drawn then.
    FT_Face face = nullptr;
    // The panel as laid out at `scale` (0 before the first draw), and its
    // distance from the window's edges.
    float scale = 0.0f;
    Image panel;
    int margin = 0;
    // The texture holds the panel as laid out.
    bool uploaded = false;
    GLuint texture = 0;
    GLuint framebuffer = 0;

    // Says why in one line, and closes FreeType.
    void give_up(const char* what, FT_Error error) {
        std::fprintf(stderr, "ik-demo: the help overlay %s (FreeType error %d) and shows nothing\n",
                     what, error);
        if (face != nullptr)
            FT_Done_Face(face);
        face = nullptr;
        if (freetype != nullptr)
            FT_Done_FreeType(freetype);
        freetype = nullptr;
    }

    void open() {
        opened = true;
        FT_Error error = FT_Init_FreeType(&freetype);
        if (error != 0) {
            freetype = nullptr;
            give_up("cannot start FreeType", error);
            return;
        }
        error = FT_New_Memory_Face(freetype, font, static_cast<FT_Long>(font_size), 0, &face);
        if (error != 0) {
            face = nullptr;
            give_up("cannot open its font", error);
        }
    }

    // Puts the panel into the texture, made if need be, and leaves the
    // texture binding and the pixel unpacking state as they were.
    void upload() {
        GLint bound_texture = 0, unpack_buffer = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer);
        // The panel's rows follow each other with no gap; an RGBA8 row is a
        // multiple of 4 bytes long.
        struct Store {
            GLenum name;
            GLint value;
            GLint saved;
        };
        Store stores[] = {{GL_UNPACK_ALIGNMENT, 4, 0},
                          {GL_UNPACK_ROW_LENGTH, 0, 0},
                          {GL_UNPACK_SKIP_ROWS, 0, 0},
                          {GL_UNPACK_SKIP_PIXELS, 0, 0}};
        for (Store& store : stores) {
            glGetIntegerv(store.name, &store.saved);
            glPixelStorei(store.name, store.value);
        }
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        if (texture == 0) {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        } else {
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, panel.width, panel.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, panel.pixels.data());
        for (const Store& store : stores)
            glPixelStorei(store.name, store.saved);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_texture));
        uploaded = true;
    }
};

HelpOverlay::HelpOverlay() : HelpOverlay(dejavu_sans, dejavu_sans_size) {}

HelpOverlay::HelpOverlay(const unsigned char* font, std::size_t size)
    : state_(std::make_unique<State>()) {
    state_->font = font;
    state_->font_size = size;
}

HelpOverlay::~HelpOverlay() {
    release_gl();
    if (state_->face != nullptr)
        FT_Done_Face(state_->face);
    if (state_->freetype != nullptr)
        FT_Done_FreeType(state_->freetype);
}

void HelpOverlay::draw(int width, int height, float scale) {
    State& s = *state_;
    if (!s.opened)
        s.open();
    if (s.face == nullptr)
        return;
    scale = std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, smallest_scale, largest_scale)
                                                 : 1.0f;
    if (scale != s.scale) {
        const FT_Error error = lay_out(s.face, scale, s.panel);
        if (error != 0) {
            s.give_up("cannot size its font", error);
            return;
        }
        s.scale = scale;
        s.margin = to_pixels(margin_size * scale);
        s.uploaded = false;
    }
    // Where the panel goes, in the window's pixels from its lower left: the
    // top-left corner a margin in from the window's, what falls beyond the
    // window cut off.
    const int left = s.margin;
    const int top = height - s.margin;
    const int right = std::min(left + s.panel.width, width);
    const int bottom = std::max(top - s.panel.height, 0);
    if (right <= left || top <= bottom)
        return;
    if (!s.uploaded)
        s.upload();
    // The copy is a GL call of the overlay's own: faces held back go first.
    Quarn::draw_pending_faces();
    if (s.framebuffer == 0) {
        glGenFramebuffers(1, &s.framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture,
                               0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    }
    // The texture's rows are bottom first too: the panel's top rows are its last.
    glBlitFramebuffer(0, s.panel.height - (top - bottom), right - left, s.panel.height, left,
                      bottom, right, top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Back to what Quarn records as bound for reading, so that its record stays true.
    const Quarn::FBO::FramebufferBinding& read = Quarn::FBO::current_read_binding();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read.fbo != nullptr ? read.fbo->name : 0);
}

void HelpOverlay::forget_gl() {
    state_->texture = 0;
    state_->framebuffer = 0;
    state_->uploaded = false;
}

void HelpOverlay::release_gl() {
    if (state_->framebuffer != 0)
        glDeleteFramebuffers(1, &state_->framebuffer);
    if (state_->texture != 0)
        glDeleteTextures(1, &state_->texture);
    forget_gl();
}
