// Time from exec to the first swapped frame, and where it goes. Starts each
// program in turn with the start-up trace on (IK_TRACE_STARTUP), reads its
// trace lines from standard error until "first frame", then ends it. Prints,
// per program, the median time from exec to each traced phase over the runs,
// and the ratio of the first frames' medians to the first program's floor.
//   first_frame RUNS FLOOR_COMMAND -- COMMAND [-- COMMAND...]
// For example, with a Release build in build/bench:
//   first_frame 9 build/bench/bench/bare_pipeline -- build/bench/app/ik-demo

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

double now_seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run: each phase's name and its time since exec in milliseconds, in the
// order traced. Empty when the program ended before its first frame.
using Run = std::vector<std::pair<std::string, double>>;

Run run_once(const std::vector<char*>& command) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        std::perror("first_frame: pipe");
        std::exit(1);
    }
    const double start = now_seconds();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        setenv("IK_TRACE_STARTUP", "1", 1);
        execv(command[0], command.data());
        std::perror("first_frame: exec");
        _exit(127);
    }
    close(pipe_ends[1]);
    Run run;
    std::FILE* trace = fdopen(pipe_ends[0], "r");
    char line[512];
    const char prefix[] = "ik-demo: trace ";
    while (std::fgets(line, sizeof line, trace) != nullptr) {
        if (std::strncmp(line, prefix, sizeof prefix - 1) != 0)
            continue;
        char* rest = nullptr;
        const double at = std::strtod(line + sizeof prefix - 1, &rest);
        std::string phase = rest != nullptr ? rest : "";
        phase.erase(0, phase.find_first_not_of(' '));
        phase.erase(phase.find_last_not_of("\r\n") + 1);
        run.emplace_back(phase, (at - start) * 1000.0);
        if (phase == "first frame")
            break;
    }
    kill(child, SIGTERM);
    std::fclose(trace);
    int status = 0;
    waitpid(child, &status, 0);
    if (run.empty() || run.back().first != "first frame")
        run.clear();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The median time of each phase, in the order of the first run.
Run medians(const std::vector<Run>& runs) {
    Run result;
    for (const auto& phase : runs.front()) {
        std::vector<double> times;
        for (const Run& run : runs) {
            for (const auto& traced : run) {
                if (traced.first == phase.first) {
                    times.push_back(traced.second);
                    break;
                }
            }
        }
        result.emplace_back(phase.first, median(times));
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    if (rounds < 1 || commands.size() < 2 ||
        std::any_of(commands.begin(), commands.end(), [](const auto& c) { return c.empty(); })) {
        std::fprintf(stderr, "usage: first_frame RUNS FLOOR_COMMAND -- COMMAND [-- COMMAND...]\n");
        return 2;
    }
    for (auto& command : commands)
        command.push_back(nullptr);

    // In turns, so that a slow spell of the machine falls on every program.
    std::vector<std::vector<Run>> runs(commands.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            Run run = run_once(commands[i]);
            if (run.empty()) {
                std::fprintf(stderr, "first_frame: %s ended before its first frame\n",
                             commands[i][0]);
                return 1;
            }
            runs[i].push_back(std::move(run));
        }
    }

    std::vector<double> first_frames;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::printf("%s, medians of %d runs, ms since exec (phase's own time):\n", commands[i][0],
                    rounds);
        double before = 0.0;
        for (const auto& phase : medians(runs[i])) {
            std::printf("  %8.1f (%6.1f)  %s\n", phase.second, phase.second - before,
                        phase.first.c_str());
            before = phase.second;
        }
        std::vector<double> firsts;
        for (const Run& run : runs[i])
            firsts.push_back(run.back().second);
        std::printf("  first frame: median %.1f ms, %.1f to %.1f ms\n", median(firsts),
                    *std::min_element(firsts.begin(), firsts.end()),
                    *std::max_element(firsts.begin(), firsts.end()));
        first_frames.push_back(median(firsts));
    }
    for (std::size_t i = 1; i < commands.size(); ++i)
        std::printf("%s / %s, first frame: %.2f\n", commands[i][0], commands[0][0],
                    first_frames[i] / first_frames[0]);
    return 0;
}
