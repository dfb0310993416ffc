// The help overlay drawn on a real OpenGL 4 core context, read back pixel by pixel.

#include <gtest/gtest.h>

#include "app/help_overlay.h"

#include <GL/glew.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "render/fbo/binding.h"
#include "render/fbo/fbo.h"
#include "render/immediate.h"
#include "render/quarn.h"
#include "render/shading/program.h"
#include "tests/render/gl_canvas.h"
#include "tests/render/gl_environment.h"
#include "tests/support/replace_gl_context.h"
#include "windowing/native_window.h"

namespace {

using gl_canvas::Canvas;
using gl_test::Rgba;

// The size of the test window, which the canvas stands in for.
constexpr int window_width = 1024;
constexpr int window_height = 768;

// What the overlay draws over: near none of its own colours.
constexpr Rgba sky{0, 102, 204, 255};
constexpr Rgba border_grey{68, 68, 68, 255};
constexpr Rgba panel_dark{20, 20, 20, 255};
constexpr Rgba key_white{255, 255, 255, 255};
constexpr Rgba effect_grey{187, 187, 187, 255};

bool same(const Rgba& a, const Rgba& b) {
    return gl_test::near(a, b, 0);
}

// Every pixel of a window-sized canvas, bottom row first.
struct Picture {
    std::vector<Rgba> pixels;

    const Rgba& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * window_width + static_cast<std::size_t>(x)];
    }
};

void clear_to_sky() {
    glClearColor(0.0f, 0.4f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

Picture read_back(Canvas& canvas) {
    canvas.read();
    Picture picture;
    picture.pixels.reserve(static_cast<std::size_t>(window_width) * window_height);
    for (int y = 0; y < window_height; ++y) {
        for (int x = 0; x < window_width; ++x)
            picture.pixels.push_back(canvas.at(x, y));
    }
    return picture;
}

// The overlay drawn over the sky on a fresh window-sized canvas, told the
// window is width x height.
Picture drawn(HelpOverlay& overlay, int width, int height, float scale) {
    Canvas canvas(window_width, window_height);
    clear_to_sky();
    overlay.draw(width, height, scale);
    return read_back(canvas);
}

// How many pixels differ between two pictures, and where the first one is.
std::string differences(const Picture& found, const Picture& expected) {
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < window_height; ++y) {
        for (int x = 0; x < window_width; ++x) {
            if (same(found.at(x, y), expected.at(x, y)))
                continue;
            if (count++ == 0) {
                first << ", the first at (" << x << ", " << y
                      << "): " << gl_test::describe(found.at(x, y)) << " for "
                      << gl_test::describe(expected.at(x, y));
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ" + first.str();
}

// The rectangle [left, right) x [bottom, top) holding every pixel that is not
// sky; empty when there is none.
struct Panel {
    int left = 0, bottom = 0, right = 0, top = 0;
    int width() const { return right - left; }
    int height() const { return top - bottom; }
};

Panel bounds_of_drawing(const Picture& picture) {
    Panel p{window_width, window_height, 0, 0};
    for (int y = 0; y < window_height; ++y) {
        for (int x = 0; x < window_width; ++x) {
            if (same(picture.at(x, y), sky))
                continue;
            p.left = std::min(p.left, x);
            p.bottom = std::min(p.bottom, y);
            p.right = std::max(p.right, x + 1);
            p.top = std::max(p.top, y + 1);
        }
    }
    return p.right > p.left ? p : Panel{};
}

// What the text inside a panel's border shows.
struct Text {
    // Bands of rows with text in them.
    int lines = 0;
    // The text's coverage, summed: how much lighter than the panel it is.
    long long ink = 0;
    // The brightest channel left and right of the widest gap between columns
    // of text: in the key column and in the effect column.
    int brightest_keys = 0;
    int brightest_effects = 0;
};

Text read_text(const Picture& picture, const Panel& panel) {
    Text text;
    std::vector<int> brightest(static_cast<std::size_t>(window_width), -1);
    bool in_line = false;
    for (int y = panel.top - 2; y > panel.bottom; --y) {
        bool inked = false;
        for (int x = panel.left + 1; x < panel.right - 1; ++x) {
            const Rgba& c = picture.at(x, y);
            if (same(c, panel_dark))
                continue;
            inked = true;
            text.ink += c.g - panel_dark.g;
            brightest[x] = std::max({brightest[x], c.r, c.g, c.b});
        }
        text.lines += inked && !in_line;
        in_line = inked;
    }
    const auto inked = [](int b) { return b >= 0; };
    const auto first = std::find_if(brightest.begin(), brightest.end(), inked);
    const auto last = std::find_if(brightest.rbegin(), brightest.rend(), inked).base();
    auto gap = first, gap_end = first;
    for (auto at = first; at < last;) {
        const auto blank = std::find_if_not(at, last, inked);
        const auto blank_end = std::find_if(blank, last, inked);
        if (blank_end - blank > gap_end - gap) {
            gap = blank;
            gap_end = blank_end;
        }
        at = blank_end;
    }
    text.brightest_keys = *std::max_element(first, gap == gap_end ? last : gap);
    text.brightest_effects = gap == gap_end ? -1 : *std::max_element(gap_end, last);
    return text;
}

// Pixels of the ring `inset` pixels in from the panel's edge that are not `colour`.
int ring_not(const Picture& picture, const Panel& panel, int inset, const Rgba& colour) {
    int count = 0;
    for (int y = panel.bottom + inset; y < panel.top - inset; ++y) {
        for (int x = panel.left + inset; x < panel.right - inset; ++x) {
            const bool on_ring = x == panel.left + inset || x == panel.right - 1 - inset ||
                                 y == panel.bottom + inset || y == panel.top - 1 - inset;
            count += on_ring && !same(picture.at(x, y), colour);
        }
    }
    return count;
}

int sky_within(const Picture& picture, const Panel& panel) {
    int count = 0;
    for (int y = panel.bottom; y < panel.top; ++y) {
        for (int x = panel.left; x < panel.right; ++x)
            count += same(picture.at(x, y), sky);
    }
    return count;
}

// What a pristine context draws at 100 %, to compare against.
Picture reference_panel() {
    HelpOverlay overlay;
    return drawn(overlay, window_width, window_height, 1.0f);
}

class HelpOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

// The panel is one opaque rectangle framed by a one-pixel border, at any
// scale: a panel stretched from a smaller rasterisation would have a thicker
// border, and text, margins and padding grow with the scale.
TEST_F(HelpOverlayTest, ListsEveryControlInAFramedPanelInTheTopLeftCornerAtEachScale) {
    HelpOverlay overlay;
    const float scales[] = {1.0f, 1.25f, 1.5f, 2.0f};
    Panel at_1;
    Text text_at_1;
    for (float scale : scales) {
        SCOPED_TRACE("at scale " + std::to_string(scale));
        const Picture picture = drawn(overlay, window_width, window_height, scale);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const Panel panel = bounds_of_drawing(picture);
        ASSERT_GT(panel.width(), 0) << "nothing drawn";

        // The same margin to the window's left and top edges; the window's
        // origin is its lower left.
        EXPECT_GT(panel.left, 0);
        EXPECT_EQ(window_height - panel.top, panel.left)
            << "panel [" << panel.left << ", " << panel.right << ") x [" << panel.bottom << ", "
            << panel.top << ")";
        EXPECT_EQ(ring_not(picture, panel, 0, border_grey), 0) << "on the border";
        EXPECT_EQ(ring_not(picture, panel, 1, panel_dark), 0) << "just inside the border";
        EXPECT_EQ(sky_within(picture, panel), 0) << "sky through the panel";

        // Keys in white, their effects in a darker grey to the right of them.
        const Text text = read_text(picture, panel);
        EXPECT_EQ(text.lines, 13);
        EXPECT_EQ(text.brightest_keys, key_white.g);
        EXPECT_EQ(text.brightest_effects, effect_grey.g);

        if (scale == 1.0f) {
            at_1 = panel;
            text_at_1 = text;
            continue;
        }
        // Hinting rounds each glyph's advance to whole pixels at each size,
        // which moves the widths by up to a few percent; the heights are
        // whole lines. The ink is an area, scale squared, but for stems
        // snapped to whole pixels: 17.5 px (scale 1.25) inks a fifth more.
        EXPECT_NEAR(static_cast<double>(panel.width()) / at_1.width(), scale, 0.08 * scale);
        EXPECT_NEAR(static_cast<double>(panel.height()) / at_1.height(), scale, 0.04 * scale);
        EXPECT_NEAR(static_cast<double>(panel.left) / at_1.left, scale, 0.04 * scale);
        EXPECT_NEAR(static_cast<double>(text.ink) / static_cast<double>(text_at_1.ink),
                    scale * scale, 0.25 * scale * scale);
    }
}

// A window too small for the panel shows its top-left part, where it would
// be in a large window, and nothing outside the window's size.
TEST_F(HelpOverlayTest, AWindowSmallerThanThePanelShowsItsTopLeftPartAndNothingBeyond) {
    const Picture full = reference_panel();
    const Panel panel = bounds_of_drawing(full);
    ASSERT_GT(panel.width(), 0);
    const struct {
        int width, height;
    } sizes[] = {
        {panel.right - 40, panel.left + panel.height()},  // too narrow
        {panel.right + 10, panel.height() / 2},           // too short
        {200, 150},
        {window_width - panel.left, 1},    // the top margin alone
        {panel.left + 1, panel.left + 1},  // one pixel of border
        {panel.left, window_height},       // within the margin
        {0, 0},
        {-5, 300},
        {300, -5},
    };
    HelpOverlay overlay;
    for (const auto& size : sizes) {
        SCOPED_TRACE("window " + std::to_string(size.width) + " x " + std::to_string(size.height));
        const Picture picture = drawn(overlay, size.width, size.height, 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The full panel moved down with the window's top edge, then cut
        // to the window.
        Picture expected{std::vector<Rgba>(full.pixels.size(), sky)};
        for (int y = 0; y < std::min(size.height, window_height); ++y) {
            for (int x = 0; x < std::min(size.width, window_width); ++x) {
                expected.pixels[static_cast<std::size_t>(y) * window_width + x] =
                    full.at(x, y + window_height - size.height);
            }
        }
        EXPECT_EQ(differences(picture, expected), "");
    }
}

// The scene's state, which the overlay must leave as it found it.
struct StateQuery {
    const char* name;
    GLenum query;
    int values;
};

const StateQuery scene_state[] = {
    {"current program", GL_CURRENT_PROGRAM, 1},
    {"blending", GL_BLEND, 1},
    {"depth test", GL_DEPTH_TEST, 1},
    {"depth writes", GL_DEPTH_WRITEMASK, 1},
    {"scissor test", GL_SCISSOR_TEST, 1},
    {"draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING, 1},
    {"draw buffer", GL_DRAW_BUFFER0, 1},
    {"read framebuffer", GL_READ_FRAMEBUFFER_BINDING, 1},
    {"read buffer", GL_READ_BUFFER, 1},
    {"viewport", GL_VIEWPORT, 4},
    {"active texture unit", GL_ACTIVE_TEXTURE, 1},
    {"2D texture", GL_TEXTURE_BINDING_2D, 1},
    {"pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER_BINDING, 1},
    {"unpack alignment", GL_UNPACK_ALIGNMENT, 1},
    {"unpack row length", GL_UNPACK_ROW_LENGTH, 1},
    {"unpack skipped rows", GL_UNPACK_SKIP_ROWS, 1},
    {"unpack skipped pixels", GL_UNPACK_SKIP_PIXELS, 1},
};

std::vector<std::vector<GLint>> query_scene_state() {
    std::vector<std::vector<GLint>> values;
    for (const StateQuery& q : scene_state) {
        std::vector<GLint> v(4, -1);
        glGetIntegerv(q.query, v.data());
        v.resize(static_cast<std::size_t>(q.values));
        values.push_back(v);
    }
    return values;
}

// The state a scene leaves behind, none of it the GL's default: a program in
// use, blending on, depth writes off, a framebuffer of the scene's bound for
// reading, a texture on unit 1, pixel unpacking from a buffer with rows of
// another length. The panel comes out the same, and everything is as it was.
TEST_F(HelpOverlayTest, DrawsTheSamePanelUnderTheScenesStateAndLeavesItAsItWas) {
    const Picture reference = reference_panel();

    Canvas canvas(window_width, window_height);
    Quarn::FBO::FBO2D scene(Vec2i(64, 64), 1);
    scene.attach_color(8, 0);
    Quarn::FBO::bind_read(&scene, 0);
    const auto program = gl_canvas::line_program();
    Quarn::Shading::use_program(program.get());
    Quarn::set_blending(Quarn::Blending::alpha);
    Quarn::set_depth_write(false);
    glViewport(5, 6, 70, 80);
    GLuint texture = 0, unpack = 0;
    glActiveTexture(GL_TEXTURE1);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGenBuffers(1, &unpack);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 3);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 2);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto before = query_scene_state();

    HelpOverlay overlay;
    // Made and filled, filled again at another scale, and only copied.
    const float scales[] = {2.0f, 1.0f, 1.0f};
    for (float scale : scales) {
        clear_to_sky();
        overlay.draw(window_width, window_height, scale);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const auto after = query_scene_state();
        for (std::size_t i = 0; i < std::size(scene_state); ++i)
            EXPECT_EQ(after[i], before[i]) << scene_state[i].name << " at scale " << scale;
        EXPECT_EQ(Quarn::FBO::current_read_binding().fbo, &scene);
    }
    const Picture picture = read_back(canvas);
    EXPECT_EQ(differences(picture, reference), "");

    glDeleteBuffers(1, &unpack);
    glDeleteTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    Quarn::set_depth_write(true);
    Quarn::set_blending(Quarn::Blending::off);
    Quarn::Shading::use_program(nullptr);
}

// The textures and framebuffers among the first names, where a test process's
// objects are.
struct Names {
    std::vector<GLuint> textures;
    std::vector<GLuint> framebuffers;
};

Names existing_names() {
    Names names;
    for (GLuint name = 1; name <= 1024; ++name) {
        if (glIsTexture(name))
            names.textures.push_back(name);
        if (glIsFramebuffer(name))
            names.framebuffers.push_back(name);
    }
    return names;
}

// Released, the overlay's objects are gone; forgotten with a replaced
// context, none of their names is used on the new one. Either way the next
// draw makes them again and shows the same panel.
TEST_F(HelpOverlayTest, ObjectsReleasedOrGoneWithTheContextAreMadeAgainAtTheNextDraw) {
    HelpOverlay overlay;
    const Names before = existing_names();
    const Picture first = drawn(overlay, window_width, window_height, 1.0f);
    const Names made = existing_names();
    EXPECT_GT(made.textures.size(), before.textures.size());
    EXPECT_GT(made.framebuffers.size(), before.framebuffers.size());

    overlay.release_gl();
    const Names released = existing_names();
    EXPECT_EQ(released.textures, before.textures);
    EXPECT_EQ(released.framebuffers, before.framebuffers);
    EXPECT_EQ(differences(drawn(overlay, window_width, window_height, 1.0f), first), "")
        << "after release_gl";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    Quarn::context_lost();
    overlay.forget_gl();
    replace_gl_context(gl_test::context(), gl_test::frame()->native_window->device_context);
    ASSERT_FALSE(HasFatalFailure());
    Quarn::context_restored();
    EXPECT_EQ(differences(drawn(overlay, window_width, window_height, 1.0f), first), "")
        << "on the new context";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// FreeType refuses the font: the demo goes on without its help, and says why
// once, however often the help is drawn.
TEST_F(HelpOverlayTest, AFontFreeTypeCannotOpenDrawsNothingAndSaysSoInOneLine) {
    static const unsigned char not_a_font[] = "0123456789abcdef0123456789abcdef";
    ::testing::internal::CaptureStderr();
    std::vector<Picture> pictures;
    {
        HelpOverlay overlay(not_a_font, sizeof not_a_font);
        pictures.push_back(drawn(overlay, window_width, window_height, 1.0f));
        pictures.push_back(drawn(overlay, window_width, window_height, 2.0f));
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Picture all_sky{std::vector<Rgba>(pictures[0].pixels.size(), sky)};
    for (const Picture& picture : pictures)
        EXPECT_EQ(differences(picture, all_sky), "");
    EXPECT_EQ(said.rfind("ik-demo: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.back(), '\n') << said;
}

}  // namespace
