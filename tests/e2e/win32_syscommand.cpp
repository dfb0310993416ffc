// Sends the demo's window a command of its window menu, as its title-bar
// buttons and the taskbar do; the end-to-end suite runs it under Wine beside
// the Windows build. Exit status 0 once the command is posted.
//   win32_syscommand minimize|maximize|restore|close

#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const struct {
        const char* name;
        WPARAM command;
    } commands[] = {{"minimize", SC_MINIMIZE},
                    {"maximize", SC_MAXIMIZE},
                    {"restore", SC_RESTORE},
                    {"close", SC_CLOSE}};
    if (argc == 2) {
        for (const auto& c : commands) {
            if (std::strcmp(argv[1], c.name) != 0)
                continue;
            HWND window = FindWindowW(nullptr, L"Inverse Kinematics - Tovald - 2014");
            if (window == nullptr) {
                std::fprintf(stderr, "win32_syscommand: no window of the demo\n");
                return 1;
            }
            return PostMessageW(window, WM_SYSCOMMAND, c.command, 0) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "usage: win32_syscommand minimize|maximize|restore|close\n");
    return 2;
}
