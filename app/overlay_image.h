#pragma once

// What the panels drawn over the scene (the help, the solver panel) share:
// a picture made on the CPU with text laid out by FreeType at the window's
// own pixel size, and its copy over the window by one framebuffer blit,
// which uses no program and is untouched by blending, depth or the viewport.

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace Overlay {

struct Colour {
    int r, g, b;
};

// The rectangle [x0, x1) x [y0, y1), counted from the top left.
struct Box {
    int x0, y0, x1, y1;
};

// A picture: RGBA, 8 bits a channel, bottom row first, as GL takes it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    // Makes it width x height, every pixel transparent black.
    void resize(int new_width, int new_height);
    // The pixel at (x, y) from the top left.
    unsigned char* at(int x, int y) {
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        return &pixels[(row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
    // Fills what of the box lies inside the picture.
    void fill(const Box& box, Colour colour);
};

// What the panels share, so that they read as one family: colours, and
// sizes in pixels at 100 % scaling (a line is line_spacing times the font
// size).
constexpr Colour panel_colour{20, 20, 20};
constexpr Colour border_colour{68, 68, 68};
constexpr Colour bright_text_colour{255, 255, 255};
constexpr Colour quiet_text_colour{187, 187, 187};
constexpr float font_size = 14.0f;
constexpr float line_spacing = 1.5f;
constexpr float margin_size = 16.0f;
constexpr float padding_size = 12.0f;

// The scale a panel is laid out at for a window's pixel_scale(): within 0.5
// to 8 (48 to 768 DPI; far beyond them a panel's texture would outgrow what
// a driver must allow), and 1 for one that is not a positive number.
float layout_scale(float scale);

// Mixes `colour` into the pixel by a coverage of it (0 to 255), linearly in
// the stored values.
void cover(unsigned char* pixel, Colour colour, int coverage);

int to_pixels(float length);
// Whole pixels covering a length in 1/64 pixel.
int ceil_pixels(FT_Pos length);

// The pen's travel over a text at the face's current size, in 1/64 pixel.
FT_Pos advance_of(FT_Face face, const char32_t* text);
// Draws a text whose pen starts at x on the baseline, within `clip`.
void draw_text(FT_Face face, const char32_t* text, int x, int baseline, Colour colour,
               const Box& clip, Image& image);

// A FreeType face over a font held in memory, with an instance of its own.
class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens the face; where FreeType cannot, says so once on standard error
    // in a line starting "ik-demo: the <what> " and stays closed.
    bool open(const unsigned char* font, std::size_t size, const char* what);
    // Null while closed.
    FT_Face face() const { return face_; }

private:
    FT_Library freetype_ = nullptr;
    FT_Face face_ = nullptr;
};

// A face's glyphs rasterised once at one size, for text drawn every frame.
class Glyphs {
public:
    // Sizes the face to `pixels` per em and forgets the glyphs of any other
    // size; false where FreeType cannot.
    bool set_size(FT_Face face, float pixels);
    // The line's ascent and descent at that size, in whole pixels.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }

    // As advance_of and draw_text, from the glyphs kept.
    FT_Pos advance_of(const std::u32string& text);
    void draw_text(const std::u32string& text, int x, int baseline, Colour colour, const Box& clip,
                   Image& image);

private:
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        FT_Pos advance = 0;
        std::vector<unsigned char> coverage;
    };
    const Glyph& glyph(char32_t c);

    FT_Face face_ = nullptr;
    int ascent_ = 0;
    int descent_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// A picture kept in a texture and copied over the bound draw framebuffer.
class Layer {
public:
    // Deletes the GL objects, as release_gl does.
    ~Layer();

    // Puts the picture into the texture, made or resized if need be; leaves
    // the texture binding and the pixel unpacking state as they were.
    void upload(const Image& image);
    // Copies the uploaded picture with its top-left corner at (left, top),
    // counted from the top left of the bound draw framebuffer of width x
    // height pixels; what falls beyond it is left out. Faces Quarn holds are
    // drawn first, and the read framebuffer is Quarn's afterwards.
    void copy(int left, int top, int width, int height);

    // The context's GL is gone: forgets the names, making no GL call.
    void forget_gl();
    // Deletes the GL objects; the context they were made on must be current.
    void release_gl();

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace Overlay
