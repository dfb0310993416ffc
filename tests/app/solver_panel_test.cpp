/*
 * Tests for SolverPanel, which turns the arm's solver into numbers to show: the tip's distance to
 * the goal, a state, iteration and restart counts, a plot of recent readings, a bar per joint, and
 * lines of text. The fixture builds the arm and starts the panel from the arm's counters as they
 * then stand. Each test moves the goal or runs update_arm, then calls read with a time in seconds.
 * It checks what the panel worked out from the difference between the counters and its baseline,
 * and that reading leaves the arm untouched.
 */
#include "app/solver_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/arm.h"
#include "tests/app/arm_values.h"

namespace {

using Sinew::Values;

// Farther than 2.5 from the ball joint at (0, 0.5, 0): never reached.
const Vec3f unreachable(5, 0.5f, 0);

class SolverPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        build_arm();
        // start takes the counters left by build_arm as the baseline, so iterations run before it
        // are never counted as this frame's.
        panel.start(arm_counters());
    }
    void TearDown() override {
        // Both pointers are nulled with the deleted arm, so neither is left pointing at freed
        // memory between tests.
        delete arm;
        arm = nullptr;
        effector = nullptr;
    }
    // The seconds given are the reading's time stamp; the plot's five-second window and the
    // one-second restart display are measured from them.
    void read(double seconds) { panel.read(*arm, *effector, arm_counters(), seconds); }

    SolverPanel panel;
};

// The goal placed by hand at known offsets from the tip: the panel's distance
// and state are those update_arm goes by, 0.001 itself not yet converged.
TEST_F(SolverPanelTest, DistanceAndStateAreTheTipsToTheGoalAsTheConvergenceTestSeesThem) {
    const Vec3f tip = effector->world_position(Values::shown);
    const struct {
        Vec3f offset;
        float distance;
        SolverState state;
    } cases[] = {
        {Vec3f(0, 0, 0), 0.0f, SolverState::converged},
        {Vec3f(0.0003f, 0, 0.0004f), 0.0005f, SolverState::converged},
        {Vec3f(0.3f, 0.4f, 0), 0.5f, SolverState::solving},
        {Vec3f(0, -1.2f, 0.5f), 1.3f, SolverState::solving},
    };
    for (const auto& c : cases) {
        // The expected distance is the offset's length, e.g. (0.3, 0.4, 0) gives 0.5; below the
        // 0.001 threshold, 0.0005 counts as converged.
        effector->goal = tip + c.offset;
        read(1.0);
        EXPECT_NEAR(panel.distance, c.distance, 1e-6f) << "offset " << c.distance;
        EXPECT_EQ(panel.state, c.state) << "offset " << c.distance;
    }
    // On the threshold: update_arm solves on, and so the panel says.
    effector->goal = tip;
    // Float rounding could leave the goal just under 0.001 away, which would test the wrong side
    // of the threshold; the assertion makes sure it is not.
    effector->goal[0] += 0.001f;
    const float exact = (effector->world_position(Values::shown) - effector->goal).length();
    ASSERT_GE(exact, 0.001f) << "the goal should lie at least 0.001 away";
    read(1.0);
    EXPECT_EQ(panel.state, SolverState::solving);
}

// An unreachable goal: ten updates of ten iterations, then the eleventh begins
// with a restart. The panel counts what update_arm did between its readings.
TEST_F(SolverPanelTest, ARestartShowsForAMomentAsAStateACountAndOneMarkOnThePlot) {
    effector->goal = unreachable;
    // Each update runs ten iterations against the unreachable goal; after ten frames the budget of
    // 100 is spent, so the eleventh update restarts.
    for (int frame = 1; frame <= 10; ++frame) {
        update_arm();
        read(0.1 * frame);
        EXPECT_EQ(panel.iterations_this_frame, 10) << "frame " << frame;
        EXPECT_EQ(panel.iterations_spent, 10 * frame) << "frame " << frame;
        EXPECT_EQ(panel.restarts, 0) << "frame " << frame;
        EXPECT_EQ(panel.state, SolverState::solving) << "frame " << frame;
    }
    update_arm();
    read(1.1);
    EXPECT_EQ(panel.state, SolverState::restarted);
    EXPECT_EQ(panel.restarts, 1);
    // The restart resets the spent count, and the eleventh update then spends its own ten
    // iterations: 0 + 10.
    EXPECT_EQ(panel.iterations_spent, 10) << "the budget starts again with the restart";
    EXPECT_EQ(panel.iterations_this_frame, 10);
    // One plot point per reading; only the eleventh, index 10, carries the restart mark.
    ASSERT_EQ(panel.history.size(), 11u);
    for (std::size_t i = 0; i < panel.history.size(); ++i)
        EXPECT_EQ(panel.history[i].restart, i == 10) << "point " << i;

    // Still within a second of the restart, then past it.
    update_arm();
    // 2.0 is 0.9 s after the restart read at 1.1, still inside its second; 2.2 is 1.1 s after it
    // and past it.
    read(2.0);
    EXPECT_EQ(panel.state, SolverState::restarted);
    update_arm();
    read(2.2);
    EXPECT_EQ(panel.state, SolverState::solving);
    EXPECT_EQ(panel.restarts, 1);
    EXPECT_FALSE(panel.history.back().restart);
}

// S between two frames adds an update; a converged arm runs none.
TEST_F(SolverPanelTest, IterationsThisFrameCountEveryUpdateSinceTheLastReading) {
    effector->goal = unreachable;
    update_arm();
    update_arm();
    update_arm();
    read(0.0);
    // Three updates of ten since start, with no reading in between, add up to 30.
    EXPECT_EQ(panel.iterations_this_frame, 30);
    EXPECT_EQ(panel.iterations_spent, 30);
    read(0.1);
    EXPECT_EQ(panel.iterations_this_frame, 0) << "no update between the readings";

    // With the goal on the tip, the update runs no iterations and the arm converges.
    effector->goal = effector->world_position(Values::shown);
    update_arm();
    read(0.2);
    EXPECT_EQ(panel.iterations_this_frame, 0);
    EXPECT_EQ(panel.iterations_spent, 0) << "convergence gives the budget back";
    EXPECT_EQ(panel.state, SolverState::converged);

    // Shown again later: counted from the showing, not from the last reading.
    effector->goal = unreachable;
    update_arm();
    update_arm();
    // Starting again resets the baseline and the plot, so the two updates before it are not
    // counted: only the one after, 10.
    panel.start(arm_counters());
    update_arm();
    read(5.0);
    EXPECT_EQ(panel.iterations_this_frame, 10);
    EXPECT_EQ(panel.history.size(), 1u) << "the plot starts afresh";
}

TEST_F(SolverPanelTest, ThePlotHoldsTheLastFiveSeconds) {
    // Readings at 0 to 7; a five-second window from 7 keeps 2 to 7, six points, so a point exactly
    // five seconds old stays.
    for (int second = 0; second <= 7; ++second)
        read(second);
    ASSERT_EQ(panel.history.size(), 6u);
    EXPECT_EQ(panel.history.front().seconds, 2.0);
    EXPECT_EQ(panel.history.back().seconds, 7.0);
}

// The start pose of the arm, its seven degrees of freedom in the body's order.
TEST_F(SolverPanelTest, JointBarsAreTheShownValuesWithinTheirLimits) {
    read(0.0);
    const struct {
        const char* name;
        float value, low, high;
        bool limited;
        float fraction;
    } expected[] = {
        {"ball x", 45, -360, 360, false, 0.5625f}, {"ball y", 0, -360, 360, false, 0.5f},
        {"ball z", 0, -360, 360, false, 0.5f},     {"hinge x", 30, 0, 150, true, 0.2f},
        {"twist y", 0, -90, 90, true, 0.5f},       {"universal x", 0, -80, 80, true, 0.5f},
        {"universal z", 0, -15, 15, true, 0.5f},
    };
    ASSERT_EQ(panel.joints.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const JointBar& bar = panel.joints[i];
        EXPECT_EQ(bar.name, expected[i].name);
        EXPECT_EQ(bar.value, expected[i].value) << bar.name;
        EXPECT_EQ(bar.low, expected[i].low) << bar.name;
        EXPECT_EQ(bar.high, expected[i].high) << bar.name;
        EXPECT_EQ(bar.limited, expected[i].limited) << bar.name;
        // fraction is (value - low) / (high - low): ball x gives (45 + 360) / 720 = 0.5625 and
        // hinge x gives 30 / 150 = 0.2.
        EXPECT_FLOAT_EQ(bar.fraction(), expected[i].fraction) << bar.name;
    }
    // A value not yet constrained lies at the bar's end.
    JointBar beyond{"hinge x", -20, 0, 150, true};
    // Values outside the limits are clamped to the bar's ends, 0 and 1.
    EXPECT_EQ(beyond.fraction(), 0.0f);
    beyond.value = 170;
    EXPECT_EQ(beyond.fraction(), 1.0f);
}

// Reading many times over leaves the arm, its goal and the counters as they were.
TEST_F(SolverPanelTest, ReadingChangesNothingOfTheArm) {
    effector->goal = unreachable;
    for (int i = 0; i < 12; ++i)
        update_arm();
    const std::vector<float> values = all_values();
    const Vec3f goal = effector->goal;
    const SolvingCounters before = arm_counters();
    for (int i = 0; i < 5; ++i)
        read(i);
    EXPECT_EQ(all_values(), values);
    EXPECT_TRUE(effector->goal == goal);
    const SolvingCounters after = arm_counters();
    EXPECT_EQ(after.iterations_run, before.iterations_run);
    EXPECT_EQ(after.random_restarts, before.random_restarts);
    EXPECT_EQ(after.iterations_spent, before.iterations_spent);
}

TEST_F(SolverPanelTest, LinesAndSummarySayTheNumbersInWords) {
    effector->goal = unreachable;
    // The eleventh update restarts; two more make 13 updates of ten, 130 since start, while the
    // spent count is 10 + 20 = 30.
    for (int i = 0; i < 11; ++i)
        update_arm();
    update_arm();
    update_arm();
    read(0.5);
    const std::vector<PanelLine> lines = panel.lines();
    const PanelLine expected[] = {
        {"state", "restarted"}, {"distance", distance_text(panel.distance)},
        {"threshold", "0.001"}, {"iterations", "130 this frame"},
        {"spent", "30 of 100"}, {"restarts", "1"},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].label, expected[i].label);
        EXPECT_EQ(lines[i].value, expected[i].value);
    }
    EXPECT_EQ(panel.summary(), "Solver restarted, distance " + distance_text(panel.distance) +
                                   ", threshold 0.001, 130 iterations this frame, 30 of 100 "
                                   "spent, 1 random restart.");
}

TEST(SolverPanelScale, DistancesLieOnALogScaleFromOneHundredThousandthToTen) {
    // Six decades from 1e-5 to 10, height (log10(d) + 5) / 6: 1e-3 gives 2 / 6 and 1 gives 5 / 6.
    // Values outside the range clamp to the ends, and zero, negatives and NaN give 0.
    const struct {
        float distance;
        float height;
    } cases[] = {
        {1e-5f, 0.0f},
        {1e-3f, 1.0f / 3.0f},
        {0.1f, 2.0f / 3.0f},
        {1.0f, 5.0f / 6.0f},
        {10.0f, 1.0f},
        {1e-7f, 0.0f},
        {1000.0f, 1.0f},
        {0.0f, 0.0f},
        {-1.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(plot_height(c.distance), c.height, 1e-5f) << "distance " << c.distance;
}

TEST(SolverPanelText, DistancesAreWrittenToThreeSignificantDigits) {
    // The expected texts have the form printf's %.3g gives: 1.41421 becomes 1.41, trailing zeros
    // are dropped, and small values go to exponent form.
    const struct {
        float distance;
        const char* text;
    } cases[] = {
        {0.001f, "0.001"}, {0.000734f, "0.000734"}, {1.41421f, "1.41"}, {12.345f, "12.3"},
        {0.0f, "0"},       {4.2e-6f, "4.2e-06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(distance_text(c.distance), c.text);
}

}  // namespace
