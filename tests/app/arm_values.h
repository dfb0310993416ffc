#pragma once

// The demo arm's joint values, for tests that check what a call left alone.

#include <vector>

#include "app/arm.h"

// Every degree of freedom's shown and solved value, joint by joint.
inline std::vector<float> all_values() {
    std::vector<float> out;
    for (const Sinew::JointBase* j : arm->joints) {
        j->for_each_dof([&out](const Sinew::JointBase::DOFBase& d) {
            out.push_back(d.value_shown);
            out.push_back(d.value_solved);
        });
    }
    return out;
}
