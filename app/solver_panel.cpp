/*
 * Turns the body, its effector and the solving's counters into the panel's figures once a frame.
 * read compares the counters with those stored by the reading before to find this frame's
 * iterations and any restart, picks the state, appends to a history trimmed to plot_seconds, and
 * rebuilds one bar per enabled degree of freedom. start must come first, since those differences
 * are taken against the counters it stores.
 */
#include "app/solver_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/arm.h"

namespace {

// A joint's kind as the panel names it.
const char* kind_of(const Sinew::JointBase& joint) {
    if (dynamic_cast<const Sinew::JointBall*>(&joint) != nullptr)
        return "ball";
    if (dynamic_cast<const Sinew::JointHinge*>(&joint) != nullptr)
        return "hinge";
    if (dynamic_cast<const Sinew::JointTwist*>(&joint) != nullptr)
        return "twist";
    if (dynamic_cast<const Sinew::JointUniv*>(&joint) != nullptr)
        return "universal";
    return "joint";
}

// An unlimited angle is wrapped into (-360, 360); a slide without limits has
// no span of its own, and is shown over one unit either way.
constexpr float angle_span = 360.0f;
constexpr float slide_span = 1.0f;

}  // namespace

SolvingCounters arm_counters() {
    return {iterations_run, random_restarts, iterations_spent};
}

float JointBar::fraction() const {
    // Also taken for equal or NaN limits, putting the tick mid-bar; otherwise low -360, high 360
    // and value 90 give 450 / 720 = 0.625.
    if (!(high > low))
        return 0.5f;
    return std::clamp((value - low) / (high - low), 0.0f, 1.0f);
}

void SolverPanel::start(const SolvingCounters& counters) {
    seen_ = counters;
    history.clear();
    // So far back that seconds - restart_at_ stays above restart_seconds until a restart is seen.
    restart_at_ = -1e300;
    iterations_this_frame = 0;
}

void SolverPanel::read(const Sinew::Body& body, const Sinew::Effector& effector,
                       const SolvingCounters& counters, double seconds) {
    now = seconds;
    distance = (effector.world_position(Sinew::Values::shown) - effector.goal).length();
    iterations_this_frame = static_cast<int>(counters.iterations_run - seen_.iterations_run);
    iterations_spent = counters.iterations_spent;
    restarts = counters.random_restarts;
    // Any change in the restart count is a restart, so several between two readings mark one
    // point.
    const bool restart = counters.random_restarts != seen_.random_restarts;
    if (restart)
        restart_at_ = seconds;
    seen_ = counters;
    // Converged outranks a recent restart: a restart seen at 10.0 s reads restarted at 10.6 s and
    // solving at 11.2 s, unless the tip is within the threshold.
    if (distance < converged_distance)
        state = SolverState::converged;
    else if (seconds - restart_at_ < restart_seconds)
        state = SolverState::restarted;
    else
        state = SolverState::solving;

    history.push_back({seconds, distance, restart});
    // The point just pushed has age 0, so it always stays and history is never empty after a read.
    while (!history.empty() && seconds - history.front().seconds > plot_seconds)
        history.pop_front();

    joints.clear();
    for (const Sinew::JointBase* joint : body.joints) {
        const char* kind = kind_of(*joint);
        const char* axes[] = {" x", " y", " z", " slide"};
        // Counts every degree of freedom, enabled or not, so a name tells the axis by its
        // position; the fourth is the slide.
        int axis = 0;
        joint->for_each_dof([&](const Sinew::JointBase::DOFBase& dof) {
            const bool slide = axis == 3;
            if (dof.enabled) {
                JointBar bar;
                bar.name = std::string(kind) + axes[axis];
                bar.value = dof.value_shown;
                bar.limited = dof.limited;
                const float span = slide ? slide_span : angle_span;
                bar.low = dof.limited ? dof.limit_low : -span;
                bar.high = dof.limited ? dof.limit_high : span;
                joints.push_back(bar);
            }
            ++axis;
        });
    }
}

std::vector<PanelLine> SolverPanel::lines() const {
    // The desktop view colours values by these label strings, so renaming a label changes its
    // colour.
    return {
        {"state", state_name(state)},
        {"distance", distance_text(distance)},
        {"threshold", distance_text(converged_distance)},
        {"iterations", std::to_string(iterations_this_frame) + " this frame"},
        {"spent",
         std::to_string(iterations_spent) + " of " + std::to_string(iterations_before_restart)},
        {"restarts", std::to_string(restarts)},
    };
}

std::string SolverPanel::summary() const {
    return std::string("Solver ") + state_name(state) + ", distance " + distance_text(distance) +
           ", threshold " + distance_text(converged_distance) + ", " +
           std::to_string(iterations_this_frame) + " iterations this frame, " +
           std::to_string(iterations_spent) + " of " + std::to_string(iterations_before_restart) +
           " spent, " + std::to_string(restarts) +
           (restarts == 1 ? " random restart." : " random restarts.");
}

float plot_height(float distance) {
    if (!(distance > 0.0f))
        return 0.0f;
    const double low = std::log10(static_cast<double>(SolverPanel::plot_low));
    const double high = std::log10(static_cast<double>(SolverPanel::plot_high));
    // With log10 of plot_low at -5 and of plot_high at 1, a distance of 0.01 lies at (-2 + 5) / 6
    // = 0.5.
    const double at = (std::log10(static_cast<double>(distance)) - low) / (high - low);
    return static_cast<float>(std::clamp(at, 0.0, 1.0));
}

std::string distance_text(float distance) {
    char text[32];
    // %.3g switches to exponent form for large or tiny values, so 1234.5 reads "1.23e+03".
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(distance));
    return text;
}

const char* state_name(SolverState state) {
    switch (state) {
        case SolverState::converged:
            return "converged";
        case SolverState::restarted:
            return "restarted";
        case SolverState::solving:
            break;
    }
    return "solving";
}
