#pragma once

// A virtual X server of a test's own, on a display number it picks itself.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

// Xvfb with -noreset and the given further arguments, stopped at the end.
class XServer {
public:
    explicit XServer(const std::vector<std::string>& arguments) {
        int channel[2];
        if (pipe(channel) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(channel[0]);
            const int null_fd = open("/dev/null", O_WRONLY);
            if (null_fd >= 0) {
                dup2(null_fd, 1);
                dup2(null_fd, 2);
            }
            std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(channel[1]),
                                              "-noreset"};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(channel[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        const auto begin = std::chrono::steady_clock::now();
        pollfd readable = {channel[0], POLLIN, 0};
        while (pid_ > 0 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20) &&
               poll(&readable, 1, 100) >= 0) {
            char c = 0;
            if ((readable.revents & (POLLIN | POLLHUP)) == 0)
                continue;
            if (read(channel[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(channel[0]);
        if (!number.empty())
            name = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty when the server did not come up.
    std::string name;

private:
    pid_t pid_ = -1;
};

}  // namespace test_support
