/*
 * Checks FBO2D framebuffers against a live GL context: construction from a size and sample count,
 * colour and depth attachments, completeness, the single-sample companion held in resolve_target,
 * resolving into it, blits between the bound read and write targets, and the binding records and
 * write stack kept by the binding module. The helpers at the top query GL directly (integers,
 * renderbuffer parameters, pixels), so each test compares what the code asked for with what the
 * driver holds. WarnRecorder collects the failure messages reported while it lives, and the misuse
 * table pairs each action with the exact messages it must produce. GL state is shared between
 * tests, so most cases rebind the default framebuffer before they return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/fbo/binding.h"
#include "render/fbo/fbo.h"
#include "render/projection.h"
#include "tests/render/gl_environment.h"
#include "tests/render/gl_misuse.h"
#include "tests/render/gl_spy.h"
#include "tests/support/warn_recorder.h"

using gl_test::Rgba;
using Quarn::FBO::AttachmentRenderbufferBase;
using Quarn::FBO::bind_read;
using Quarn::FBO::bind_write;
using Quarn::FBO::CopyFilter;
using Quarn::FBO::FBO2D;

namespace {

// Errors left by earlier misuses, so that a case sees only its own.
void drop_gl_errors() {
    // glGetError hands back one pending flag per call, so the loop keeps calling until the queue
    // reports GL_NO_ERROR.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Starts at -1 so that a query GL refuses, which leaves the output untouched, shows up as -1
// instead of an uninitialised value.
GLint get_int(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Returns -1 when the attachment is not a renderbuffer attachment, null included, because
// dynamic_cast then yields null.
GLint renderbuffer_param(const Quarn::FBO::AttachmentBase* attachment, GLenum name) {
    const auto* rb = dynamic_cast<const AttachmentRenderbufferBase*>(attachment);
    if (rb == nullptr)
        return -1;
    GLint value = -1;
    // The query needs the renderbuffer bound; afterwards the binding is reset to 0 whatever it was
    // before.
    glBindRenderbuffer(GL_RENDERBUFFER, rb->renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return value;
}

// Clears the whole draw target to one colour and a rectangle of it to another.
void paint(const float base[4], const Vec4i& rect, const float mark[4]) {
    // The first clear must cover the whole target, depth included, so the scissor is switched off
    // before it; the rectangle is (x, y, width, height) as glScissor takes it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(base[0], base[1], base[2], base[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect[0], rect[1], rect[2], rect[3]);
    glClearColor(mark[0], mark[1], mark[2], mark[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // Scissor off and opaque black as clear colour are restored, so later clears in the same test
    // are not confined or tinted.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
}

void expect_pixel(int x, int y, const Rgba& expected) {
    // Reads from whatever framebuffer and read buffer are currently bound, and hands gl_test::near
    // a tolerance of 2.
    const Rgba found = gl_test::read_pixel(x, y);
    EXPECT_TRUE(gl_test::near(found, expected, 2))
        << "pixel (" << x << ", " << y << ") is " << gl_test::describe(found) << ", expected "
        << gl_test::describe(expected);
}

// RGBA components in [0, 1], in the form glClearColor takes them.
const float blue[4] = {0, 0, 1, 1};
const float green[4] = {0, 1, 0, 1};
const float red[4] = {1, 0, 0, 1};

}  // namespace

// Mirrors the demo's render target: 1024x768 with 32 samples, colour at index 1 and a 32-bit depth
// buffer.
TEST(Framebuffers, DemoTargetIsCompleteWithItsCompanion) {
    gl_spy::RenderbufferStorage storage;
    WarnRecorder rec;
    FBO2D fbo(Vec2i(1024, 768), 32);
    EXPECT_TRUE(fbo.attach_color(8, 1));
    EXPECT_TRUE(fbo.attach_depth(32));
    EXPECT_TRUE(fbo.check_complete());
    EXPECT_TRUE(rec.failures().empty());

    EXPECT_EQ(fbo.samples, 32);
    // A 2D framebuffer keeps -1 as its third extent.
    EXPECT_EQ(fbo.size, Vec3i(1024, 768, -1));
    ASSERT_NE(fbo.resolve_target, nullptr);
    // The companion is single-sampled and has no companion of its own.
    EXPECT_EQ(fbo.resolve_target->samples, 1);
    EXPECT_EQ(fbo.resolve_target->resolve_target, nullptr);

    // The request is capped by the driver's limit, never raised.
    const GLint max_samples = get_int(GL_MAX_SAMPLES);
    // Example: a driver whose GL_MAX_SAMPLES is 8 gives 8, so the multisampled storage must hold
    // exactly 8; with a larger limit, GE and LE leave room for GL to round a count up to one it
    // supports.
    const int expected_samples = std::min(32, static_cast<int>(max_samples));
    // Key 1 is colour index 1; key -1 is where the depth attachment is stored, as the format
    // checks below confirm.
    for (int key : {1, -1}) {
        const auto* multi = fbo.attachments.at(key).get();
        const auto* single = fbo.resolve_target->attachments.at(key).get();
        EXPECT_GE(renderbuffer_param(multi, GL_RENDERBUFFER_SAMPLES), expected_samples) << key;
        EXPECT_LE(renderbuffer_param(multi, GL_RENDERBUFFER_SAMPLES), max_samples) << key;
        EXPECT_EQ(renderbuffer_param(single, GL_RENDERBUFFER_SAMPLES), 0) << key;
        EXPECT_EQ(renderbuffer_param(multi, GL_RENDERBUFFER_WIDTH), 1024) << key;
        EXPECT_EQ(renderbuffer_param(single, GL_RENDERBUFFER_HEIGHT), 768) << key;
    }
    EXPECT_EQ(renderbuffer_param(fbo.attachments.at(1).get(), GL_RENDERBUFFER_INTERNAL_FORMAT),
              GL_RGBA8);
    EXPECT_EQ(renderbuffer_param(fbo.attachments.at(-1).get(), GL_RENDERBUFFER_INTERNAL_FORMAT),
              GL_DEPTH_COMPONENT32);
    // Single-sample storage goes through the core entry point only.
    EXPECT_EQ(storage.core_calls(), 2);
    // The multisampled storage never goes through the extension entry point either.
    EXPECT_EQ(storage.ext_calls(), 0);
    // color_attachment answers with the companion's attachment, as the next line checks, and null
    // for an index never attached.
    EXPECT_EQ(fbo.color_attachment(1)->draw_buffer, static_cast<GLenum>(GL_COLOR_ATTACHMENT1));
    EXPECT_EQ(fbo.color_attachment(1), fbo.resolve_target->attachments.at(1).get());
    EXPECT_EQ(fbo.color_attachment(0), nullptr);
}

TEST(Framebuffers, FourSamplesAndTheirCompanion) {
    FBO2D fbo(Vec2i(640, 480), 4);
    // A framebuffer with nothing attached is incomplete.
    EXPECT_FALSE(fbo.check_complete()) << "no attachment yet";
    EXPECT_TRUE(fbo.attach_color(8, 0));
    const auto* multi = fbo.attachments.at(0).get();
    const auto* single = fbo.resolve_target->attachments.at(0).get();
    EXPECT_EQ(renderbuffer_param(multi, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(renderbuffer_param(single, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8);
    // With 4 requested, the test expects the count to come back exactly, while the companion stays
    // at 0.
    EXPECT_EQ(renderbuffer_param(multi, GL_RENDERBUFFER_SAMPLES), 4);
    EXPECT_EQ(renderbuffer_param(single, GL_RENDERBUFFER_SAMPLES), 0);
    // Only attached indices appear in the draw buffer list.
    EXPECT_EQ(fbo.color_draw_buffers(), std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
}

TEST(Framebuffers, OnlyOneSampleTakesSingleSampleStorage) {
    // A count of 0 still goes to the multisample entry point, which GL takes as no multisampling;
    // a negative one is reported by the constructor and then refused by GL, leaving no storage.
    const struct {
        int samples;
        bool complete;
        int core_calls;
    } cases[] = {{1, true, 1}, {0, true, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        FBO2D fbo(Vec2i(64, 64), c.samples);
        gl_spy::RenderbufferStorage storage;
        EXPECT_EQ(fbo.attach_color(8, 0), c.complete);
        EXPECT_EQ(storage.core_calls(), c.core_calls);
        EXPECT_EQ(storage.ext_calls(), 0);
        // No sample count in the table gets a companion, not even 0.
        EXPECT_EQ(fbo.resolve_target, nullptr);
        // The -1 case leaves a GL error behind; draining it keeps it from showing up in the next
        // case.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

TEST(Framebuffers, DrawResolveAndPresentLikeTheDemo) {
    FBO2D fbo(Vec2i(1024, 768), 32);
    fbo.attach_color(8, 1);
    fbo.attach_depth(32);
    const Quarn::Matrices::ProjectionBase window(Vec4i(0, 0, 1024, 768), 0.1f, 100, false);
    // Makes the write size 1024x768, the same as the framebuffer, which copy_bound compares
    // against the read size.
    window.apply_viewport();

    WarnRecorder rec;
    bind_write(&fbo, 1);
    // The green rectangle covers x 100..399 and y 200..299 of attachment 1.
    paint(blue, Vec4i(100, 200, 300, 100), green);

    bind_write(nullptr);
    // resolve leaves both GL bindings and both binding records at the default framebuffer, as the
    // checks below show.
    fbo.resolve(1);
    EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(get_int(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Quarn::FBO::current_write_binding().fbo, nullptr);
    EXPECT_EQ(Quarn::FBO::current_read_binding().fbo, nullptr);

    // The companion holds the resolved image.
    bind_read(fbo.resolve_target.get(), 1);
    // (150, 250) lies inside the rectangle, (50, 50) outside it.
    expect_pixel(150, 250, Rgba{0, 255, 0, 255});
    expect_pixel(50, 50, Rgba{0, 0, 255, 255});

    bind_read(&fbo, 1);
    // The read side is the multisampled framebuffer and the write side is the window, so this call
    // blits and resolves in one step.
    Quarn::FBO::copy_bound(GL_COLOR_BUFFER_BIT, CopyFilter::nearest);
    bind_read(nullptr);
    EXPECT_TRUE(rec.failures().empty());

    // Window pixels on both sides of the green rectangle's edges.
    expect_pixel(101, 201, Rgba{0, 255, 0, 255});
    expect_pixel(398, 298, Rgba{0, 255, 0, 255});
    expect_pixel(98, 250, Rgba{0, 0, 255, 255});
    expect_pixel(250, 302, Rgba{0, 0, 255, 255});
    expect_pixel(1020, 760, Rgba{0, 0, 255, 255});
}

// Rectangles are (x, y, width, height); the destination starts at x 100 with width -100, so it
// runs backwards and mirrors the image left to right.
TEST(Framebuffers, MirroredCopy) {
    FBO2D source(Vec2i(100, 50), 1);
    FBO2D target(Vec2i(100, 50), 1);
    source.attach_color(8, 0);
    target.attach_color(8, 0);
    bind_write(&source, 0);
    // Columns 50..99 are green and columns 0..49 red.
    paint(red, Vec4i(50, 0, 50, 50), green);  // left red, right green

    WarnRecorder rec;
    bind_read(&source, 0);
    bind_write(&target, 0);
    Quarn::FBO::copy_framebuffer(Vec4i(0, 0, 100, 50), Vec4i(100, 0, -100, 50), GL_COLOR_BUFFER_BIT,
                                 CopyFilter::nearest);
    EXPECT_TRUE(rec.failures().empty());
    bind_read(&target, 0);
    // After the mirror, x 10 shows what source column 89 held (green), and x 90 what column 9 held
    // (red).
    expect_pixel(10, 25, Rgba{0, 255, 0, 255});
    expect_pixel(90, 25, Rgba{255, 0, 0, 255});
    bind_read(nullptr);
    bind_write(nullptr);
}

TEST(Framebuffers, WriteStackRestoresGLState) {
    FBO2D a(Vec2i(32, 32), 1);
    FBO2D b(Vec2i(32, 32), 1);
    a.attach_color(8, 0);
    a.attach_color(8, 2);
    b.attach_color(8, 0);
    const int indices[] = {2, 0};
    // The draw buffers follow the order of the index array, so DRAW_BUFFER0 gets attachment 2 and
    // DRAW_BUFFER1 gets attachment 0.
    bind_write(&a, indices, 2);
    ASSERT_EQ(get_int(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT2);

    // Saves the current write binding, framebuffer and draw buffer list both, on a stack whose
    // depth is then 1.
    Quarn::FBO::push_write();
    EXPECT_EQ(Quarn::FBO::write_stack_depth(), 1);
    bind_write(&b);
    EXPECT_EQ(static_cast<GLuint>(get_int(GL_DRAW_FRAMEBUFFER_BINDING)), b.name);
    // The single-argument bind of b sets no draw buffer, since b has no attachment at the default
    // index.
    EXPECT_EQ(get_int(GL_DRAW_BUFFER0), GL_NONE);
    // Popping restores the framebuffer and the full two-entry draw buffer list, in GL and in the
    // binding record alike.
    Quarn::FBO::pop_write();

    EXPECT_EQ(Quarn::FBO::write_stack_depth(), 0);
    EXPECT_EQ(static_cast<GLuint>(get_int(GL_DRAW_FRAMEBUFFER_BINDING)), a.name);
    EXPECT_EQ(get_int(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT2);
    EXPECT_EQ(get_int(GL_DRAW_BUFFER1), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(Quarn::FBO::current_write_binding().fbo, &a);
    EXPECT_EQ(Quarn::FBO::current_write_binding().buffers,
              (std::vector<GLenum>{GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT0}));

    // A saved default binding comes back as the back buffer.
    bind_write(nullptr);
    Quarn::FBO::push_write();
    a.bind_write_all();
    Quarn::FBO::pop_write();
    EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(get_int(GL_DRAW_BUFFER0), GL_BACK);

    WarnRecorder rec;
    // This pop finds the stack empty: it reports underflow and leaves the default framebuffer
    // bound.
    Quarn::FBO::pop_write();
    EXPECT_EQ(rec.failures(), (std::vector<std::string>{"Cannot pop FBO write stack; underflow!"}));
    EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), 0);
}

TEST(Framebuffers, BindingRecordsForgetADeletedFramebuffer) {
    auto fbo = std::make_unique<FBO2D>(Vec2i(64, 64), 4);
    fbo->attach_color(8, 0);
    bind_read(fbo.get(), 0);
    bind_write(fbo.get(), 0);
    Quarn::FBO::push_write();
    // Destroying the framebuffer clears both current binding records, and the pushed write record
    // with them, since the pop below rebinds 0 without any report.
    fbo.reset();
    EXPECT_EQ(Quarn::FBO::current_read_binding().fbo, nullptr);
    EXPECT_EQ(Quarn::FBO::current_write_binding().fbo, nullptr);

    Quarn::Matrices::ProjectionBase(Vec4i(0, 0, 64, 64), 0.1f, 1, false).apply_viewport();
    WarnRecorder rec;
    // With both sides at the default framebuffer and a 64x64 viewport, the sizes agree and nothing
    // is reported.
    Quarn::FBO::copy_bound(GL_COLOR_BUFFER_BIT, CopyFilter::nearest);
    Quarn::FBO::pop_write();
    EXPECT_TRUE(rec.failures().empty());
    EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    bind_read(nullptr);
    bind_write(nullptr);
}

TEST(Framebuffers, MisuseIsReported) {
    // Each entry is a name, the action to run and the messages it must report, in order.
    const gl_test::Misuse cases[] = {
        {"zero width",
         [] { FBO2D f(Vec2i(0, 480), 1); },
         {"Each framebuffer dimension must be greater than zero (got 0x480)."}},
        {"zero samples",
         [] { FBO2D f(Vec2i(640, 480), 0); },
         {"Samples must be at least 1 (got 0)!"}},
        {"second colour at one index",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             const auto* first = f.attachments.at(0).get();
             // A second colour at an occupied index is reported, yet attach_color still returns
             // true and the first attachment is kept.
             EXPECT_TRUE(f.attach_color(16, 0));
             EXPECT_EQ(f.attachments.at(0).get(), first);
         },
         {"A color attachment has already been attached to index 0!"}},
        {"second depth",
         [] {
             FBO2D f(Vec2i(64, 64), 2);
             f.attach_color(8, 0);
             f.attach_depth(32);
             f.attach_depth(32);
         },
         {"A depth attachment has already been attached!"}},
        {"negative colour index",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, -1);
             // A negative index is refused before anything is stored.
             EXPECT_TRUE(f.attachments.empty());
         },
         {"Color attachment target index must be nonnegative!"}},
        {"unknown colour precision",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             // Precision 12 is unknown, so attach_color returns false.
             EXPECT_FALSE(f.attach_color(12, 0));
         },
         {"Unrecognized color precision 12 requested!"}},
        {"unknown depth precision",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_depth(20);
         },
         {"Unrecognized depth precision 20 requested!"}},
        {"missing draw index",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             const int indices[] = {0, 2};
             bind_write(&f, indices, 2);
             // An index with no attachment is left out of the list rather than stopping the bind.
             EXPECT_EQ(Quarn::FBO::current_write_binding().buffers,
                       std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
             bind_write(nullptr);
         },
         {"Color index 2 does not exist in FBO!"}},
        {"indices for no framebuffer",
         [] {
             const int indices[] = {0};
             bind_write(nullptr, indices, 1);
             EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), 0);
         },
         {"Use the single-argument overload to choose the default framebuffer."}},
        {"no indices: the framebuffer with no draw buffers",
         [] {
             drop_gl_errors();
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             // A null array with a count of zero still binds the framebuffer, with no draw buffers
             // and no GL error, but it is reported.
             bind_write(&f, nullptr, 0);
             EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(f.name));
             EXPECT_EQ(get_int(GL_DRAW_BUFFER0), GL_NONE);
             EXPECT_EQ(Quarn::FBO::current_write_binding().fbo, &f);
             EXPECT_TRUE(Quarn::FBO::current_write_binding().buffers.empty());
             EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
             bind_write(nullptr);
         },
         {"Must have at least one color target for this overload."}},
        {"negative count: no draw buffer and no GL error",
         [] {
             drop_gl_errors();
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             const int indices[] = {0};
             bind_write(&f, indices, -1);
             EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(f.name));
             // A negative count binds with a single GL_NONE draw buffer and raises no GL error.
             EXPECT_EQ(Quarn::FBO::current_write_binding().buffers, std::vector<GLenum>{GL_NONE});
             EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
             bind_write(nullptr);
         },
         {"Must have at least one color target for this overload."}},
        {"read index for no framebuffer",
         [] { bind_read(nullptr, 0); },
         {"Use the single-argument overload to choose the default framebuffer."}},
        {"negative read index: the framebuffer, reading no colour",
         [] {
             drop_gl_errors();
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             // A negative read index binds the framebuffer for reading with GL_NONE as read
             // buffer, yielding the three reports listed below.
             bind_read(&f, -1);
             EXPECT_EQ(get_int(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(f.name));
             EXPECT_EQ(get_int(GL_READ_BUFFER), GL_NONE);
             EXPECT_EQ(Quarn::FBO::current_read_binding().buffers, std::vector<GLenum>{GL_NONE});
             EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
             bind_read(nullptr);
         },
         {"Color index must be nonnegative!  Use the single-argument overload if no colorbuffers "
          "are needed.",
          "Color attachment target index must be nonnegative!",
          "No color attachment exists for index -1!"}},
        {"read index without attachment",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             bind_read(&f, 3);
             // An absent index likewise leaves GL_NONE in the read record.
             EXPECT_EQ(Quarn::FBO::current_read_binding().buffers, std::vector<GLenum>{GL_NONE});
             bind_read(nullptr);
         },
         {"No color attachment exists for index 3!"}},
        {"copy filter",
         [] {
             // 3 is used as a value outside the CopyFilter enumerators.
             Quarn::FBO::copy_framebuffer(Vec4i(0, 0, 8, 8), Vec4i(0, 0, 8, 8), GL_COLOR_BUFFER_BIT,
                                          static_cast<CopyFilter>(3));
         },
         {"Invalid framebuffer copy filter!"}},
        {"copy of unequal sizes",
         [] {
             FBO2D f(Vec2i(800, 600), 1);
             f.attach_color(8, 0);
             // The viewport gives the write size 1024x768 against the framebuffer's 800x600.
             Quarn::Matrices::ProjectionBase(Vec4i(0, 0, 1024, 768), 0.1f, 1, false)
                 .apply_viewport();
             bind_read(&f, 0);
             bind_write(nullptr);
             Quarn::FBO::copy_bound(GL_COLOR_BUFFER_BIT, CopyFilter::nearest);
             bind_read(nullptr);
         },
         {"Absolute value of dimensions do not match (got read (800,600) write (1024,768))!"}},
        {"resolve without companion",
         [] {
             FBO2D f(Vec2i(64, 64), 1);
             f.attach_color(8, 0);
             // A single-sample framebuffer has no companion to resolve into.
             f.resolve(0);
         },
         {"Cannot resolve a framebuffer that is not multisampled!"}},
    };
    gl_test::expect_reports(cases);
}
