// The demo window's handlers, fed through the real window procedure inside
// the test process, where the solver's state can be seen.

// gtest before anything of X11 (scene.h includes it first for the same reason).
#include <gtest/gtest.h>

#include "app/my_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "app/arm.h"
#include "app/demo.h"
#include "render/library_state.h"
#include "render/objects.h"
#include "render/quarn.h"
#include "render/shading/builtin.h"
#include "tests/e2e/scene.h"
#include "tests/render/gl_spy.h"
#include "tests/support/browser_record.h"
#include "tests/support/replace_gl_context.h"
#include "windowing/input/window_procedure.h"
#include "windowing/orv.h"

namespace {

Platform::LParam at(int x, int y) {
    return static_cast<Platform::LParam>(
        static_cast<std::uint16_t>(x) |
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

Platform::WParam wheel(int notches) {
    return static_cast<Platform::WParam>(static_cast<std::uint16_t>(notches * 120)) << 16;
}

// Which framebuffers each blit reads from and writes to.
class BlitSpy {
public:
    struct Call {
        GLint read;
        GLint draw;
        GLint from[4];
        GLint to[4];
        GLbitfield mask;
        GLenum filter;
    };
    BlitSpy() { calls().clear(); }
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }

private:
    using Entry = gl_spy::Swap<PFNGLBLITFRAMEBUFFERPROC, &__glewBlitFramebuffer>;
    static void GLAPIENTRY hook(GLint x0, GLint y0, GLint x1, GLint y1, GLint u0, GLint v0,
                                GLint u1, GLint v1, GLbitfield mask, GLenum filter) {
        Call call{0, 0, {x0, y0, x1, y1}, {u0, v0, u1, v1}, mask, filter};
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &call.read);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &call.draw);
        calls().push_back(call);
        Entry::original()(x0, y0, x1, y1, u0, v0, u1, v1, mask, filter);
    }
    Entry swap_{&hook};
};

// How many framebuffers are made while it lives.
class FramebufferSpy {
public:
    FramebufferSpy() { made() = 0; }
    static int& made() {
        static int n = 0;
        return n;
    }

private:
    using Entry = gl_spy::Swap<PFNGLGENFRAMEBUFFERSPROC, &__glewGenFramebuffers>;
    static void GLAPIENTRY hook(GLsizei n, GLuint* names) {
        made() += n;
        Entry::original()(n, names);
    }
    Entry swap_{&hook};
};

// The window's back buffer, RGBA, bottom row first.
std::vector<unsigned char> back_buffer(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A kind of GL object name: each kind is counted out on its own.
struct NameKind {
    const char* name;
    void (*make)(GLsizei count, GLuint* names);
    void (*release)(GLsizei count, const GLuint* names);
};

const NameKind name_kinds[] = {
    {"buffer", [](GLsizei n, GLuint* names) { glGenBuffers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteBuffers(n, names); }},
    {"vertex array", [](GLsizei n, GLuint* names) { glGenVertexArrays(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteVertexArrays(n, names); }},
    {"framebuffer", [](GLsizei n, GLuint* names) { glGenFramebuffers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteFramebuffers(n, names); }},
    {"renderbuffer", [](GLsizei n, GLuint* names) { glGenRenderbuffers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteRenderbuffers(n, names); }},
    // Programs share their names with shaders.
    {"program",
     [](GLsizei n, GLuint* names) {
         for (GLsizei i = 0; i < n; ++i)
             names[i] = glCreateShader(GL_VERTEX_SHADER);
     },
     [](GLsizei n, const GLuint* names) {
         for (GLsizei i = 0; i < n; ++i)
             glDeleteShader(names[i]);
     }},
};
constexpr std::size_t name_kind_count = std::size(name_kinds);

// Names by kind, in the order of name_kinds.
using Names = std::array<std::vector<GLuint>, name_kind_count>;

bool among(const std::vector<GLuint>& names, GLuint name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The names of the GL objects the rendering library and the window hold.
Names held_names(const MyFrame& frame) {
    Names held;
    std::vector<GLuint>& buffers = held[0];
    std::vector<GLuint>& vertex_arrays = held[1];
    std::vector<GLuint>& framebuffers = held[2];
    std::vector<GLuint>& renderbuffers = held[3];
    std::vector<GLuint>& programs = held[4];
    const Quarn::LibraryState& library = Quarn::library();
    buffers.push_back(library.stream_buffer);
    vertex_arrays.push_back(library.stream_vertex_array);
    for (const auto& entry : library.builtin_programs)
        programs.push_back(entry.second->gl_program);
    const Quarn::FBO::FBOBase* targets[] = {
        frame.fbo, frame.fbo != nullptr ? frame.fbo->resolve_target.get() : nullptr};
    for (const Quarn::FBO::FBOBase* target : targets) {
        if (target == nullptr)
            continue;
        framebuffers.push_back(target->name);
        for (const auto& entry : target->attachments) {
            const auto* attachment =
                dynamic_cast<const Quarn::FBO::AttachmentRenderbufferBase*>(entry.second.get());
            if (attachment != nullptr)
                renderbuffers.push_back(attachment->renderbuffer);
        }
    }
    if (frame.grid != nullptr && frame.grid->vbo)
        buffers.push_back(frame.grid->vbo->name);
    programs.push_back(program_lines->gl_program);
    programs.push_back(program_points->gl_program);
    // 0 names nothing.
    for (std::vector<GLuint>& names : held)
        names.erase(std::remove(names.begin(), names.end(), 0u), names.end());
    return held;
}

std::vector<float> joint_values() {
    std::vector<float> values;
    for (Sinew::JointBase* joint : arm->joints)
        joint->for_each_dof([&](const auto& dof) { values.push_back(dof.value_solved); });
    return values;
}

class MyFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new Demo(start_demo());
        frame = demo->frame;
    }

    static void TearDownTestSuite() {
        stop_demo(*demo);
        delete demo;
        demo = nullptr;
        frame = nullptr;
    }

    void SetUp() override {
        build_arm();
        running = true;
        camera_angles = Matrix<float, 2, 1>(20.0f, 20.0f);
        camera_distance = 4.0f;
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(1024, 768));
    }

    static void send(std::uint32_t message, Platform::WParam first, Platform::LParam second) {
        Orv::Input::window_procedure(frame->native_window->window, message, first, second);
    }

    // Presses the left button at client pixel (x, y), draws a frame (which
    // picks), and lets go; returns where the goal went.
    static Vec3f drag_once(int x, int y) {
        send(Platform::WM_MOUSEMOVE, 0, at(x, y));
        send(Platform::WM_LBUTTONDOWN, 0, at(x, y));
        frame->redraw(true);
        send(Platform::WM_LBUTTONUP, 0, at(x, y));
        return effector->goal;
    }

    // The goal goes to the scene point under the cursor: on the ground, and
    // with Shift on the upright plane through the goal facing the camera,
    // both worked out here along the camera's ray through the pixel.
    void expect_picks_under_the_cursor() {
        const e2e::Camera camera;
        double eye[3], ray[3];
        for (const Vec3f& target : {Vec3f(-1, 0, 1.5f), Vec3f(1.2f, 0, -0.8f), Vec3f(0, 0, 0)}) {
            SCOPED_TRACE("ground under (" + std::to_string(target[0]) + ", " +
                         std::to_string(target[2]) + ")");
            SetUp();
            const e2e::Pixel p = e2e::project(camera, target[0], target[1], target[2]);
            const int x = static_cast<int>(std::lround(p.x)),
                      y = static_cast<int>(std::lround(p.y));
            camera.ray(x, y, eye, ray);
            const double along = -eye[1] / ray[1];
            const Vec3f goal = drag_once(x, y);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(goal[i], eye[i] + ray[i] * along, 0.02) << "component " << i;
        }

        SCOPED_TRACE("upright, 200 pixels above the goal at (1, 0, 1)");
        SetUp();
        const e2e::Pixel p = e2e::project(camera, 1, 0, 1);
        const int x = static_cast<int>(std::lround(p.x));
        const int y = static_cast<int>(std::lround(p.y)) - 200;
        send(Platform::WM_KEYDOWN, Platform::VK_SHIFT, 1);
        const Vec3f goal = drag_once(x, y);
        send(Platform::WM_KEYUP, Platform::VK_SHIFT, 1);
        camera.ray(x, y, eye, ray);
        const double normal[2] = {eye[0], eye[2]};
        const double along = ((1 - eye[0]) * normal[0] + (1 - eye[2]) * normal[1]) /
                             (ray[0] * normal[0] + ray[2] * normal[1]);
        ASSERT_GT(eye[1] + ray[1] * along, 0.5) << "well above the ground";
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(goal[i], eye[i] + ray[i] * along, 0.02) << "component " << i;
    }

    // The picking plane covers the ground within 5 of the origin; beyond it
    // the pick finds the far plane, and the goal is clamped.
    void expect_drags_off_the_plane_stay_in_bounds() {
        struct Case {
            const char* name;
            int x;
            int y;
        };
        const Case cases[] = {
            {"sky", 512, 2},
            {"far left of the window", -3000, 300},
            {"below the window", 500, 30000},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SetUp();
            const Vec3f goal = drag_once(c.x, c.y);
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(goal[i]));
                EXPECT_GE(goal[i], -10.0f);
                EXPECT_LE(goal[i], 10.0f);
            }
            EXPECT_NE(goal, Vec3f(1, 0, 1)) << "the drag moved the goal";
        }
    }

    // The window's GL lost and given back as a new context sharing nothing
    // with the old one, whose objects go with it: the frame draws nothing
    // meanwhile, then the same pixels as before, without a GL error. The new
    // context first hands the test every name the library and the window
    // held on the old one, and more: a name kept from the old context then
    // names one of the test's empty objects, where it would draw on unseen,
    // and every name they hold afterwards must be one the test did not take.
    void expect_the_same_frame_after_the_gl_is_replaced() {
        converge();
        frame->draw();
        const int width = frame->size.width, height = frame->size.height;
        const std::vector<unsigned char> before = back_buffer(width, height);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The desktop frame makes the library's own program at its first pick.
        Quarn::Shading::get_builtin_nop_program(context);
        const Names old_names = held_names(*frame);

        send(Platform::WM_GLCONTEXTLOST, 0, 0);
        {
            BlitSpy spy;
            frame->redraw(true);
            EXPECT_TRUE(BlitSpy::calls().empty()) << "nothing is drawn while the GL is lost";
        }
        // Resized while lost: the target waits for the GL.
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(640, 480));
        EXPECT_EQ(frame->fbo, nullptr);
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(width, height));

        replace_gl_context(context, frame->native_window->device_context);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // At least every name held on the old context, so that one kept names the test's object.
        Names taken;
        for (std::size_t k = 0; k < name_kind_count; ++k) {
            GLuint count = 64;
            for (GLuint name : old_names[k])
                count = std::max(count, name);
            taken[k].resize(count);
            name_kinds[k].make(static_cast<GLsizei>(count), taken[k].data());
            for (GLuint name : old_names[k]) {
                EXPECT_TRUE(among(taken[k], name))
                    << "the old " << name_kinds[k].name << " " << name
                    << " is not among the names taken on the new context";
            }
        }

        send(Platform::WM_GLCONTEXTRESTORED, 0, 0);
        ASSERT_NE(frame->fbo, nullptr);
        EXPECT_EQ(frame->fbo->size[0], width);
        frame->draw();
        const std::vector<unsigned char> after = back_buffer(width, height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        int differing = 0;
        for (std::size_t i = 0; i < before.size(); i += 4)
            differing += !std::equal(&before[i], &before[i + 4], &after[i]);
        EXPECT_EQ(differing, 0) << "of " << width * height << " pixels";

        Quarn::Shading::get_builtin_nop_program(context);
        const Names new_names = held_names(*frame);
        for (std::size_t k = 0; k < name_kind_count; ++k) {
            for (GLuint name : new_names[k]) {
                EXPECT_FALSE(among(taken[k], name))
                    << name_kinds[k].name << " " << name << " was made on the old context";
            }
            name_kinds[k].release(static_cast<GLsizei>(taken[k].size()), taken[k].data());
        }
    }

    static void converge() {
        for (int i = 0; i < 100; ++i)
            update_arm();
        ASSERT_EQ(iterations_spent, 0) << "the start goal is reached";
    }

    static Demo* demo;
    static MyFrame* frame;
};

Demo* MyFrameTest::demo = nullptr;
MyFrame* MyFrameTest::frame = nullptr;

// The same window on this desktop context under the browser's capability
// record, so that every substitute the web build draws and picks with runs
// here too.
class BrowserRecordFrameTest : public MyFrameTest {
protected:
    static void SetUpTestSuite() {
        MyFrameTest::SetUpTestSuite();
        restart_with(browser_record());
    }

    // Restarts the rendering library with `record`, and the window's programs
    // and target with it.
    static void restart_with(const Quarn::Capabilities& record) {
        context->set_frame(nullptr);
        delete frame;
        Quarn::deinit();
        Quarn::init(record);
        frame = demo->frame = new MyFrame();
        context->set_frame(frame);
    }
};

// The window's back buffer as a capture, origin at the top left.
e2e::Image window_image(int width, int height) {
    const std::vector<unsigned char> rgba = back_buffer(width, height);
    e2e::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p =
                &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            image.pixels[static_cast<std::size_t>(y) * width + x] =
                (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    return image;
}

// The converged start frame, judged as the web suite judges the page: the
// grid (also where its lines pass behind the camera), bones 3 pixels wide,
// joint points and node markers, the tip on the start goal.
void expect_start_frame(MyFrame* frame) {
    frame->draw();
    const e2e::Image image = window_image(frame->size.width, frame->size.height);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const e2e::Camera camera;
    EXPECT_GT(e2e::count_hue(image, e2e::Hue::grey), 1000) << "grid";
    e2e::expect_grid_seen_by(image, camera);
    for (const e2e::Pixel at : {e2e::project(camera, 1.2, 0, 0), e2e::project(camera, 1.5, 0, -1),
                                e2e::project(camera, -3.5, 0, 1)}) {
        EXPECT_TRUE(e2e::hue_near(image, e2e::Hue::grey, at.x, at.y, 2))
            << e2e::describe_near(image, at.x, at.y, 2);
    }
    // A line 3 pixels wide covers about 3 pixels per pixel of its length, a
    // 1-pixel one at most 1; the discs at the joints hide some of either.
    double length = 0;
    for (const Sinew::Node* node : arm->nodes) {
        Vec3f a, b;
        node->bone_ends(Sinew::Values::shown, &a, &b);
        const e2e::Pixel pa = e2e::project(camera, a[0], a[1], a[2]);
        const e2e::Pixel pb = e2e::project(camera, b[0], b[1], b[2]);
        length += std::hypot(pb.x - pa.x, pb.y - pa.y);
    }
    const int cyan = e2e::count_hue(image, e2e::Hue::cyan);
    EXPECT_GT(cyan, 1.4 * length) << "bones " << length << " pixels long";
    EXPECT_LT(cyan, 4.0 * length) << "bones " << length << " pixels long";
    EXPECT_GT(e2e::solid_blob(image, e2e::Hue::red).count, 4 * e2e::kMinDiscPixels)
        << "joint points";
    EXPECT_GT(e2e::solid_blob(image, e2e::Hue::white).count, 4 * e2e::kMinDiscPixels)
        << "node markers";
    const e2e::Pixel goal = e2e::project(camera, 1, 0, 1);
    EXPECT_TRUE(e2e::tip_on_goal(image, goal.x, goal.y));
    if (::testing::Test::HasFailure())
        std::fprintf(stderr, "frame saved to %s\n", e2e::save_image(image, "start-frame").c_str());
}

TEST_F(MyFrameTest, StartCameraSitsWhereItsAnglesAndDistancePutIt) {
    Vec3f eye = frame->camera_position();
    // 4 (cos 20 cos 20, sin 20, sin 20 cos 20)
    EXPECT_NEAR(eye[0], 3.5320889f, 1e-5f);
    EXPECT_NEAR(eye[1], 1.3680806f, 1e-5f);
    EXPECT_NEAR(eye[2], 1.2855752f, 1e-5f);
}

TEST_F(MyFrameTest, KeysQuitStepOrDoNothing) {
    struct Case {
        const char* name;
        int key;
        bool converged_first;
        bool running_after;
        int iterations_after;
        bool arm_moves;
    };
    const Case cases[] = {
        {"Escape", Platform::VK_ESCAPE, true, false, 0, false},
        {"S, off the goal: one more update", 'S', false, true, 10, true},
        {"S, on the goal: nothing", 'S', true, true, 0, false},
        {"another key", 'D', false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.converged_first)
            converge();
        else
            effector->goal = Vec3f(-10, 5, -10);  // out of reach
        std::vector<float> before = joint_values();
        send(Platform::WM_KEYDOWN, static_cast<Platform::WParam>(c.key), 1);
        EXPECT_EQ(running, c.running_after);
        EXPECT_EQ(iterations_spent, c.iterations_after);
        EXPECT_EQ(joint_values() != before, c.arm_moves);
    }
}

// F2 shows the solver panel and F2 again hides it. Hidden, frames leave it
// untouched: nothing is read for it; shown, each frame reads the arm once,
// and the panel's count of the frame's iterations is the updates' since.
TEST_F(MyFrameTest, F2ShowsTheSolverPanelWhichReadsTheArmOnlyWhileShown) {
    ASSERT_FALSE(frame->solver_shown) << "hidden at start";
    effector->goal = Vec3f(-10, 5, -10);  // out of reach
    for (int i = 0; i < 3; ++i) {
        update_arm();
        frame->redraw(true);
    }
    EXPECT_TRUE(frame->solver.history.empty());

    send(Platform::WM_KEYDOWN, Platform::VK_F2, 1);
    send(Platform::WM_KEYUP, Platform::VK_F2, 1);
    ASSERT_TRUE(frame->solver_shown);
    for (int i = 0; i < 3; ++i) {
        update_arm();
        if (i == 2)
            send(Platform::WM_KEYDOWN, 'S', 1);
        frame->redraw(true);
        EXPECT_EQ(frame->solver.iterations_this_frame, i == 2 ? 20 : 10) << "frame " << i;
    }
    EXPECT_EQ(frame->solver.history.size(), 3u);
    EXPECT_EQ(frame->solver.iterations_spent, 70) << "three updates hidden, four shown";
    EXPECT_EQ(frame->solver.state, SolverState::solving);
    EXPECT_EQ(frame->solver.joints.size(), 7u);

    send(Platform::WM_KEYDOWN, Platform::VK_F2, 1);
    send(Platform::WM_KEYUP, Platform::VK_F2, 1);
    EXPECT_FALSE(frame->solver_shown);
    update_arm();
    frame->redraw(true);
    EXPECT_EQ(frame->solver.history.size(), 3u) << "read while hidden";
}

// Ctrl and the arrows orbit 5 degrees a press; so do Shift and the arrows,
// for where the system keeps Ctrl and the arrows. Without either the arrows
// move the goal and leave the camera.
TEST_F(MyFrameTest, CtrlOrShiftWithAnArrowOrbits) {
    struct Case {
        const char* name;
        int modifier;
        int arrow;
        float azimuth;
        float elevation;
        bool goal_moves;
    };
    const Case cases[] = {
        {"Ctrl + Left", Platform::VK_CONTROL, Platform::VK_LEFT, 15, 20, false},
        {"Shift + Left", Platform::VK_SHIFT, Platform::VK_LEFT, 15, 20, false},
        {"Shift + Right", Platform::VK_SHIFT, Platform::VK_RIGHT, 25, 20, false},
        {"Shift + Up", Platform::VK_SHIFT, Platform::VK_UP, 20, 15, false},
        {"Shift + Down", Platform::VK_SHIFT, Platform::VK_DOWN, 20, 25, false},
        {"Left alone", 0, Platform::VK_LEFT, 20, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const Vec3f goal = effector->goal;
        if (c.modifier != 0)
            send(Platform::WM_KEYDOWN, static_cast<Platform::WParam>(c.modifier), 1);
        send(Platform::WM_KEYDOWN, static_cast<Platform::WParam>(c.arrow), 1);
        send(Platform::WM_KEYUP, static_cast<Platform::WParam>(c.arrow), 0xC0000001);
        if (c.modifier != 0)
            send(Platform::WM_KEYUP, static_cast<Platform::WParam>(c.modifier), 0xC0000001);
        EXPECT_FLOAT_EQ(camera_angles[0], c.azimuth);
        EXPECT_FLOAT_EQ(camera_angles[1], c.elevation);
        EXPECT_EQ(effector->goal[0] != goal[0] || effector->goal[2] != goal[2], c.goal_moves);
    }
}

TEST_F(MyFrameTest, CloseRequestEndsTheLoopButKeepsTheWindow) {
    send(Platform::WM_CLOSE, 0, 0);
    EXPECT_FALSE(running);
    EXPECT_NE(frame->native_window, nullptr);
}

TEST_F(MyFrameTest, RightDragOrbitsOneDegreePerPixelAndTheWheelZooms) {
    send(Platform::WM_MOUSEMOVE, 0, at(300, 300));
    send(Platform::WM_MOUSEMOVE, 0, at(340, 320));
    EXPECT_FLOAT_EQ(camera_angles[0], 20.0f) << "motion without a button";
    EXPECT_FLOAT_EQ(camera_angles[1], 20.0f);

    send(Platform::WM_RBUTTONDOWN, 0, at(340, 320));
    send(Platform::WM_MOUSEMOVE, 0, at(345, 322));
    send(Platform::WM_MOUSEMOVE, 0, at(350, 325));
    send(Platform::WM_RBUTTONUP, 0, at(350, 325));
    send(Platform::WM_MOUSEMOVE, 0, at(400, 400));
    EXPECT_FLOAT_EQ(camera_angles[0], 30.0f);
    EXPECT_FLOAT_EQ(camera_angles[1], 25.0f);

    struct Step {
        int notches;
        float distance;
    };
    // Only the sign of the amount counts; one step each way comes back
    // within single-precision rounding.
    for (const Step& step : {Step{1, 3.6f}, Step{-1, 4.0f}, Step{-3, 4.4444447f}, Step{2, 4.0f}}) {
        send(Platform::WM_MOUSEWHEEL, wheel(step.notches), at(0, 0));
        EXPECT_NEAR(camera_distance, step.distance, 1e-5f) << step.notches << " notches";
    }
}

// Endless wheeling stops at the ends of the zoom range instead of underflowing
// to no distance or overflowing to infinity, and one step back always moves
// the camera again by the usual factor.
TEST_F(MyFrameTest, ZoomStaysWithinItsRangeAndOneStepBackAlwaysMoves) {
    struct Case {
        const char* name;
        int notches;
        float end;
        int back;
        float after_back;
    };
    const Case cases[] = {
        // Just beyond the near plane at 0.1, and one step back from there.
        {"wheeling in", 1, 0.11f, -1, 0.12222222f},
        // The grid's far corner (90 + 5 * sqrt 2) stays short of the far plane at 100.
        {"wheeling out", -1, 90.0f, 1, 81.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int i = 0; i < 2000; ++i)
            send(Platform::WM_MOUSEWHEEL, wheel(c.notches), at(0, 0));
        EXPECT_FLOAT_EQ(camera_distance, c.end);
        send(Platform::WM_MOUSEWHEEL, wheel(c.back), at(0, 0));
        EXPECT_FLOAT_EQ(camera_distance, c.after_back);
    }
}

TEST_F(MyFrameTest, ResizeRebuildsTheTargetOnlyForANewSize) {
    send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(640, 480));
    EXPECT_EQ(window_width, 640);
    EXPECT_EQ(window_height, 480);
    ASSERT_NE(frame->fbo, nullptr);
    EXPECT_EQ(frame->fbo->size[0], 640);
    EXPECT_EQ(frame->fbo->size[1], 480);
    frame->redraw(true);

    {
        // The same size again (a move, a show, a restore) keeps the target.
        // A minimized window reports 0 x 0: nothing can be drawn into that.
        FramebufferSpy spy;
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(640, 480));
        send(Platform::WM_SIZE, Platform::SIZE_MINIMIZED, at(0, 0));
        ASSERT_NE(frame->fbo, nullptr);
        EXPECT_EQ(frame->fbo->size[0], 640);
        frame->redraw(true);
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(640, 480));
        EXPECT_EQ(FramebufferSpy::made(), 0);
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(640, 481));
        EXPECT_GE(FramebufferSpy::made(), 1) << "a new size makes a new target";
    }

    send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(1, 1));
    EXPECT_EQ(frame->fbo->size[0], 1);
    frame->redraw(true);
}

// One multisample resolve a frame, of the colour alone: the copy to the
// window reads the single-sample companion, and the window shows exactly what
// a copy straight from the multisampled target would show.
TEST_F(MyFrameTest, PresentResolvesOnceAndShowsTheSceneUnchanged) {
    converge();
    const int width = frame->size.width;
    const int height = frame->size.height;
    const GLint multisampled = static_cast<GLint>(frame->fbo->name);
    const GLint companion = static_cast<GLint>(frame->fbo->resolve_target->name);
    {
        BlitSpy spy;
        frame->draw();
        ASSERT_EQ(BlitSpy::calls().size(), 2u);
        EXPECT_EQ(BlitSpy::calls()[0].read, multisampled) << "the resolve";
        EXPECT_EQ(BlitSpy::calls()[0].draw, companion);
        EXPECT_EQ(BlitSpy::calls()[0].mask, static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT))
            << "the depth, which nothing reads, is not resolved";
        EXPECT_EQ(BlitSpy::calls()[1].read, companion) << "the copy to the window";
        EXPECT_EQ(BlitSpy::calls()[1].draw, 0);
    }
    const std::vector<unsigned char> shown = back_buffer(width, height);

    Quarn::FBO::bind_write(nullptr);
    Quarn::FBO::bind_read(frame->fbo, 1);
    Quarn::FBO::copy_bound(GL_COLOR_BUFFER_BIT, Quarn::FBO::CopyFilter::nearest);
    Quarn::FBO::bind_read(nullptr);
    const std::vector<unsigned char> direct = back_buffer(width, height);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    int lit = 0, cyan = 0, differing = 0;
    for (std::size_t i = 0; i < shown.size(); i += 4) {
        const unsigned char r = shown[i], g = shown[i + 1], b = shown[i + 2];
        lit += (r | g | b) != 0;
        cyan += r < 60 && g > 200 && b > 200;
        differing += !std::equal(&shown[i], &shown[i + 4], &direct[i]);
    }
    EXPECT_GT(lit, 10000) << "the grid and the arm are drawn";
    EXPECT_GT(cyan, 200) << "the bones are drawn";
    EXPECT_EQ(differing, 0) << "of " << width * height << " pixels";
}

// Over the budget the target gives up samples before pixels, so a large
// window stays sharp; only past one sample, or past the driver's largest
// target, does it shrink, by one factor within both.
TEST(ChooseTarget, GivesUpSamplesBeforeSizeWithinTheDriversLimits) {
    struct Case {
        int width;
        int height;
        TargetLimits limits;
        Vec2i size;
        int samples;
    };
    const Case cases[] = {
        {1024, 768, {16384, 16384, 4}, Vec2i(1024, 768), 4},
        {1024, 768, {16384, 16384, 32}, Vec2i(1024, 768), 32},
        // 66 355 200 samples: just within 2^26.
        {1920, 1080, {16384, 16384, 32}, Vec2i(1920, 1080), 32},
        {1920, 1200, {16384, 16384, 32}, Vec2i(1920, 1200), 16},
        {2560, 1440, {16384, 16384, 32}, Vec2i(2560, 1440), 16},
        {3840, 2160, {16384, 16384, 32}, Vec2i(3840, 2160), 8},
        {4096, 4096, {16384, 16384, 4}, Vec2i(4096, 4096), 4},
        {4096, 4097, {16384, 16384, 4}, Vec2i(4096, 4097), 2},
        // A driver limit that is no power of two steps down to one.
        {4000, 3000, {16384, 16384, 6}, Vec2i(4000, 3000), 4},
        {8000, 8000, {16384, 16384, 4}, Vec2i(8000, 8000), 1},
        {16384, 16384, {16384, 16384, 4}, Vec2i(8192, 8192), 1},
        {20000, 20000, {16384, 16384, 1}, Vec2i(8192, 8192), 1},
        {17000, 600, {16384, 16384, 4}, Vec2i(16384, 578), 4},
        {40000, 100, {16384, 16384, 4}, Vec2i(16384, 40), 4},
        {3000, 2000, {2048, 2048, 4}, Vec2i(2048, 1365), 4},
        {100000, 1, {16384, 16384, 4}, Vec2i(16384, 1), 4},
        {0, 0, {16384, 16384, 4}, Vec2i(1, 1), 4},
        // A driver that reports no multisampling still gets a target.
        {640, 480, {16384, 16384, 0}, Vec2i(640, 480), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                     std::to_string(c.limits.samples));
        const TargetChoice got = choose_target(c.width, c.height, c.limits);
        EXPECT_EQ(got.size, c.size) << got.size[0] << " x " << got.size[1];
        EXPECT_EQ(got.samples, c.samples);
        EXPECT_LE(static_cast<long long>(got.size[0]) * got.size[1] * got.samples,
                  target_sample_budget);
    }
}

// A window beyond the driver's limits or the budget is drawn at the target's
// size and stretched over the window; a one-sample target is copied without
// a resolve; shrinking back copies pixel for pixel again.
TEST_F(MyFrameTest, HugeWindowsDrawAtTheTargetsSizeAndStretchTheCopy) {
    const TargetLimits limits = query_target_limits();
    struct Case {
        int width;
        int height;
    };
    const Case cases[] = {{limits.max_width + 600, 600}, {8000, 8000}, {20000, 20000}, {1024, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        send(Platform::WM_SIZE, Platform::SIZE_RESTORED, at(c.width, c.height));
        ASSERT_NE(frame->fbo, nullptr);
        const int w = frame->fbo->size[0], h = frame->fbo->size[1];
        const TargetChoice chosen = choose_target(c.width, c.height, limits);
        EXPECT_EQ(Vec2i(w, h), chosen.size);
        EXPECT_EQ(frame->fbo->samples, chosen.samples);
        EXPECT_LE(w, limits.max_width);
        EXPECT_LE(h, limits.max_height);
        EXPECT_LE(static_cast<long long>(w) * h * frame->fbo->samples, target_sample_budget);
        EXPECT_TRUE(frame->fbo->check_complete());

        BlitSpy spy;
        frame->draw();
        const bool resolved = frame->fbo->samples > 1;
        ASSERT_EQ(BlitSpy::calls().size(), resolved ? 2u : 1u);
        if (resolved) {
            const BlitSpy::Call& resolve = BlitSpy::calls()[0];
            EXPECT_EQ(std::vector<GLint>(resolve.to, resolve.to + 4),
                      (std::vector<GLint>{0, 0, w, h}));
        }
        const BlitSpy::Call& copy = BlitSpy::calls().back();
        EXPECT_EQ(std::vector<GLint>(copy.from, copy.from + 4), (std::vector<GLint>{0, 0, w, h}));
        EXPECT_EQ(std::vector<GLint>(copy.to, copy.to + 4),
                  (std::vector<GLint>{0, 0, c.width, c.height}));
        const bool stretched = w != c.width || h != c.height;
        EXPECT_EQ(copy.filter, static_cast<GLenum>(stretched ? GL_LINEAR : GL_NEAREST));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(frame->fbo->size[0], 1024);
}

// Shift and the right button pressed before the window lost the keyboard are
// let go with it: later motion does not orbit, and a plain drag keeps the
// goal on the ground instead of lifting it.
TEST_F(MyFrameTest, LosingTheFocusLetsGoOfShiftAndTheButtons) {
    send(Platform::WM_MOUSEMOVE, 0, at(512, 384));
    send(Platform::WM_KEYDOWN, Platform::VK_SHIFT, 1);
    send(Platform::WM_RBUTTONDOWN, 0, at(512, 384));
    send(Platform::WM_KILLFOCUS, 0, 0);
    send(Platform::WM_MOUSEMOVE, 0, at(530, 400));
    EXPECT_FLOAT_EQ(camera_angles[0], 20.0f);
    EXPECT_FLOAT_EQ(camera_angles[1], 20.0f);

    // The camera looks at the origin from the window's centre.
    send(Platform::WM_MOUSEMOVE, 0, at(512, 384));
    send(Platform::WM_LBUTTONDOWN, 0, at(512, 384));
    frame->redraw(true);
    send(Platform::WM_LBUTTONUP, 0, at(512, 384));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(effector->goal[i], 0.0f, 0.05f) << "component " << i;
}

TEST_F(MyFrameTest, StartFrameShowsTheScene) {
    converge();
    expect_start_frame(frame);
}

TEST_F(BrowserRecordFrameTest, StartFrameShowsTheSameSceneThroughTheSubstitutes) {
    ASSERT_EQ(program_lines->get_vertex_shader()->source.rfind("#version 300 es\n", 0), 0u);
    // Fragment output 0 reaches colour attachment 0 only.
    EXPECT_NE(frame->fbo->color_attachment(0), nullptr);
    converge();
    expect_start_frame(frame);
}

TEST_F(MyFrameTest, AReplacedGLDrawsTheSameFrameWithEveryObjectMadeAgain) {
    expect_the_same_frame_after_the_gl_is_replaced();
}

// Also the kept stream buffer and vertex array, and the grouped faces.
TEST_F(BrowserRecordFrameTest, AReplacedGLDrawsTheSameFrameWithEveryObjectMadeAgain) {
    expect_the_same_frame_after_the_gl_is_replaced();
}

// The frame's faces held across groups, between blending changes and under
// each model matrix, show what drawing each face as it completes shows.
TEST_F(BrowserRecordFrameTest, FacesHeldAcrossGroupsShowTheFrameFacesDrawnOneByOneShow) {
    converge();
    const int width = frame->size.width, height = frame->size.height;
    frame->draw();
    const std::vector<unsigned char> held = back_buffer(width, height);
    Quarn::Capabilities one_by_one = browser_record();
    one_by_one.grouped_immediate = false;
    restart_with(one_by_one);
    frame->draw();
    const std::vector<unsigned char> per_face = back_buffer(width, height);
    restart_with(browser_record());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(held.size(), per_face.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < held.size(); i += 4) {
        if (!std::equal(&held[i], &held[i] + 4, &per_face[i]))
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << "of " << held.size() / 4 << " pixels";
}

TEST_F(MyFrameTest, DraggingPicksTheScenePointUnderTheCursor) {
    expect_picks_under_the_cursor();
}

TEST_F(BrowserRecordFrameTest, DraggingPicksTheScenePointUnderTheCursorAlongItsRay) {
    expect_picks_under_the_cursor();
}

TEST_F(MyFrameTest, DraggingBeyondThePlaneOrOutsideTheWindowKeepsTheGoalInBounds) {
    expect_drags_off_the_plane_stay_in_bounds();
}

TEST_F(BrowserRecordFrameTest, DraggingBeyondThePlaneOrOutsideTheWindowKeepsTheGoalInBounds) {
    expect_drags_off_the_plane_stay_in_bounds();
}

}  // namespace
