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
#include "render/fbo/binding.h"
#include "render/fbo/fbo.h"
#include "render/immediate.h"

namespace {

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
    {U"Esc", U"quit"},
};

struct Colour {
    int r, g, b;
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

// The rectangle [x0, x1) x [y0, y1), counted from the top left.
struct Box {
    int x0, y0, x1, y1;
};

// The panel's picture: RGBA, 8 bits a channel, bottom row first, as GL takes it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    // The pixel at (x, y) from the top left.
    unsigned char* at(int x, int y) {
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        return &pixels[(row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }

    void fill(const Box& box, Colour colour) {
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                unsigned char* p = at(x, y);
                p[0] = static_cast<unsigned char>(colour.r);
                p[1] = static_cast<unsigned char>(colour.g);
                p[2] = static_cast<unsigned char>(colour.b);
                p[3] = 255;
            }
        }
    }
};

// Mixes `colour` into the pixel by a glyph's coverage of it (0 to 255),
// linearly in the stored values.
void cover(unsigned char* pixel, Colour colour, int coverage) {
    const int rest = 255 - coverage;
    const int mixed[] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i)
        pixel[i] = static_cast<unsigned char>((pixel[i] * rest + mixed[i] * coverage + 127) / 255);
}

int to_pixels(float length) {
    return static_cast<int>(std::lround(length));
}

// Whole pixels covering a length in 1/64 pixel.
int ceil_pixels(FT_Pos length) {
    return static_cast<int>((length + 63) / 64);
}

// The pen's travel over a text at the face's current size, in 1/64 pixel.
FT_Pos advance_of(FT_Face face, const char32_t* text) {
    FT_Pos advance = 0;
    for (const char32_t* c = text; *c != 0; ++c) {
        if (FT_Load_Char(face, *c, FT_LOAD_DEFAULT) == 0)
            advance += face->glyph->advance.x;
    }
    return advance;
}

// Draws a text whose pen starts at x on the baseline, within `clip`.
void draw_text(FT_Face face, const char32_t* text, int x, int baseline, Colour colour,
               const Box& clip, Image& image) {
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;
    for (const char32_t* c = text; *c != 0; ++c) {
        if (FT_Load_Char(face, *c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1) {
            const int left = static_cast<int>((pen + 32) / 64) + glyph->bitmap_left;
            const int top = baseline - glyph->bitmap_top;
            const int rows = static_cast<int>(bitmap.rows);
            const int columns = static_cast<int>(bitmap.width);
            for (int row = 0; row < rows; ++row) {
                const int y = top + row;
                if (y < clip.y0 || y >= clip.y1)
                    continue;
                const unsigned char* coverage = bitmap.buffer + row * bitmap.pitch;
                for (int column = 0; column < columns; ++column) {
                    const int at_x = left + column;
                    if (at_x < clip.x0 || at_x >= clip.x1 || coverage[column] == 0)
                        continue;
                    cover(image.at(at_x, y), colour,
                          coverage[column] * 255 / (bitmap.num_grays - 1));
                }
            }
        }
        pen += glyph->advance.x;
    }
}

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
    State& s = *state_;
    FT_Error error = FT_Init_FreeType(&s.freetype);
    if (error != 0) {
        s.freetype = nullptr;
        s.give_up("cannot start FreeType", error);
        return;
    }
    error = FT_New_Memory_Face(s.freetype, font, static_cast<FT_Long>(size), 0, &s.face);
    if (error != 0) {
        s.face = nullptr;
        s.give_up("cannot open its font", error);
    }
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
