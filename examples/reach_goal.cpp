// A three-link arm in the plane x = 0 reaches for a goal, solved by the
// kinematics library (Sinew) of the installed IKDemo package.
//   reach_goal [Y Z]   the goal is (0, Y, Z); (0, 1.2, 1.0) without arguments
// Prints each joint's angle, the tip, the goal and the distance left; exits
// with 0 when the tip ends within 0.001 of the goal, 1 when it does not.

#include <cstdio>
#include <cstdlib>

#include "ik_demo/kinematics/body.h"

namespace {

// Distance of the tip from its goal below which the goal counts as reached.
constexpr float tolerance = 0.001f;
// The solver runs in rounds of this many steps, for at most max_rounds rounds.
constexpr int steps_per_round = 10;
constexpr int max_rounds = 100;

bool parse(const char* text, float* value) {
    char* end = nullptr;
    *value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    Vec3f goal(0, 1.2f, 1.0f);
    if (argc == 3) {
        if (!parse(argv[1], &goal[1]) || !parse(argv[2], &goal[2])) {
            std::fprintf(stderr, "reach_goal: Y and Z must be numbers (got %s %s)\n", argv[1],
                         argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: reach_goal [Y Z]\n");
        return 2;
    }

    // A post 0.5 high at the origin, then links 1.0, 0.8 and 0.3 long, each
    // on a hinge about X at its lower end; the tip is the hand's far end.
    Sinew::Body body;
    Sinew::Node* post = body.add_node(identity4(), translation(0, 0.5f, 0));
    Sinew::Node* upper_arm = body.add_node(identity4(), translation(0, 1.0f, 0));
    Sinew::Node* forearm = body.add_node(identity4(), translation(0, 0.8f, 0));
    Sinew::Node* hand = body.add_node(identity4(), translation(0, 0.3f, 0));
    const struct {
        const char* name;
        Sinew::JointHinge* hinge;
    } joints[] = {
        {"shoulder", body.add_joint_hinge(post, upper_arm, 10)},
        {"elbow", body.add_joint_hinge(upper_arm, forearm, 20)},
        {"wrist", body.add_joint_hinge(forearm, hand, 10)},
    };
    // An elbow bends one way only.
    joints[1].hinge->angle_x.set_limits(0, 150);

    Sinew::Effector* tip = hand->add_effector(Vec3f(0, 0.3f, 0));
    tip->goal = goal;
    auto distance = [&] {
        return (tip->world_position(Sinew::Values::solved) - tip->goal).length();
    };

    int steps = 0;
    while (distance() >= tolerance && steps < steps_per_round * max_rounds) {
        body.solve(steps_per_round);
        steps += steps_per_round;
    }

    for (const auto& joint : joints)
        std::printf("%-8s %10.5f degrees\n", joint.name, joint.hinge->angle_x.value_solved);
    const Vec3f p = tip->world_position(Sinew::Values::solved);
    std::printf("tip      (%.5f, %.5f, %.5f)\n", p[0], p[1], p[2]);
    std::printf("goal     (%.5f, %.5f, %.5f)\n", goal[0], goal[1], goal[2]);
    std::printf("distance %.6f after %d solver steps\n", distance(), steps);
    return distance() < tolerance ? 0 : 1;
}
