/*
 * Checks the per-thread random source: each fresh thread starts the generator from the default
 * std::mt19937 seed, random_float turns one raw output into a value in the requested range, and
 * Body::randomize takes one draw for each enabled degree of freedom, in joint order, before the
 * limits apply. Every test makes its draws inside on_fresh_thread, so the expected sequence starts
 * at the first listed output. Results come back to the test thread through captured variables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kinematics/body.h"
#include "kinematics/random.h"
#include "tests/support/fresh_generator.h"

namespace {

// The documented start of std::mt19937 with its default seed 5489, and its
// 10000th output.
constexpr uint32_t first_outputs[] = {3499211612u, 581869302u, 3890346734u, 3586334585u,
                                      545404204u};
constexpr uint32_t output_10000 = 4123659995u;

// Scales a raw 32-bit output the way the tests expect. It divides by 2^32 to get a fraction in [0,
// 1), then stretches that fraction over [low, high). For example, k = 2^31 with low -180 and high
// 180 gives 0.5 * 360 - 180 = 0.
float expected_draw(uint32_t k, float low, float high) {
    return static_cast<float>(k) / 4294967296.0f * (high - low) + low;
}

TEST(RandomSource, EachThreadStartsFromTheDefaultSeed) {
    // This moves only the test thread's engine. The fresh threads below must still see the
    // untouched default sequence.
    Sinew::random_engine().discard(3);  // this thread's draws touch no other thread
    // A second run shows that a new thread starts again from the first output and does not carry
    // on from the previous thread.
    for (int run = 0; run < 2; ++run) {
        std::vector<uint32_t> got;
        uint32_t ten_thousandth = 0;
        on_fresh_thread([&] {
            for (int i = 0; i < 5; ++i) {
                got.push_back(Sinew::random_engine()());
            }
            // Five outputs are already taken, and discarding 9994 more makes 9999, so the next
            // call returns the 10000th output.
            Sinew::random_engine().discard(10000 - 6);
            ten_thousandth = Sinew::random_engine()();
        });
        EXPECT_EQ(got, std::vector<uint32_t>(std::begin(first_outputs), std::end(first_outputs)));
        EXPECT_EQ(ten_thousandth, output_10000);
    }
}

TEST(RandomSource, DrawScalesOneOutputIntoTheRange) {
    float a = 0, b = 0;
    on_fresh_thread([&] {
        a = Sinew::random_float(-180, 180);
        b = Sinew::random_float(2, 4);
    });
    // The tolerance is wider here because floats near 180 are spaced more coarsely than floats
    // between 2 and 4.
    EXPECT_NEAR(a, expected_draw(first_outputs[0], -180, 180), 1e-4f);
    EXPECT_NEAR(b, expected_draw(first_outputs[1], 2, 4), 1e-6f);
}

TEST(RandomSource, BodyRandomizeDrawsJointByJointThenConstrains) {
    std::vector<float> shown, solved;
    on_fresh_thread([&] {
        Sinew::Body body;
        Sinew::Node* n[4];
        for (Sinew::Node*& node : n) {
            node = body.add_node(identity4(), translation(0, 1, 0));
        }
        body.add_joint_ball(n[0], n[1], 1, 2, 3);
        body.add_joint_hinge(n[1], n[2], 4)->angle_x.set_limits(0, 150);
        body.add_joint_twist(n[2], n[3], 5)->angle_y.set_limits(-90, 90);

        body.randomize();

        for (Sinew::JointBase* j : body.joints) {
            j->for_each_dof([&](Sinew::JointBase::DOFBase& d) {
                if (d.enabled) {
                    shown.push_back(d.value_shown);
                    solved.push_back(d.value_solved);
                }
            });
        }
    });

    std::vector<float> expected;
    // The test expects five draws in the order the joints were added: three for the ball joint,
    // then one for the hinge, then one for the twist.
    for (uint32_t k : first_outputs) {
        expected.push_back(expected_draw(k, -180, 180));
    }
    // The hinge's draw lies in its range; the twist's is below -90 and clamps.
    ASSERT_GT(expected[3], 0.0f);
    ASSERT_LT(expected[3], 150.0f);
    ASSERT_LT(expected[4], -90.0f);
    expected[4] = -90;

    // The size check confirms that exactly one value is kept per enabled degree of freedom.
    // randomize must also leave the shown value equal to the solved value.
    ASSERT_EQ(solved.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(solved[i], expected[i], 1e-4f) << "value " << i;
        EXPECT_EQ(shown[i], solved[i]) << "value " << i;
    }
}

}  // namespace
