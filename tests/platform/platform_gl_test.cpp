// The platform layer on a real X server: windows, synchronous and queued
// messages, input translation, pixel formats and rendering contexts.

// GLEW's header rather than the system's gl.h, which on Windows includes
// <windows.h>, whose macros would rename platform.h's constants.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/hooks.h"
#include "tests/support/window_server.h"

namespace {

namespace Testing = Platform::Testing;
using Platform::LParam;
using Platform::WParam;

// One message as the recording procedure or the queue saw it, kept with both parameters so tests
// can unpack sizes, positions and button bits.
struct Received {
    std::uint32_t message;
    WParam first;
    LParam second;
};

// A function-local static because recording_procedure is a free function with no way to reach the
// fixture; SetUp clears it so no test sees another's messages.
std::vector<Received>& received() {
    static std::vector<Received> messages;
    return messages;
}

// Limits the recording procedure applies to WM_GETMINMAXINFO; 0 keeps them.
Platform::Point max_track_override = {0, 0};

// Logs every message before anything else handles it, then leaves the real work to the default
// procedure. For WM_GETMINMAXINFO with an override set, it writes the override into the MinMaxInfo
// that the second parameter points to, which SizeLimitsFromTheProcedureApply needs to take effect.
Platform::LResult recording_procedure(Platform::WindowHandle window, std::uint32_t message,
                                      WParam first, LParam second) {
    received().push_back({message, first, second});
    if (message == Platform::WM_GETMINMAXINFO && max_track_override.x != 0) {
        reinterpret_cast<Platform::MinMaxInfo*>(second)->max_track_size = max_track_override;
    }
    return Platform::def_window_proc(window, message, first, second);
}

// The low 16 bits read as signed, so packed negative coordinates come back negative: a low word of
// 0xFFE7 gives -25, as MotionCarriesSignedClientCoordinates needs.
int low(LParam value) {
    return static_cast<std::int16_t>(value & 0xFFFF);
}
// The next 16 bits read as signed, for the second coordinate or the height packed above the first.
int high(LParam value) {
    return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
}

// Each test registers one class whose procedure is recording_procedure and makes at most one
// window through create(), kept in `window`. A test that destroys the window itself sets `window`
// to null so that TearDown does not destroy it a second time.
class PlatformWindowTest : public testing::Test {
protected:
    // The message log and the size override are globals that outlive a test, so both are reset
    // before anything is created.
    void SetUp() override {
        received().clear();
        max_track_override = {0, 0};
        Platform::WindowClass c = {};
        // CS_OWNDC gives each window one private device context; CreatesHiddenAtTheOuterGeometry
        // relies on get_dc returning the same handle every time.
        c.style = Platform::CS_OWNDC;
        c.procedure = &recording_procedure;
        c.cursor = Platform::load_cursor(nullptr, Platform::IDC_ARROW);
        c.background = Platform::get_stock_object(Platform::BLACK_BRUSH);
        c.class_name = u"platform gl test";
        // A zero from register_class means the class was not registered; ASSERT ends the test,
        // because every later create would fail.
        ASSERT_NE(Platform::register_class(&c), 0);
    }
    // The window is destroyed before the class is unregistered, because unregister_class fails
    // while a window of the class exists, as DestroySendsDestroyAndForgetsTheWindow shows.
    void TearDown() override {
        if (window != nullptr)
            Platform::destroy_window(window);
        Platform::unregister_class(u"platform gl test", nullptr);
        // Parks the pointer away from the windows the tests create, and sync waits for the server
        // to act on it, so the next test does not start with the pointer already over its window.
        Testing::fake_motion(1500, 1100);
        Testing::sync();
    }

    // Creates the window without a pixel format and without showing it, unless the style asks for
    // that; the handle is stored so TearDown can destroy it.
    Platform::WindowHandle create(std::uint32_t style, int x, int y, int width, int height) {
        window = Platform::create_window_ex(0, u"platform gl test", u"platform window", style, x, y,
                                            width, height, nullptr, nullptr, nullptr, nullptr);
        return window;
    }

    // A visible 300 x 200 window at (100, 150) with a pixel format, the
    // pointer over it and the queue empty.
    Platform::WindowHandle shown() {
        // Order matters here: the pixel format is set before the window is shown, and the pointer
        // is put at client (20, 30). The button tests expect those client coordinates, and the
        // wheel tests expect the screen coordinates (120, 180).
        create(Platform::WS_POPUP, 100, 150, 300, 200);
        Platform::DeviceContextHandle dc = Platform::get_dc(window);
        Platform::set_pixel_format(dc, first_window_format(dc), nullptr);
        Platform::show_window(window, Platform::SW_SHOW);
        Testing::fake_motion(100 + 20, 150 + 30);
        // Dispatches whatever showing and moving produced, then clears the log, so a test sees
        // only the messages its own actions cause.
        drain();
        received().clear();
        return window;
    }

    // Returns the 1-based index of the first double-buffered RGBA window format with at least 24
    // depth, 8 stencil and 8 alpha bits, or 0 when the screen offers none.
    static int first_window_format(Platform::DeviceContextHandle dc) {
        // A call with a null descriptor returns only the number of formats; 40 is the descriptor
        // size that PixelFormatsAreTheScreensConfigs checks, where 39 is refused.
        int count = Platform::describe_pixel_format(dc, 1, 40, nullptr);
        for (int i = 1; i <= count; ++i) {
            Platform::PixelFormatDescriptor d = {};
            Platform::describe_pixel_format(dc, i, sizeof d, &d);
            std::uint32_t need = Platform::PFD_DRAW_TO_WINDOW | Platform::PFD_DOUBLEBUFFER;
            if ((d.flags & need) == need && d.pixel_type == Platform::PFD_TYPE_RGBA &&
                d.depth_bits >= 24 && d.stencil_bits >= 8 && d.alpha_bits >= 8) {
                return i;
            }
        }
        return 0;
    }

    // Every queued message, in order, after the server has caught up.
    std::vector<Received> drain() {
        Testing::sync();
        std::vector<Received> out;
        Platform::Message m;
        while (Platform::peek_message(&m, nullptr, 0, 0, Platform::PM_REMOVE)) {
            out.push_back({m.message, m.first, m.second});
            // translate_message returning false means no key here produced a character message.
            EXPECT_FALSE(Platform::translate_message(&m));
            Platform::dispatch_message(&m);
        }
        return out;
    }

    // Keeps only the message identifiers, so whole sequences can be compared in one expectation.
    std::vector<std::uint32_t> codes(const std::vector<Received>& messages) {
        std::vector<std::uint32_t> out;
        for (const Received& r : messages)
            out.push_back(r.message);
        return out;
    }

    Platform::WindowHandle window = nullptr;
};

TEST_F(PlatformWindowTest, CreatesHiddenAtTheOuterGeometry) {
    SKIP_ON_WINDOWS(
        "the system sends its own creation messages and insets the client area by the frame");
    EXPECT_EQ(Platform::create_window_ex(0, u"no such class", u"x", 0, 0, 0, 10, 10, nullptr,
                                         nullptr, nullptr, nullptr),
              nullptr);
    // The style bits are used exactly as given; the check below reads them back as a signed 32-bit
    // value with the same bits.
    create(0x86CF0000u, 40, 60, 300, 200);
    ASSERT_NE(window, nullptr);
    // Creation sends WM_GETMINMAXINFO and then WM_CREATE from inside create_window_ex, before it
    // returns, and nothing else.
    EXPECT_EQ(codes(received()),
              (std::vector<std::uint32_t>{Platform::WM_GETMINMAXINFO, Platform::WM_CREATE}));
    EXPECT_FALSE(Testing::server_is_mapped(window));
    EXPECT_TRUE(server_geometry_is(window, 40, 60, 300, 200));
    EXPECT_EQ(Testing::server_title(window), "platform window");
    EXPECT_EQ(Platform::get_window_long(window, Platform::GWL_STYLE),
              static_cast<std::int32_t>(0x86CF0000u));
    EXPECT_EQ(Platform::get_window_long(window, Platform::GWL_EXSTYLE), 0);
    // The private device context is the same on every request.
    Platform::DeviceContextHandle dc = Platform::get_dc(window);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(Platform::get_dc(window), dc);
    EXPECT_EQ(Platform::release_dc(window, dc), 1);
    // The window system puts frames outside the client window.
    Platform::Rect r = {10, 20, 110, 220};
    // adjust_window_rect leaves the rectangle unchanged, because frames are added outside the
    // client window by the window system and not included in the size asked for.
    EXPECT_TRUE(Platform::adjust_window_rect(&r, 0x86CF0000u, false));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 220);
}

TEST_F(PlatformWindowTest, DestroySendsDestroyAndForgetsTheWindow) {
    SKIP_ON_WINDOWS("the system sends WM_NCDESTROY after WM_DESTROY");
    create(Platform::WS_POPUP, 0, 0, 50, 50);
    // Unregistering fails while a window of the class still exists.
    EXPECT_FALSE(Platform::unregister_class(u"platform gl test", nullptr));
    received().clear();
    // Only WM_DESTROY is sent, from inside the call; after it the handle is unknown, so get_dc
    // gives null and a second destroy_window fails.
    ASSERT_TRUE(Platform::destroy_window(window));
    EXPECT_EQ(codes(received()), std::vector<std::uint32_t>{Platform::WM_DESTROY});
    EXPECT_EQ(Platform::get_dc(window), nullptr);
    EXPECT_FALSE(Platform::destroy_window(window));
    window = nullptr;
}

TEST_F(PlatformWindowTest, VisibleStyleShowsAtCreation) {
    // WS_VISIBLE maps the window at creation without any show_window call, and the style keeps the
    // bit.
    create(Platform::WS_POPUP | Platform::WS_VISIBLE, 10, 10, 60, 40);
    EXPECT_TRUE(Testing::server_is_mapped(window));
    EXPECT_NE(Platform::get_window_long(window, Platform::GWL_STYLE) &
                  static_cast<std::int32_t>(Platform::WS_VISIBLE),
              0);
}

TEST_F(PlatformWindowTest, MovingSendsSizeAndMoveBeforeReturning) {
    SKIP_ON_WINDOWS(
        "the system sends its own position-changing messages around WM_SIZE and WM_MOVE");
    create(Platform::WS_POPUP, 0, 0, 50, 50);
    // An earlier request whose notification arrives late must not undo a later one.
    ASSERT_TRUE(Platform::move_window(window, 5, 5, 320, 240, false));
    received().clear();
    ASSERT_TRUE(Platform::move_window(window, -30, 70, 640, 480, false));
    // The messages are sent before move_window returns, in this order. WM_SIZE packs width 640 low
    // and height 480 high; WM_MOVE packs x -30 low and y 70 high, and only the signed unpacking
    // gives -30.
    ASSERT_EQ(codes(received()),
              (std::vector<std::uint32_t>{Platform::WM_GETMINMAXINFO, Platform::WM_SIZE,
                                          Platform::WM_MOVE}));
    EXPECT_EQ(received()[1].first, Platform::SIZE_RESTORED);
    EXPECT_EQ(low(received()[1].second), 640);
    EXPECT_EQ(high(received()[1].second), 480);
    EXPECT_EQ(low(received()[2].second), -30);
    EXPECT_EQ(high(received()[2].second), 70);
    EXPECT_TRUE(server_geometry_is(window, -30, 70, 640, 480));
    // The server's notification of the same geometry adds nothing.
    EXPECT_TRUE(drain().empty());
}

TEST_F(PlatformWindowTest, SizeLimitsFromTheProcedureApply) {
    SKIP_ON_WINDOWS("the tracking limits bound sizing by the user, not MoveWindow");
    create(Platform::WS_POPUP, 0, 0, 50, 50);
    // The procedure now caps the track size at 200 x 120, so the 500 x 400 request ends at that
    // cap on the server.
    max_track_override = {200, 120};
    Platform::move_window(window, 0, 0, 500, 400, false);
    Testing::Geometry g{};
    ASSERT_TRUE(Testing::server_geometry(window, &g));
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 120);
}

// One step of the show sequence: whether the window is mapped afterwards, the WM_SIZE code and
// size expected, or -1 for no WM_SIZE, and whether exactly one WM_MOVE is expected.
struct ShowCase {
    int command;
    bool mapped;
    // WM_SIZE code and size sent from inside the call, or -1 for none.
    long size_code;
    int width;
    int height;
    bool moves;
};

TEST_F(PlatformWindowTest, ShowCommandsSendTheSizeOfTheirState) {
    SKIP_ON_WINDOWS("the system sends its own sizes for the show states");
    // The steps run in order on one window, and each expects what the previous one left. The first
    // SW_SHOW on the hidden window sends SIZE_RESTORED 300 x 200, and a second SW_SHOW sends
    // nothing. Minimising sends code 1 with 0 x 0, and maximising sends code 2 with 1600 x 1200
    // and a move. The restore after a maximise moves back.
    const ShowCase cases[] = {
        {Platform::SW_SHOW, true, 0, 300, 200, false},
        {Platform::SW_SHOW, true, -1, 0, 0, false},
        {Platform::SW_MINIMIZE, false, 1, 0, 0, false},
        {Platform::SW_RESTORE, true, 0, 300, 200, false},
        {Platform::SW_MAXIMIZE, true, 2, 1600, 1200, true},
        {Platform::SW_RESTORE, true, 0, 300, 200, true},
        {Platform::SW_HIDE, false, -1, 0, 0, false},
        {Platform::SW_SHOWMINNOACTIVE, false, 1, 0, 0, false},
        {Platform::SW_RESTORE, true, 0, 300, 200, false},
    };
    create(Platform::WS_POPUP, 100, 150, 300, 200);
    int step = 0;
    for (const ShowCase& c : cases) {
        SCOPED_TRACE("step " + std::to_string(step++));
        received().clear();
        Platform::show_window(window, c.command);
        EXPECT_EQ(Testing::server_is_mapped(window), c.mapped);
        std::vector<Received> sizes, moves;
        for (const Received& r : received()) {
            if (r.message == Platform::WM_SIZE)
                sizes.push_back(r);
            if (r.message == Platform::WM_MOVE)
                moves.push_back(r);
        }
        if (c.size_code < 0) {
            EXPECT_TRUE(sizes.empty());
        } else {
            ASSERT_EQ(sizes.size(), 1u);
            EXPECT_EQ(sizes[0].first, static_cast<WParam>(c.size_code));
            EXPECT_EQ(low(sizes[0].second), c.width);
            EXPECT_EQ(high(sizes[0].second), c.height);
        }
        EXPECT_EQ(moves.size(), c.moves ? 1u : 0u);
        // Consumes the server events this step produced, so that they are not counted as the next
        // step's messages.
        drain();
    }
}

TEST_F(PlatformWindowTest, TitleIsWrittenAsLatin1AndUtf8) {
    create(Platform::WS_POPUP, 0, 0, 50, 50);
    // The Latin-1 title holds ü as 0xFC and ß as 0xDF, and the check mark, which Latin-1 lacks,
    // becomes '?'. The literal is split because "\xDFe" would be read as a single hex escape.
    ASSERT_TRUE(Platform::set_window_text(window, u"Grüße \u2713"));
    EXPECT_EQ(Testing::server_title(window),
              "Gr\xFC\xDF"
              "e ?");
    EXPECT_EQ(Testing::server_utf8_title(window), "Grüße \u2713");
}

TEST_F(PlatformWindowTest, PixelFormatsAreTheScreensConfigs) {
    SKIP_ON_WINDOWS("the system's pixel formats count alpha in the colour bits");
    create(Platform::WS_POPUP, 0, 0, 50, 50);
    Platform::DeviceContextHandle dc = Platform::get_dc(window);
    int count = Platform::describe_pixel_format(dc, 1, 40, nullptr);
    ASSERT_GT(count, 0);
    Platform::PixelFormatDescriptor d = {};
    // Index 0, index count + 1, a size of 39 and a null device context are each refused with 0,
    // while a valid call returns the number of formats.
    EXPECT_EQ(Platform::describe_pixel_format(dc, 0, sizeof d, &d), 0);
    EXPECT_EQ(Platform::describe_pixel_format(dc, count + 1, sizeof d, &d), 0);
    EXPECT_EQ(Platform::describe_pixel_format(dc, 1, 39, &d), 0);
    EXPECT_EQ(Platform::describe_pixel_format(nullptr, 1, sizeof d, &d), 0);
    int rgba = 0;
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(Platform::describe_pixel_format(dc, i, sizeof d, &d), count);
        EXPECT_EQ(d.size, 40);
        EXPECT_NE(d.flags & Platform::PFD_SUPPORT_OPENGL, 0u);
        // Colour bits are the sum of red, green and blue, with alpha not counted.
        EXPECT_EQ(d.color_bits, d.red_bits + d.green_bits + d.blue_bits);
        rgba += d.pixel_type == Platform::PFD_TYPE_RGBA;
    }
    EXPECT_GT(rgba, 0);
    EXPECT_GT(first_window_format(dc), 0);
}

TEST_F(PlatformWindowTest, SettingTheFormatKeepsTheHandleAndWhatTheServerHeld) {
    SKIP_ON_WINDOWS(
        "a second SetPixelFormat of the same format succeeds, and the close request is a system "
        "command first");
    create(Platform::WS_POPUP, 70, 80, 90, 60);
    Platform::DeviceContextHandle dc = Platform::get_dc(window);
    Platform::set_window_text(window, u"kept");
    int format = first_window_format(dc);
    ASSERT_GT(format, 0);
    // A device context starts with no format, reported as 0; a format can be set only once, and a
    // second set of the same format fails.
    EXPECT_EQ(Platform::get_pixel_format(dc), 0);
    ASSERT_TRUE(Platform::set_pixel_format(dc, format, nullptr));
    EXPECT_EQ(Platform::get_pixel_format(dc), format);
    // Once only, as on the original platform.
    EXPECT_FALSE(Platform::set_pixel_format(dc, format, nullptr));
    // After the format is set, the device context handle, the title and the geometry are all
    // unchanged.
    EXPECT_EQ(Platform::get_dc(window), dc);
    EXPECT_EQ(Testing::server_title(window), "kept");
    EXPECT_TRUE(server_geometry_is(window, 70, 80, 90, 60));
    // The replacement window still takes close requests.
    Platform::show_window(window, Platform::SW_SHOW);
    drain();
    Testing::send_close_request(window);
    Platform::Message m;
    // sync lets the server deliver the close request before the queue is inspected; PM_NOREMOVE
    // leaves it in place.
    Testing::sync();
    ASSERT_TRUE(Platform::peek_message(&m, window, 0, 0, Platform::PM_NOREMOVE));
    EXPECT_EQ(m.message, Platform::WM_CLOSE);
}

// held_bit is the wParam bit that marks the button as down: 0x1 for the left, 0x10 for the middle
// and 0x2 for the right button, which are X buttons 1, 2 and 3.
struct ButtonCase {
    int button;
    std::uint32_t down;
    std::uint32_t up;
    WParam held_bit;
};

TEST_F(PlatformWindowTest, ButtonsBecomeButtonMessagesAtClientPositions) {
    const ButtonCase cases[] = {
        {1, Platform::WM_LBUTTONDOWN, Platform::WM_LBUTTONUP, 0x1},
        {2, Platform::WM_MBUTTONDOWN, Platform::WM_MBUTTONUP, 0x10},
        {3, Platform::WM_RBUTTONDOWN, Platform::WM_RBUTTONUP, 0x2},
    };
    shown();
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        Testing::fake_button(c.button, true);
        Testing::fake_button(c.button, false);
        std::vector<Received> messages = drain();
        ASSERT_EQ(codes(messages), (std::vector<std::uint32_t>{c.down, c.up}));
        // The press message carries the button's held bit and the release message does not; both
        // carry the pointer position (20, 30) that shown() set.
        EXPECT_EQ(messages[0].first & c.held_bit, c.held_bit);
        EXPECT_EQ(messages[1].first & c.held_bit, 0u);
        for (const Received& r : messages) {
            EXPECT_EQ(low(r.second), 20);
            EXPECT_EQ(high(r.second), 30);
        }
    }
}

// X buttons 4 to 7 are wheel clicks, and a press with its release yields a single wheel message
// whose delta is in the high word of wParam.
struct WheelCase {
    int button;
    std::uint32_t message;
    int delta;
};

TEST_F(PlatformWindowTest, WheelButtonsBecomeWheelMessages) {
    SKIP_ON_WINDOWS("Wine gives the horizontal wheel client coordinates");
    const WheelCase cases[] = {
        {4, Platform::WM_MOUSEWHEEL, 120},
        {5, Platform::WM_MOUSEWHEEL, -120},
        {6, Platform::WM_MOUSEHWHEEL, -120},
        {7, Platform::WM_MOUSEHWHEEL, 120},
    };
    shown();
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.button);
        Testing::fake_button(c.button, true);
        Testing::fake_button(c.button, false);
        std::vector<Received> messages = drain();
        ASSERT_EQ(codes(messages), std::vector<std::uint32_t>{c.message});
        // The delta is read as signed 16 bits, so a click down or to the left gives -120.
        EXPECT_EQ(static_cast<std::int16_t>((messages[0].first >> 16) & 0xFFFF), c.delta);
        // Wheel messages carry screen coordinates.
        EXPECT_EQ(low(messages[0].second), 120);
        EXPECT_EQ(high(messages[0].second), 180);
    }
}

TEST_F(PlatformWindowTest, MotionCarriesSignedClientCoordinates) {
    SKIP_ON_WINDOWS(
        "the pointer is captured when the press is handled, not when it happens, so motion made "
        "before that goes to whatever lies under the pointer");
    shown();
    // Motion to screen (107, 159) arrives as client (7, 9).
    Testing::fake_motion(100 + 7, 150 + 9);
    std::vector<Received> messages = drain();
    ASSERT_EQ(codes(messages), std::vector<std::uint32_t>{Platform::WM_MOUSEMOVE});
    EXPECT_EQ(low(messages[0].second), 7);
    EXPECT_EQ(high(messages[0].second), 9);
    // While a button is held the window keeps receiving motion outside itself.
    Testing::fake_button(1, true);
    // With button 1 held, motion to screen (75, 146), left of and above the window, still arrives
    // at this window as client (-25, -4), with the left-button bit set.
    Testing::fake_motion(100 - 25, 150 - 4);
    messages = drain();
    // The release is drained separately so that it does not land in the messages checked below.
    Testing::fake_button(1, false);
    drain();
    ASSERT_EQ(codes(messages),
              (std::vector<std::uint32_t>{Platform::WM_LBUTTONDOWN, Platform::WM_MOUSEMOVE}));
    EXPECT_EQ(low(messages[1].second), -25);
    EXPECT_EQ(high(messages[1].second), -4);
    EXPECT_EQ(messages[1].first & 0x1, 0x1u);
}

TEST_F(PlatformWindowTest, KeysBecomeVirtualKeyMessages) {
    SKIP_ON_WINDOWS("the system translates keys into character messages");
    shown();
    // Each key is pressed and released once; wParam carries the same virtual key both times, and
    // bit 31 of lParam is clear on the press and set on the release.
    for (int key : faked_virtual_keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Testing::fake_key(key, true));
        ASSERT_TRUE(Testing::fake_key(key, false));
        std::vector<Received> messages = drain();
        ASSERT_EQ(codes(messages),
                  (std::vector<std::uint32_t>{Platform::WM_KEYDOWN, Platform::WM_KEYUP}));
        EXPECT_EQ(messages[0].first, static_cast<WParam>(key));
        EXPECT_EQ(messages[1].first, static_cast<WParam>(key));
        EXPECT_EQ(messages[0].second & (LParam(1) << 31), 0);
        EXPECT_NE(messages[1].second & (LParam(1) << 31), 0);
    }
}

// Releases made while another client holds the keyboard, or while the window
// is unmapped, never reach the window; losing the focus tells it so.
TEST_F(PlatformWindowTest, KeyboardGrabElsewhereAndUnmapSayTheFocusIsLost) {
    // Counts WM_KILLFOCUS among the messages, since other messages may arrive with it.
    auto kill_focus_count = [&](const std::vector<Received>& messages) {
        int n = 0;
        for (const Received& r : messages)
            n += r.message == Platform::WM_KILLFOCUS;
        return n;
    };
    shown();
    // grab_keyboard_elsewhere returns false where no other client can take the keyboard, and the
    // test then skips instead of failing.
    if (!Testing::grab_keyboard_elsewhere(true))
        GTEST_SKIP() << "no other program can grab the keyboard on this window system";
    std::vector<Received> grabbed = drain();
    // The grab is released right after draining, and the next drain consumes whatever regaining
    // the keyboard produced, so that only the unmap is counted below.
    Testing::grab_keyboard_elsewhere(false);
    EXPECT_EQ(kill_focus_count(grabbed), 1);
    drain();
    Platform::show_window(window, Platform::SW_HIDE);
    // At least one, not exactly one, is expected when the window is hidden.
    EXPECT_GE(kill_focus_count(drain()), 1);
}

// A window gets messages for as long as the program runs: the platform
// stores none of them, nor its show calls, unless a test keeps the record.
TEST_F(PlatformWindowTest, NothingIsRecordedUnlessATestKeepsTheRecord) {
    // With recording off, 20000 sent messages and two show calls go through the procedure, which
    // logs each one, while the platform itself keeps none of them.
    create(Platform::WS_POPUP, 100, 150, 300, 200);
    const auto paints = [](const std::vector<std::uint32_t>& messages) {
        return std::count(messages.begin(), messages.end(), Platform::WM_PAINT);
    };
    for (int i = 0; i < 20000; ++i)
        Platform::send_message(window, Platform::WM_PAINT, 0, 0);
    Platform::show_window(window, Platform::SW_SHOW);
    Platform::show_window(window, Platform::SW_HIDE);
    EXPECT_EQ(paints(codes(received())), 20000) << "the procedure got every message";

    // Turning recording on starts with an empty record, which shows nothing was kept from the
    // traffic above.
    Testing::keep_record(true);
    EXPECT_EQ(Testing::take_default_messages(), std::vector<std::uint32_t>{});
    EXPECT_TRUE(Testing::take_show_calls().empty());
    Platform::send_message(window, Platform::WM_PAINT, 0, 0);
    EXPECT_EQ(paints(Testing::take_default_messages()), 1);
    Platform::show_window(window, Platform::SW_SHOW);
    const std::vector<Testing::ShowCall> shows = Testing::take_show_calls();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].command, Platform::SW_SHOW);

    // Turned off, it drops what it kept and keeps nothing more.
    Platform::send_message(window, Platform::WM_PAINT, 0, 0);
    Testing::keep_record(false);
    Platform::send_message(window, Platform::WM_PAINT, 0, 0);
    Testing::keep_record(true);
    EXPECT_EQ(paints(Testing::take_default_messages()), 0);
    // Recording is switched off again so that the record stays empty for later tests.
    Testing::keep_record(false);
}

TEST_F(PlatformWindowTest, CloseRequestsArriveAsCloseAndTheDefaultDestroys) {
    SKIP_ON_WINDOWS(
        "the close request is a system command that the default procedure turns into WM_CLOSE");
    shown();
    // The right button's press and release are queued ahead of the close request, so the filters
    // below must skip past them.
    Testing::fake_button(3, true);
    Testing::fake_button(3, false);
    Testing::send_close_request(window);
    Testing::sync();
    Platform::Message m;
    // Filters pick by window and by message range without removing others.
    ASSERT_TRUE(Platform::peek_message(&m, window, Platform::WM_CLOSE, Platform::WM_CLOSE,
                                       Platform::PM_NOREMOVE));
    EXPECT_EQ(m.message, Platform::WM_CLOSE);
    EXPECT_EQ(m.window, window);
    // An arbitrary handle that belongs to no window created here, so the window filter matches
    // nothing.
    auto other = reinterpret_cast<Platform::WindowHandle>(std::uintptr_t{0xDEAD});
    EXPECT_FALSE(Platform::peek_message(&m, other, 0, 0, Platform::PM_NOREMOVE));
    // With no filter, PM_REMOVE takes the oldest message, the right button's press, and leaves the
    // release queued.
    ASSERT_TRUE(Platform::peek_message(&m, nullptr, 0, 0, Platform::PM_REMOVE));
    EXPECT_EQ(m.message, Platform::WM_RBUTTONDOWN);
    // The range filter removes WM_CLOSE from behind the queued button release.
    ASSERT_TRUE(Platform::peek_message(&m, nullptr, Platform::WM_CLOSE, Platform::WM_CLOSE,
                                       Platform::PM_REMOVE));
    // The recording procedure leaves the close to the default, which destroys.
    Platform::dispatch_message(&m);
    // The default procedure destroyed the window on WM_CLOSE, so its handle no longer yields a
    // device context.
    EXPECT_EQ(Platform::get_dc(window), nullptr);
    // What was still queued for the window went with it.
    EXPECT_FALSE(Platform::peek_message(&m, nullptr, 0, 0, Platform::PM_REMOVE));
    window = nullptr;
}

// Any client may send a ConfigureNotify. A window manager sends one after
// moving the frame, which is a reason to look again; the size always comes
// from the server.
TEST_F(PlatformWindowTest, SyntheticConfigureNeverSetsTheSize) {
    SKIP_ON_WINDOWS(
        "configure notifications are X11's; the system alone tells a window its geometry");
    shown();
    struct Claim {
        int x, y, width, height;
    };
    // The three claims include an oversized one, a far-off one and one equal to the real geometry;
    // none of them should produce WM_SIZE or WM_MOVE, and the server geometry stays as shown() set
    // it.
    const Claim claims[] = {{0, 0, 65092, 1106}, {-5000, 9000, 1, 1}, {100, 150, 300, 200}};
    for (const Claim& c : claims)
        ASSERT_TRUE(Testing::send_synthetic_configure(window, c.x, c.y, c.width, c.height));
    std::vector<Received> messages = drain();
    for (const Received& r : messages) {
        EXPECT_NE(r.message, Platform::WM_SIZE)
            << "claimed size taken: " << low(r.second) << " x " << high(r.second);
        EXPECT_NE(r.message, Platform::WM_MOVE)
            << "claimed position taken: " << low(r.second) << ", " << high(r.second);
    }
    EXPECT_TRUE(server_geometry_is(window, 100, 150, 300, 200));
    // A real change still comes through.
    ASSERT_TRUE(Platform::move_window(window, 120, 160, 320, 210, false));
    received().clear();
    drain();
    EXPECT_TRUE(server_geometry_is(window, 120, 160, 320, 210));
}

// Another program may destroy the window; the procedure hears WM_DESTROY,
// as when the window is destroyed here, and the handle stays usable for
// everything that does not need the server window.
TEST_F(PlatformWindowTest, WindowDestroyedByAnotherClientSendsDestroyAndIsLeftAlone) {
    SKIP_ON_WINDOWS("only the thread that made a window can destroy it");
    shown();
    Platform::DeviceContextHandle dc = Platform::get_dc(window);
    // The window is destroyed by another client, so everything the procedure learns here arrives
    // only through the queue.
    ASSERT_TRUE(Testing::destroy_from_another_client(window));
    // The window had the keyboard: it loses it (once for the focus, once for
    // the unmap) before it goes, as a destroyed window does on Windows too.
    std::vector<std::uint32_t> destroyed = codes(drain());
    // WM_DESTROY comes last, and every message before it is a WM_KILLFOCUS.
    ASSERT_FALSE(destroyed.empty());
    EXPECT_EQ(destroyed.back(), Platform::WM_DESTROY);
    destroyed.pop_back();
    for (std::uint32_t code : destroyed)
        EXPECT_EQ(code, Platform::WM_KILLFOCUS);
    // The handle and its device context stay known, but moving, showing and swapping fail, because
    // the server window is gone.
    EXPECT_EQ(Platform::get_dc(window), dc);
    EXPECT_FALSE(Platform::move_window(window, 0, 0, 50, 50, false));
    EXPECT_FALSE(Platform::show_window(window, Platform::SW_SHOW));
    EXPECT_FALSE(Platform::swap_buffers(dc));
    EXPECT_FALSE(Testing::server_is_mapped(window));
    EXPECT_TRUE(drain().empty());
    // Destroying it here still tells the procedure once more and forgets it.
    received().clear();
    // The local destroy sends WM_DESTROY once more and forgets the handle, so TearDown must not
    // destroy it again.
    ASSERT_TRUE(Platform::destroy_window(window));
    EXPECT_EQ(codes(received()), (std::vector<std::uint32_t>{Platform::WM_DESTROY}));
    EXPECT_EQ(Platform::get_dc(window), nullptr);
    window = nullptr;
}

// Each test gets a 32 x 32 window with a pixel format already set. Contexts registered through
// keep() are deleted in TearDown after nothing is made current, before the base TearDown destroys
// the window.
class PlatformContextTest : public PlatformWindowTest {
protected:
    void SetUp() override {
        PlatformWindowTest::SetUp();
        create(Platform::WS_POPUP, 0, 0, 32, 32);
        dc = Platform::get_dc(window);
        // The ASSERT ends the test when the screen has no suitable format, since no context could
        // be made without one.
        ASSERT_TRUE(Platform::set_pixel_format(dc, first_window_format(dc), nullptr));
    }
    void TearDown() override {
        Platform::wgl_make_current(nullptr, nullptr);
        for (Platform::RenderContextHandle c : contexts)
            Platform::wgl_delete_context(c);
        PlatformWindowTest::TearDown();
    }
    // A null result is not recorded, so TearDown deletes only contexts that were actually created.
    Platform::RenderContextHandle keep(Platform::RenderContextHandle context) {
        if (context != nullptr)
            contexts.push_back(context);
        return context;
    }

    Platform::DeviceContextHandle dc = nullptr;
    std::vector<Platform::RenderContextHandle> contexts;
};

TEST_F(PlatformContextTest, LegacyContextBecomesCurrentAndIsReleasedOnDelete) {
    // This context is not passed to keep() because the test deletes it itself, and a second delete
    // would fail.
    Platform::RenderContextHandle legacy = Platform::wgl_create_context(dc);
    ASSERT_NE(legacy, nullptr);
    ASSERT_TRUE(Platform::wgl_make_current(dc, legacy));
    const GLubyte* version = glGetString(GL_VERSION);
    ASSERT_NE(version, nullptr);
    int calls = Testing::make_current_calls();
    // Deleting the current context releases it with exactly one more make-current call, after
    // which no context is current and glGetString returns null.
    EXPECT_TRUE(Platform::wgl_delete_context(legacy));
    EXPECT_EQ(Testing::make_current_calls(), calls + 1);
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
    EXPECT_FALSE(Platform::wgl_delete_context(legacy));
    EXPECT_FALSE(Platform::wgl_make_current(dc, legacy));
}

TEST_F(PlatformContextTest, AttributeContextsGetTheRequestedProfile) {
    // Name-value pairs ending in 0, asking for a 4.0 core-profile debug context.
    const int attributes[] = {Platform::WGL_CONTEXT_MAJOR_VERSION_ARB,
                              4,
                              Platform::WGL_CONTEXT_MINOR_VERSION_ARB,
                              0,
                              Platform::WGL_CONTEXT_LAYER_PLANE_ARB,
                              0,
                              Platform::WGL_CONTEXT_FLAGS_ARB,
                              Platform::WGL_CONTEXT_DEBUG_BIT_ARB,
                              Platform::WGL_CONTEXT_PROFILE_MASK_ARB,
                              Platform::WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                              0};
    ASSERT_TRUE(Platform::wgl_is_extension_supported("WGL_ARB_create_context"));
    Platform::RenderContextHandle core =
        keep(Platform::wgl_create_context_attribs(dc, nullptr, attributes));
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(Platform::wgl_make_current(dc, core));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version[0], '4') << version;
    GLint mask = 0, flags = 0;
    glGetIntegerv(0x9126, &mask);   // GL_CONTEXT_PROFILE_MASK
    glGetIntegerv(0x821E, &flags);  // GL_CONTEXT_FLAGS
    // 0x1 is the core-profile bit of the OpenGL profile mask.
    EXPECT_EQ(mask & 0x1, 0x1);
    EXPECT_EQ(flags & 0x2, 0x2);  // GL_CONTEXT_FLAG_DEBUG_BIT
}

TEST_F(PlatformContextTest, FailedCreationReturnsNullAndTheProcessGoesOn) {
    // Version 9.9 cannot be created, so creation returns null, for a valid device context and for
    // a null one alike.
    const int impossible[] = {Platform::WGL_CONTEXT_MAJOR_VERSION_ARB, 9,
                              Platform::WGL_CONTEXT_MINOR_VERSION_ARB, 9, 0};
    EXPECT_EQ(Platform::wgl_create_context_attribs(dc, nullptr, impossible), nullptr);
    EXPECT_EQ(Platform::wgl_create_context_attribs(nullptr, nullptr, impossible), nullptr);
    // A window without a pixel format has no configuration to create for.
    Platform::WindowHandle bare =
        Platform::create_window_ex(0, u"platform gl test", u"bare", Platform::WS_POPUP, 0, 0, 8, 8,
                                   nullptr, nullptr, nullptr, nullptr);
    // A window without a pixel format can neither get a context nor swap buffers.
    EXPECT_EQ(Platform::wgl_create_context(Platform::get_dc(bare)), nullptr);
    EXPECT_FALSE(Platform::swap_buffers(Platform::get_dc(bare)));
    Platform::destroy_window(bare);
    // Still usable afterwards.
    EXPECT_NE(keep(Platform::wgl_create_context(dc)), nullptr);
}

TEST_F(PlatformContextTest, ExtensionNamesMapToTheScreensAndSwapIntervalFollowsThem) {
    EXPECT_FALSE(Platform::wgl_is_extension_supported("WGL_EXT_no_such_thing"));
    EXPECT_FALSE(Platform::wgl_is_extension_supported(nullptr));
    // With no context current, setting a swap interval fails.
    EXPECT_FALSE(Platform::wgl_swap_interval(0));  // nothing current
    Platform::RenderContextHandle legacy = keep(Platform::wgl_create_context(dc));
    ASSERT_TRUE(Platform::wgl_make_current(dc, legacy));
    bool any = Platform::wgl_is_extension_supported("WGL_EXT_swap_control") ||
               Platform::wgl_is_extension_supported("WGL_MESA_swap_control") ||
               Platform::wgl_is_extension_supported("WGL_SGI_swap_control");
    // Once a context is current, setting either interval succeeds exactly when one of the three
    // swap-control extensions is reported.
    EXPECT_EQ(Platform::wgl_swap_interval(0), any);
    EXPECT_EQ(Platform::wgl_swap_interval(1), any);
    EXPECT_TRUE(Platform::swap_buffers(dc));
}

}  // namespace
