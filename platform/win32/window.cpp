// Window classes, windows and the message queue on Win32: each call is the
// system call it is named after. Only the window procedure needs a hop: the
// system calls one procedure of its own signature, which hands each message
// to the procedure the class was registered with.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure_internal.h"
#include "platform/win32/internal.h"

namespace Platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text passes through as it is");
static_assert(sizeof(Rect) == sizeof(RECT), "rectangles pass through as they are");
static_assert(sizeof(MinMaxInfo) == sizeof(MINMAXINFO), "size limits pass through as they are");
static_assert(sizeof(WParam) == sizeof(WPARAM) && sizeof(LParam) == sizeof(LPARAM) &&
                  sizeof(LResult) == sizeof(LRESULT),
              "message parameters pass through as they are");

namespace Win32 {
namespace {

struct State {
    // Procedures by class name, and by window once a window has had one.
    std::map<std::u16string, WindowProcedure> classes;
    std::map<HWND, WindowProcedure> windows;
};

State& state() {
    static State s;
    return s;
}

const wchar_t* wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

HINSTANCE module_or(InstanceHandle instance) {
    return instance != nullptr ? reinterpret_cast<HINSTANCE>(instance) : GetModuleHandleW(nullptr);
}

WindowProcedure procedure_of(HWND window) {
    State& s = state();
    auto found = s.windows.find(window);
    if (found != s.windows.end())
        return found->second;
    // The first messages (WM_NCCREATE, WM_GETMINMAXINFO) arrive before
    // CreateWindowExW returns the handle.
    wchar_t name[256] = {0};
    if (GetClassNameW(window, name, 256) == 0)
        return nullptr;
    auto by_class = s.classes.find(reinterpret_cast<const char16_t*>(name));
    if (by_class == s.classes.end())
        return nullptr;
    s.windows[window] = by_class->second;
    return by_class->second;
}

// NOTE: the X server grabs the pointer for a window while one of its buttons
// is held, so a release outside still reaches it; Windows does so only for a
// window that asks. Ask on every press and let go once no button is held.
void follow_buttons(HWND window, UINT message, WPARAM first) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            SetCapture(window);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if ((first & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == window)
                ReleaseCapture();
            break;
        default:
            break;
    }
}

// NOTE: a per-monitor DPI-aware window moved to a monitor of another DPI is
// told the rectangle that keeps its size to the eye; taking it is the
// system's convention, and the new size then arrives as WM_SIZE.
void follow_dpi(HWND window, UINT message, LPARAM second) {
    if (message != WM_DPICHANGED || second == 0)
        return;
    const RECT* r = reinterpret_cast<const RECT*>(second);
    SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// NOTE: the GL's loss and return are notices of the browser's backend. Their
// numbers lie in the range Windows leaves to applications, where any program
// may post any number to any window; arriving here they are that, and the
// default procedure gets them instead of the window's.
bool posted_by_others(UINT message) {
    return message == WM_GLCONTEXTLOST || message == WM_GLCONTEXTRESTORED;
}

LRESULT CALLBACK system_procedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (posted_by_others(message))
        return DefWindowProcW(window, message, first, second);
    follow_buttons(window, message, first);
    follow_dpi(window, message, second);
    WindowProcedure procedure = procedure_of(window);
    LRESULT result = procedure != nullptr ? procedure(handle(window), message, first, second)
                                          : DefWindowProcW(window, message, first, second);
    if (message == WM_NCDESTROY)
        state().windows.erase(window);
    return result;
}

MSG to_native(const Message& message) {
    MSG native = {};
    native.hwnd = Win32::native(message.window);
    native.message = message.message;
    native.wParam = message.first;
    native.lParam = message.second;
    native.time = message.time;
    native.pt = {message.point.x, message.point.y};
    return native;
}

}  // namespace
}  // namespace Win32

std::uint16_t register_class(const WindowClass* window_class) {
    if (window_class == nullptr || window_class->class_name == nullptr)
        return 0;
    WNDCLASSW native = {};
    native.style = window_class->style;
    native.lpfnWndProc = &Win32::system_procedure;
    native.cbClsExtra = window_class->class_extra;
    native.cbWndExtra = window_class->window_extra;
    native.hInstance = Win32::module_or(window_class->instance);
    native.hIcon = reinterpret_cast<HICON>(window_class->icon);
    // Without an icon of its own the window shows the program's (resource 1),
    // in its title bar and on the taskbar, as Explorer shows the file.
    if (native.hIcon == nullptr)
        native.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    native.hCursor = reinterpret_cast<HCURSOR>(window_class->cursor);
    native.hbrBackground = reinterpret_cast<HBRUSH>(window_class->background);
    native.lpszMenuName = Win32::wide(window_class->menu_name);
    native.lpszClassName = Win32::wide(window_class->class_name);
    ATOM atom = RegisterClassW(&native);
    if (atom != 0)
        Win32::state().classes[window_class->class_name] = window_class->procedure;
    return atom;
}

bool unregister_class(const char16_t* class_name, InstanceHandle instance) {
    if (class_name == nullptr)
        return false;
    if (!UnregisterClassW(Win32::wide(class_name), Win32::module_or(instance)))
        return false;
    Win32::state().classes.erase(class_name);
    return true;
}

WindowHandle create_window_ex(std::uint32_t ex_style, const char16_t* class_name,
                              const char16_t* title, std::uint32_t style, int x, int y, int width,
                              int height, WindowHandle parent, MenuHandle menu,
                              InstanceHandle instance, void* creation_data) {
    HWND window =
        CreateWindowExW(ex_style, Win32::wide(class_name), Win32::wide(title), style, x, y, width,
                        height, Win32::native(parent), reinterpret_cast<HMENU>(menu),
                        Win32::module_or(instance), creation_data);
    return Win32::handle(window);
}

bool destroy_window(WindowHandle window) {
    return DestroyWindow(Win32::native(window)) != 0;
}

DeviceContextHandle get_dc(WindowHandle window) {
    return reinterpret_cast<DeviceContextHandle>(GetDC(Win32::native(window)));
}

int release_dc(WindowHandle window, DeviceContextHandle dc) {
    return ReleaseDC(Win32::native(window), Win32::native(dc));
}

LResult def_window_proc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    Record::default_message(message);
    return DefWindowProcW(Win32::native(window), message, first, second);
}

LResult send_message(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    return SendMessageW(Win32::native(window), message, first, second);
}

bool adjust_window_rect(Rect* rect, std::uint32_t style, bool menu) {
    return rect != nullptr && AdjustWindowRect(reinterpret_cast<RECT*>(rect), style, menu) != 0;
}

std::int32_t get_window_long(WindowHandle window, int index) {
    return GetWindowLongW(Win32::native(window), index);
}

bool move_window(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    return MoveWindow(Win32::native(window), x, y, width, height, repaint) != 0;
}

bool show_window(WindowHandle window, int command) {
    Record::show_call({false, command, 0, 0});
    return ShowWindow(Win32::native(window), command) != 0;
}

// NOTE: a blended show takes the keyboard like ShowWindow(SW_SHOW) does;
// AnimateWindow activates the window only when asked to.
bool animate_window(WindowHandle window, std::uint32_t time_ms, std::uint32_t flags) {
    Record::show_call({true, 0, time_ms, flags});
    if ((flags & AW_HIDE) == 0)
        flags |= AW_ACTIVATE;
    return AnimateWindow(Win32::native(window), time_ms, flags) != 0;
}

std::uint32_t get_dpi_for_window(WindowHandle window) {
    // Windows 10 1607 and later know a window's own DPI; before, there is one
    // for the whole system.
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto get_dpi = reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (get_dpi != nullptr) {
        const UINT dpi = get_dpi(Win32::native(window));
        if (dpi != 0)
            return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<std::uint32_t>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

bool set_window_text(WindowHandle window, const char16_t* text) {
    return SetWindowTextW(Win32::native(window), Win32::wide(text)) != 0;
}

CursorHandle load_cursor(InstanceHandle instance, int id) {
    return reinterpret_cast<CursorHandle>(
        LoadCursorW(reinterpret_cast<HINSTANCE>(instance), MAKEINTRESOURCEW(id)));
}

BrushHandle get_stock_object(int id) {
    return reinterpret_cast<BrushHandle>(GetStockObject(id));
}

bool peek_message(Message* message, WindowHandle filter, std::uint32_t first_message,
                  std::uint32_t last_message, std::uint32_t remove) {
    MSG native = {};
    if (!PeekMessageW(&native, Win32::native(filter), first_message, last_message, remove))
        return false;
    if (message != nullptr) {
        *message = {
            Win32::handle(native.hwnd), native.message, native.wParam, native.lParam, native.time,
            {native.pt.x, native.pt.y}};
    }
    return true;
}

bool translate_message(const Message* message) {
    if (message == nullptr)
        return false;
    MSG native = Win32::to_native(*message);
    return TranslateMessage(&native) != 0;
}

LResult dispatch_message(const Message* message) {
    if (message == nullptr)
        return 0;
    MSG native = Win32::to_native(*message);
    return DispatchMessageW(&native);
}

namespace Native {

// NOTE: started from Explorer, a console program gets a console window of its
// own, which closes as the program exits, taking the line on standard error
// with it. Only then does the line wait in a box; a console shared with a
// shell (or none, as under a pipe) keeps the line readable.
void show_failure(const char* title, const char* line) {
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1)
        return;
    auto wide = [](const char* text) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
        std::wstring out(static_cast<std::size_t>(std::max(length, 1)), L'\0');
        if (length > 0)
            MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), length);
        return out;
    };
    MessageBoxW(nullptr, wide(line).c_str(), wide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace Native

}  // namespace Platform
