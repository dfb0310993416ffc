#pragma once

#include <deque>
#include <string>
#include <vector>

#include "kinematics/body.h"

// What the solver panel shows of the arm's solving, free of any window or GL:
// read from the body, its effector and the solving's counters as they are,
// changing none of them. The panel reads once a frame while it is shown and
// not at all while it is hidden, so its plot starts afresh when shown.

enum class SolverState {
    // The tip is within the threshold: the next update leaves the arm alone.
    converged,
    solving,
    // A random restart came less than restart_seconds ago.
    restarted,
};

// The counters update_arm keeps.
struct SolvingCounters {
    long long iterations_run = 0;
    int random_restarts = 0;
    int iterations_spent = 0;
};

// The counters of the demo's arm now (app/arm.h).
SolvingCounters arm_counters();

// One degree of freedom as its bar shows it: the bar spans the limits, or
// where there are none the (-360, 360) an angle is wrapped into.
struct JointBar {
    // The joint's kind and the axis, "hinge x".
    std::string name;
    // The shown value, in degrees.
    float value = 0;
    float low = 0;
    float high = 0;
    bool limited = false;

    // Where the value lies along the bar, 0 at low to 1 at high; a value
    // beyond either end (not yet constrained) is at that end.
    float fraction() const;
};

// A frame's distance for the plot, and whether a restart came before it.
struct PlotPoint {
    double seconds = 0;
    float distance = 0;
    bool restart = false;
};

// A text line of the panel: what, in one colour, and its value beside it.
struct PanelLine {
    std::string label;
    std::string value;
};

class SolverPanel {
public:
    // The plot's span, and how long the state reads "restarted" after a restart.
    static constexpr double plot_seconds = 5.0;
    static constexpr double restart_seconds = 1.0;
    // The plot's log scale runs from plot_low at its bottom to plot_high at its
    // top; distances beyond are drawn at the edge.
    static constexpr float plot_low = 1e-5f;
    static constexpr float plot_high = 10.0f;

    // Starts watching from the counters as they are: an empty plot, and
    // iterations counted from here.
    void start(const SolvingCounters& counters);
    // One frame's reading at `seconds` of a steady clock.
    void read(const Sinew::Body& body, const Sinew::Effector& effector,
              const SolvingCounters& counters, double seconds);

    // The text lines: the state, the distance and the threshold, the
    // iterations of this frame and those spent against the restart's budget,
    // and the restarts.
    std::vector<PanelLine> lines() const;
    // The lines as one sentence, for assistive technology.
    std::string summary() const;

    SolverState state = SolverState::solving;
    // From the tip, at its shown values, to the goal, as update_arm measures it.
    float distance = 0;
    // Iterations since the reading before, or since start for the first.
    int iterations_this_frame = 0;
    int iterations_spent = 0;
    int restarts = 0;
    // The readings of the last plot_seconds, oldest first.
    std::deque<PlotPoint> history;
    // Every enabled degree of freedom, joints in the body's order.
    std::vector<JointBar> joints;
    // The time of the latest reading.
    double now = 0;

private:
    SolvingCounters seen_;
    // When the latest restart was seen; none yet.
    double restart_at_ = -1e300;
};

// Height on the plot, 0 at its bottom to 1 at its top, of a distance on the
// log scale from plot_low to plot_high. Zero, and anything not a positive
// number, lies at the bottom.
float plot_height(float distance);

// A distance as the panel writes it: three significant digits.
std::string distance_text(float distance);

const char* state_name(SolverState state);
