#pragma once

#include "kinematics/body.h"

// The tip counts as on its goal strictly closer than this, in scene units.
constexpr float converged_distance = 0.001f;
// Solver iterations a frame that has not converged runs.
constexpr int iterations_per_update = 10;
// Iterations without convergence after which the arm starts again from a
// random pose.
constexpr int iterations_before_restart = 100;

// The demo's one figure and its solving state.
extern Sinew::Body* arm;
extern Sinew::Effector* effector;
extern int iterations_spent;
// What the solving has done since build_arm, for showing it: the solver's
// iterations in all, and the random restarts among them.
extern long long iterations_run;
extern int random_restarts;

// Builds the five-link arm with its goal at (1, 0, 1). A previous arm is
// deleted and the iteration budget starts afresh.
void build_arm();

// One frame of solving: nothing once the tip is within 0.001 of the goal,
// else 10 iterations, after a random restart when 100 iterations did not do.
void update_arm();
