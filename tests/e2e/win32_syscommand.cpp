// Sends the demo's window a command of its window menu, as its title-bar
// buttons and the taskbar do, or a message of the range Windows leaves to
// applications, as any other program may post (app0 is WM_APP, app1 the
// next); the end-to-end suite runs it under Wine beside the Windows build.
// Exit status 0 once the message is posted.
//   win32_syscommand minimize|maximize|restore|close|app0|app1

#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const struct {
        const char* name;
        UINT message;
        WPARAM command;
    } commands[] = {{"minimize", WM_SYSCOMMAND, SC_MINIMIZE},
                    {"maximize", WM_SYSCOMMAND, SC_MAXIMIZE},
                    {"restore", WM_SYSCOMMAND, SC_RESTORE},
                    {"close", WM_SYSCOMMAND, SC_CLOSE},
                    {"app0", WM_APP, 0},
                    {"app1", WM_APP + 1, 0}};
    if (argc == 2) {
        for (const auto& c : commands) {
            if (std::strcmp(argv[1], c.name) != 0)
                continue;
            HWND window = FindWindowW(nullptr, L"Inverse Kinematics - Tovald - 2014");
            if (window == nullptr) {
                std::fprintf(stderr, "win32_syscommand: no window of the demo\n");
                return 1;
            }
            return PostMessageW(window, c.message, c.command, 0) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "usage: win32_syscommand minimize|maximize|restore|close|app0|app1\n");
    return 2;
}
