#pragma once

#include <random>
#include <thread>

#include "kinematics/random.h"

// Runs f where the pose generator starts from its default seed: on a thread
// of its own, whose generator is new. The browser build has one thread only;
// there f runs on this thread with its generator reseeded, and the
// generator's state is put back afterwards.
template <typename F>
void on_fresh_thread(F f) {
#ifdef IK_WEB
    std::mt19937& engine = Sinew::random_engine();
    const std::mt19937 saved = engine;
    engine.seed();
    f();
    engine = saved;
#else
    std::thread t(f);
    t.join();
#endif
}
