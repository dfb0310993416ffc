// Probes and fake input for tests, through the system's own calls: input is
// injected with SendInput, so it takes the path a user's input takes.

#include <string>

#include "platform/testing/hooks.h"
#include "platform/win32/internal.h"

namespace Platform::Testing {
namespace {

std::u16string window_text(WindowHandle window) {
    HWND native = Win32::native(window);
    int length = GetWindowTextLengthW(native);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(native, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

bool send(INPUT input) {
    return SendInput(1, &input, sizeof input) == 1;
}

INPUT mouse_input(DWORD flags, DWORD data = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    return input;
}

}  // namespace

int make_current_calls() {
    return Win32::make_current_count();
}

bool server_geometry(WindowHandle window, Geometry* geometry) {
    HWND native = Win32::native(window);
    RECT client = {};
    POINT origin = {0, 0};
    if (geometry == nullptr || !GetClientRect(native, &client) || !ClientToScreen(native, &origin))
        return false;
    *geometry = {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    return true;
}

// A minimized window keeps its visible style but is not on the screen.
bool server_is_mapped(WindowHandle window) {
    HWND native = Win32::native(window);
    return IsWindowVisible(native) && !IsIconic(native);
}

std::string server_title(WindowHandle window) {
    std::string out;
    for (char16_t c : window_text(window))
        out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
}

std::string server_utf8_title(WindowHandle window) {
    std::u16string text = window_text(window);
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    int length = static_cast<int>(text.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// Reads what the screen shows, which is what a user sees of the client area.
long server_pixel(WindowHandle window, int x, int y) {
    POINT point = {x, y};
    if (!ClientToScreen(Win32::native(window), &point))
        return -1;
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    if (colour == CLR_INVALID)
        return -1;
    return static_cast<long>((GetRValue(colour) << 16) | (GetGValue(colour) << 8) |
                             GetBValue(colour));
}

bool server_manager_hints(WindowHandle window, ManagerHints* hints) {
    HWND native = Win32::native(window);
    if (hints == nullptr || !IsWindow(native))
        return false;
    LONG style = GetWindowLongW(native, GWL_STYLE);
    LONG ex_style = GetWindowLongW(native, GWL_EXSTYLE);
    HWND owner = GetWindow(native, GW_OWNER);
    hints->transient_for = owner != nullptr ? native_id(Win32::handle(owner)) : 0;
    hints->utility = (ex_style & WS_EX_TOOLWINDOW) != 0;
    hints->undecorated = (style & WS_CAPTION) != WS_CAPTION && (style & WS_POPUP) != 0;
    hints->fixed_size = (style & WS_THICKFRAME) == 0;
    return true;
}

// NOTE: under Wine a window is an X window too, and Wine keeps its id in a
// window property; tools like xdotool want that id. Elsewhere the window's
// own handle is the only id there is.
unsigned long native_id(WindowHandle window) {
    HWND native = Win32::native(window);
    if (!IsWindow(native))
        return 0;
    if (HANDLE x_window = GetPropA(native, "__wine_x11_whole_window"))
        return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(x_window));
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(native));
}

unsigned long native_visual_id(WindowHandle window) {
    HWND native = Win32::native(window);
    HDC dc = GetDC(native);
    int format = GetPixelFormat(dc);
    ReleaseDC(native, dc);
    return format > 0 ? static_cast<unsigned long>(format) : 0;
}

bool fake_motion(int x, int y) {
    // Absolute positions are in 65536ths of the screen; aim at the pixel's
    // middle so that rounding lands on the pixel itself.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width < 1 || height < 1)
        return false;
    INPUT input = mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    input.mi.dx = static_cast<LONG>((2LL * x + 1) * 65536 / (2LL * width));
    input.mi.dy = static_cast<LONG>((2LL * y + 1) * 65536 / (2LL * height));
    return send(input);
}

bool fake_button(int button, bool press) {
    switch (button) {
        case 1:
            return send(mouse_input(press ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP));
        case 2:
            return send(mouse_input(press ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP));
        case 3:
            return send(mouse_input(press ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP));
        case 4:
        case 5:
        case 6:
        case 7: {
            // A wheel notch is one press; its release carries nothing.
            if (!press)
                return true;
            int delta = (button == 4 || button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
            DWORD flags = button <= 5 ? MOUSEEVENTF_WHEEL : MOUSEEVENTF_HWHEEL;
            return send(mouse_input(flags, static_cast<DWORD>(delta)));
        }
        default:
            return false;
    }
}

bool fake_key(int virtual_key, bool press) {
    if (virtual_key <= 0 || virtual_key > 0xFE)
        return false;
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtual_key);
    input.ki.wScan =
        static_cast<WORD>(MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_VSC));
    input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
    switch (virtual_key) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
            break;
        default:
            break;
    }
    return send(input);
}

// The close box and Alt+F4 both arrive as this system command, which the
// default procedure turns into WM_CLOSE.
bool send_close_request(WindowHandle window) {
    return PostMessageW(Win32::native(window), WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

// A window belongs to the thread that made it: no other program can destroy
// it, so there is nothing to stand in for here.
bool destroy_from_another_client(WindowHandle) {
    return false;
}

// No other program can hold this one's keyboard the way an X client's grab
// does; the system moves the focus instead.
bool grab_keyboard_elsewhere(bool) {
    return false;
}

// Configure notifications are an X11 matter; a Windows window hears of its
// geometry only from the system.
bool send_synthetic_configure(WindowHandle, int, int, int, int) {
    return false;
}

// The system itself manages every window.
bool window_manager_running() {
    return true;
}

// Injected input is queued before SendInput returns; nothing is buffered on
// the way.
void sync() {}

}  // namespace Platform::Testing
