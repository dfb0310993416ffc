// Time from exec to the first swapped frame, and where it goes. Starts each
// program in turn with the start-up trace on (IK_TRACE_STARTUP), reads its
// trace lines from standard error until "first frame", then ends it. Prints,
// per program, the median time from exec to each traced phase over the runs;
// then each program beside the floor (the first program), phase by phase:
// each phase's own time (from the phase traced before it in that program to
// its end) and the difference, so that a change that moves one phase shows
// where; and the ratio of the first frames' medians.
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

// A phase's end and its own time in one program; absent when not traced.
struct Cell {
    bool traced = false;
    double end = 0.0;
    double own = 0.0;
};

std::vector<Cell> cells_of(const Run& run, const std::vector<std::string>& phases) {
    std::vector<Cell> cells(phases.size());
    double before = 0.0;
    for (const auto& [phase, end] : run) {
        const auto at = std::find(phases.begin(), phases.end(), phase) - phases.begin();
        cells[static_cast<std::size_t>(at)] = Cell{true, end, end - before};
        before = end;
    }
    return cells;
}

std::string column(const Cell& cell, double Cell::*field) {
    char text[32];
    if (!cell.traced)
        return "";
    std::snprintf(text, sizeof text, "%.1f", cell.*field);
    return text;
}

// A Markdown table of the two programs' phases in the order they run: the
// program's own order, with the floor's phases it lacks where the floor has
// them.
void print_beside(const Run& floor, const Run& program) {
    std::vector<std::string> phases;
    for (const auto& traced : program)
        phases.push_back(traced.first);
    std::size_t at = 0;
    for (const auto& traced : floor) {
        const auto found = std::find(phases.begin(), phases.end(), traced.first);
        if (found == phases.end())
            phases.insert(phases.begin() + static_cast<std::ptrdiff_t>(at++), traced.first);
        else
            at = static_cast<std::size_t>(found - phases.begin()) + 1;
    }
    const std::vector<Cell> left = cells_of(floor, phases);
    const std::vector<Cell> right = cells_of(program, phases);
    std::printf(
        "| phase (exec to its end) | floor: ends | floor: own | program: ends | "
        "program: own | own, difference |\n|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < phases.size(); ++i) {
        std::string difference;
        if (left[i].traced && right[i].traced) {
            char text[32];
            std::snprintf(text, sizeof text, "%+.1f", right[i].own - left[i].own);
            difference = text;
        }
        std::printf("| %s | %s | %s | %s | %s | %s |\n", phases[i].c_str(),
                    column(left[i], &Cell::end).c_str(), column(left[i], &Cell::own).c_str(),
                    column(right[i], &Cell::end).c_str(), column(right[i], &Cell::own).c_str(),
                    difference.c_str());
    }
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

    std::vector<Run> typical;
    std::vector<double> first_frames;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        typical.push_back(medians(runs[i]));
        std::vector<double> firsts;
        for (const Run& run : runs[i])
            firsts.push_back(run.back().second);
        first_frames.push_back(median(firsts));
        std::printf("%s: first frame median %.1f ms of %d runs, %.1f to %.1f ms\n", commands[i][0],
                    first_frames.back(), rounds, *std::min_element(firsts.begin(), firsts.end()),
                    *std::max_element(firsts.begin(), firsts.end()));
    }
    for (std::size_t i = 1; i < commands.size(); ++i) {
        std::printf("\n%s beside %s, medians, ms:\n\n", commands[i][0], commands[0][0]);
        print_beside(typical[0], typical[i]);
        std::printf("\nfirst frame: %.2f times the floor's\n", first_frames[i] / first_frames[0]);
    }
    return 0;
}
