// Uses each library of an installed IKDemo package, as a program built
// outside the project would: an OpenGL 4.0 context through Orv, Quarn started
// on it, a Sinew body solved and drawn with Quarn's built-in program, and the
// pseudo-inverse of the math library. Needs a display. Prints what it found
// and exits with 0 when every step did what it should.

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "ik_demo/kinematics/body.h"
#include "ik_demo/math/pseudo_inverse.h"
#include "ik_demo/render/opencl.h"
#include "ik_demo/render/quarn.h"
#include "ik_demo/render/shading/builtin.h"
#include "ik_demo/windowing/context.h"
#include "ik_demo/windowing/orv.h"

namespace {

int faults = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    faults += ok ? 0 : 1;
}

}  // namespace

int main() {
    // J J+ J = J for a full-rank 6x8 matrix, within a float tolerance.
    Matrix<float, 6, 8> J;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            J.at(r, c) = static_cast<float>((r + 1) * (c + 2) % 7) - 3.0f + (r == c ? 5.0f : 0.0f);
    const Matrix<float, 6, 8> back = J * pseudo_inverse(J) * J;
    float worst = 0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            worst = std::fmax(worst, std::fabs(back.at(r, c) - J.at(r, c)));
    std::printf("largest |J J+ J - J|: %g\n", worst);
    check(worst < 1e-3f, "pseudo-inverse (math)");

    Orv::init();
    auto* context = new Orv::Context(4, 0, false);
    if (!context->failure.empty()) {
        std::printf("FAILED: OpenGL 4.0 context (orv): %s\n", context->failure.c_str());
        delete context;
        Orv::deinit();
        return 1;
    }
    std::printf("OpenGL %d.%d, GLSL %d.%d\n", context->gl_major, context->gl_minor,
                context->glsl_major, context->glsl_minor);
    check(context->gl_major >= 4, "OpenGL 4.0 context (orv)");

    Quarn::init();
    std::printf("OpenCL platforms: %d\n", Quarn::opencl_platform_count());
    Quarn::Shading::ShaderProgram* program = Quarn::Shading::get_builtin_nop_program(context);
    check(program != nullptr && program->valid, "built-in program (quarn)");

    Sinew::Body body;
    Sinew::Node* base = body.add_node(identity4(), translation(0, 1, 0));
    Sinew::Node* link = body.add_node(identity4(), translation(0, 1, 0));
    body.add_joint_hinge(base, link, 0);
    Sinew::Effector* tip = link->add_effector(Vec3f(0, 1, 0));
    tip->goal = Vec3f(0, 1.6f, 0.8f);
    body.solve(10);
    const float distance = (tip->world_position(Sinew::Values::solved) - tip->goal).length();
    std::printf("distance after 10 steps: %g\n", distance);
    check(distance < 1e-3f, "solve (sinew)");

    Quarn::Shading::use_program(program);
    program->set_matrices(identity4(), identity4(), identity4());
    body.draw_bones(program);
    body.draw_markers(program);
    const GLenum error = glGetError();
    std::printf("GL error after drawing: 0x%x\n", error);
    check(error == GL_NO_ERROR, "draw the body (sinew through quarn)");

    Quarn::deinit();
    delete context;
    Orv::deinit();
    return faults == 0 ? 0 : 1;
}
