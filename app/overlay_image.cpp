/*
 * Builds the panels' pictures on the CPU and puts them over the window. An Image holds RGBA rows,
 * bottom row first; fill and cover write into it. Text comes from FreeType in one of two ways:
 * advance_of and draw_text load each glyph on every call, while Glyphs rasterises each character
 * once per size and keeps its coverage at 256 levels. Font owns the FreeType library and face, and
 * Glyphs keeps only the face pointer, so set_size must come before any glyph is asked for. Layer
 * uploads an Image to a texture and blits it onto the bound draw framebuffer, then puts back the
 * GL state it changed.
 */
#include "app/overlay_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/fbo/binding.h"
#include "render/fbo/fbo.h"
#include "render/immediate.h"

namespace Overlay {

// NaN, zero and negatives give 1. The isfinite test also turns +infinity into 1, which clamp alone
// would make 8. For example, 12 becomes 8 and 0.25 becomes 0.5.
float layout_scale(float scale) {
    return std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, 0.5f, 8.0f) : 1.0f;
}

// Negative sizes become 0, which leaves the pixels empty. The product is taken in size_t, so 30000
// x 30000 x 4 = 3.6e9 bytes does not wrap as an int product would.
void Image::resize(int new_width, int new_height) {
    width = std::max(new_width, 0);
    height = std::max(new_height, 0);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

void Image::fill(const Box& box, Colour colour) {
    // The box is clamped to the picture, so a box lying outside it, or one with x1 <= x0, writes
    // nothing. Filled pixels become opaque whatever their alpha was.
    const int x0 = std::max(box.x0, 0), x1 = std::min(box.x1, width);
    const int y0 = std::max(box.y0, 0), y1 = std::min(box.y1, height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            unsigned char* p = at(x, y);
            p[0] = static_cast<unsigned char>(colour.r);
            p[1] = static_cast<unsigned char>(colour.g);
            p[2] = static_cast<unsigned char>(colour.b);
            p[3] = 255;
        }
    }
}

// A coverage of 255 gives the colour and 0 keeps the pixel; the +127 rounds to nearest. For
// example, pixel 0, colour 255 and coverage 128 give (32640 + 127) / 255 = 128. Alpha is left as
// it was.
void cover(unsigned char* pixel, Colour colour, int coverage) {
    const int rest = 255 - coverage;
    const int mixed[] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i)
        pixel[i] = static_cast<unsigned char>((pixel[i] * rest + mixed[i] * coverage + 127) / 255);
}

int to_pixels(float length) {
    return static_cast<int>(std::lround(length));
}

// Rounds up from 26.6 fixed point: 64 gives 1 and 65 gives 2.
int ceil_pixels(FT_Pos length) {
    return static_cast<int>((length + 63) / 64);
}

// Advances are summed in 1/64 pixel, so fractional advances add up with no rounding between
// glyphs. A character FreeType cannot load adds nothing, and the text ends at its first zero.
FT_Pos advance_of(FT_Face face, const char32_t* text) {
    FT_Pos advance = 0;
    for (const char32_t* c = text; *c != 0; ++c) {
        if (FT_Load_Char(face, *c, FT_LOAD_DEFAULT) == 0)
            advance += face->glyph->advance.x;
    }
    return advance;
}

namespace {

// Covers the image with a glyph's bitmap, `rows` of `columns` coverages of
// `grays` levels, its top-left pixel at (left, top), within `clip`.
void put_glyph(const unsigned char* coverage, int pitch, int rows, int columns, int grays, int left,
               int top, Colour colour, const Box& clip, Image& image) {
    // Clip must lie within the image, since Image::at checks no bounds.
    for (int row = 0; row < rows; ++row) {
        const int y = top + row;
        if (y < clip.y0 || y >= clip.y1)
            continue;
        const unsigned char* line = coverage + row * pitch;
        for (int column = 0; column < columns; ++column) {
            const int at_x = left + column;
            if (at_x < clip.x0 || at_x >= clip.x1 || line[column] == 0)
                continue;
            // Scales the bitmap's levels to 0 to 255. At 4 grays, level 3 gives 3 * 255 / 3 = 255;
            // at 256 grays, values pass through unchanged.
            cover(image.at(at_x, y), colour, line[column] * 255 / (grays - 1));
        }
    }
}

}  // namespace

void draw_text(FT_Face face, const char32_t* text, int x, int baseline, Colour colour,
               const Box& clip, Image& image) {
    // The pen is kept in 1/64 pixel, and only each glyph's left edge is rounded: a pen of 680
    // lands at (680 + 32) / 64 = 11.
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;
    for (const char32_t* c = text; *c != 0; ++c) {
        // A character FreeType cannot render is skipped, and the pen does not move for it.
        if (FT_Load_Char(face, *c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // Only anti-aliased grey bitmaps are drawn. Glyphs in any other mode draw nothing but
        // still move the pen.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1) {
            put_glyph(bitmap.buffer, bitmap.pitch, static_cast<int>(bitmap.rows),
                      static_cast<int>(bitmap.width), bitmap.num_grays,
                      static_cast<int>((pen + 32) / 64) + glyph->bitmap_left,
                      baseline - glyph->bitmap_top, colour, clip, image);
        }
        pen += glyph->advance.x;
    }
}

// The face is freed before the library that made it.
Font::~Font() {
    if (face_ != nullptr)
        FT_Done_Face(face_);
    if (freetype_ != nullptr)
        FT_Done_FreeType(freetype_);
}

// An open font returns at once. When FreeType fails to start, the library stays null, so a later
// call tries again; when only the face fails, the library is kept for the retry. FreeType reads
// the font from `font` without copying it, so that memory must outlive the face.
bool Font::open(const unsigned char* font, std::size_t size, const char* what) {
    if (face_ != nullptr)
        return true;
    FT_Error error = 0;
    const char* failed = nullptr;
    // The assignment keeps the error code for the message below.
    if (freetype_ == nullptr && (error = FT_Init_FreeType(&freetype_)) != 0) {
        freetype_ = nullptr;
        failed = "cannot start FreeType";
    } else if ((error = FT_New_Memory_Face(freetype_, font, static_cast<FT_Long>(size), 0,
                                           &face_)) != 0) {
        face_ = nullptr;
        failed = "cannot open its font";
    }
    if (failed == nullptr)
        return true;
    std::fprintf(stderr, "ik-demo: the %s %s (FreeType error %d) and shows nothing\n", what, failed,
                 error);
    return false;
}

// A char size in 26.6 at 72 DPI makes points equal pixels: 14 pixels gives 896. On failure the old
// face and the kept glyphs stay as they were.
bool Glyphs::set_size(FT_Face face, float pixels) {
    const FT_Error error =
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64.0f)), 72, 72);
    if (error != 0)
        return false;
    face_ = face;
    glyphs_.clear();
    // FreeType gives the descender as a negative value, so it is negated; both are rounded up.
    ascent_ = ceil_pixels(face->size->metrics.ascender);
    descent_ = ceil_pixels(-face->size->metrics.descender);
    return true;
}

// The returned reference lasts until set_size clears the map, because unordered_map insertions do
// not move its elements.
const Glyphs::Glyph& Glyphs::glyph(char32_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end())
        return found->second;
    // Inserts an empty Glyph first. A character that fails to load, or is not grey, is therefore
    // kept empty (with no advance if it failed) and is not tried again on every frame.
    Glyph& made = glyphs_[c];
    if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0)
        return made;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    made.advance = slot->advance.x;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays < 2)
        return made;
    made.left = slot->bitmap_left;
    made.top = slot->bitmap_top;
    made.width = static_cast<int>(bitmap.width);
    made.rows = static_cast<int>(bitmap.rows);
    // Rows are stored with no gap, so a row's stride is its width; draw_text passes that width as
    // the pitch.
    made.coverage.resize(static_cast<std::size_t>(made.width) * made.rows);
    // Kept at 256 levels, whatever the bitmap's own.
    for (int row = 0; row < made.rows; ++row) {
        for (int column = 0; column < made.width; ++column) {
            made.coverage[static_cast<std::size_t>(row) * made.width + column] =
                static_cast<unsigned char>(bitmap.buffer[row * bitmap.pitch + column] * 255 /
                                           (bitmap.num_grays - 1));
        }
    }
    return made;
}

FT_Pos Glyphs::advance_of(const std::u32string& text) {
    FT_Pos advance = 0;
    for (char32_t c : text)
        advance += glyph(c).advance;
    return advance;
}

void Glyphs::draw_text(const std::u32string& text, int x, int baseline, Colour colour,
                       const Box& clip, Image& image) {
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;
    for (char32_t c : text) {
        const Glyph& g = glyph(c);
        if (!g.coverage.empty()) {
            // With 256 levels, put_glyph's scaling v * 255 / 255 leaves the stored coverage
            // unchanged.
            put_glyph(g.coverage.data(), g.width, g.rows, g.width, 256,
                      static_cast<int>((pen + 32) / 64) + g.left, baseline - g.top, colour, clip,
                      image);
        }
        pen += g.advance;
    }
}

// Makes GL calls, so the layer's context must be current when it is destroyed.
Layer::~Layer() {
    release_gl();
}

void Layer::upload(const Image& image) {
    GLint bound_texture = 0, unpack_buffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer);
    // The rows follow each other with no gap; an RGBA8 row is a multiple of
    // 4 bytes long.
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
    // While a pixel unpack buffer is bound, GL reads the data pointer as an offset into that
    // buffer, so it is unbound to read from client memory.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // The texture is made on first upload. It has nearest filtering and level 0 as its only level,
    // since no mipmaps are ever given.
    if (texture_ == 0) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture_);
    }
    // A picture of the size the texture has replaces its pixels only.
    if (image.width == width_ && image.height == height_) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
        // A new size re-specifies the texture's storage. The framebuffer it is attached to keeps
        // the same texture name.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        width_ = image.width;
        height_ = image.height;
    }
    for (const Store& store : stores)
        glPixelStorei(store.name, store.saved);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_texture));
}

void Layer::copy(int left, int top, int width, int height) {
    if (texture_ == 0)
        return;
    // In the picture's pixels from its top left, what lies within the target.
    const int x0 = std::max(0, -left), x1 = std::min(width_, width - left);
    const int y0 = std::max(0, -top), y1 = std::min(height_, height - top);
    if (x1 <= x0 || y1 <= y0)
        return;
    // The copy is a GL call of the layer's own: faces held back go first.
    Quarn::draw_pending_faces();
    // The framebuffer is made once, with the texture attached and its read buffer set. Both are
    // framebuffer state, so later copies only bind it.
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_,
                               0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    }
    // Both the texture's rows and the target's count from the bottom.
    glBlitFramebuffer(x0, height_ - y1, x1, height_ - y0, left + x0, height - (top + y1), left + x1,
                      height - (top + y0), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Back to what Quarn records as bound for reading, so that its record stays true.
    const Quarn::FBO::FramebufferBinding& read = Quarn::FBO::current_read_binding();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read.fbo != nullptr ? read.fbo->name : 0);
}

// Zeroes the size as well, so the next upload goes through glTexImage2D and makes new storage.
void Layer::forget_gl() {
    texture_ = 0;
    framebuffer_ = 0;
    width_ = 0;
    height_ = 0;
}

// Deletes the objects, then forgets them, so a second call does nothing.
void Layer::release_gl() {
    if (framebuffer_ != 0)
        glDeleteFramebuffers(1, &framebuffer_);
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
    forget_gl();
}

}  // namespace Overlay
