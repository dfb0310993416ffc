// Generates vertex and fragment sources for random GL versions, stage layouts, counts of
// declared uniforms and user texts, and runs the per-variable generator with random modes,
// spaces, vertex counts and shader kinds. Checks the frame of the source that every user text
// relies on, where each user text lands, and that nothing changes a source once generated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/shading/library_functions.h"
#include "render/shading/shader.h"

namespace {

using namespace Quarn::Shading;

// Aborts the process when a property fails, which is what the fuzzer reports as a crash; the
// description goes to standard error first.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "shader generation property broken: %s\n", what);
        std::abort();
    }
}

// An empty part always counts as contained, since find of an empty string returns 0.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The size guard comes first so that text.size() - tail.size() cannot wrap below zero for a short
// text; an empty tail always matches.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only a declare-mode emission may start with this text, and it must; emit_case tests it as a
// prefix with rfind at position 0.
const char* const uniform_block_start = "uniform mat4 mat_P; uniform mat4 mat_V;";

// Half the time a plausible version (major 1 to 5, minor 0 to 7); otherwise any two ints,
// negatives included, so the generator also meets versions outside that range.
GLVersion random_version(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return {in.ConsumeIntegralInRange(1, 5), in.ConsumeIntegralInRange(0, 7)};
    return {in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>()};
}

// At most 200 bytes; once the input runs out the text comes back shorter or empty, and the checks
// below treat an empty text as absent.
std::string text(FuzzedDataProvider& in) {
    return in.ConsumeRandomLengthString(200);
}

// Each count is 0 half the time, otherwise -3 to 12, so negative counts reach the generator;
// declaration() expects them to declare nothing.
void random_counts(FuzzedDataProvider& in, ShaderBase& shader) {
    for (int* count : {&shader.num_tex1D, &shader.num_tex2D, &shader.num_tex3D, &shader.num_texCube,
                       &shader.num_lights, &shader.num_materials2D, &shader.num_materials3D}) {
        *count = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(-3, 12);
    }
}

// Rebuilds the declaration line the generator must write, e.g. count 2, prefix "uniform sampler2D
// ", element "tex2D_" gives "uniform sampler2D tex2D_0,tex2D_1;\n"; a count of zero or less gives
// an empty string.
std::string declaration(int count, const char* prefix, const char* element) {
    if (count <= 0)
        return "";
    std::string out = prefix;
    for (int i = 0; i < count; ++i)
        out += (i > 0 ? "," : "") + std::string(element) + std::to_string(i);
    return out + ";\n";
}

// What every generated source starts with, up to the stage's own defines.
std::string header(const ShaderBase& s) {
    // Only the opening of the struct block is part of the prefix; check_common finds the rest of
    // that block by its closing texts.
    std::string out = "#version " + glsl_version_number(s.gl_version) + "\nstruct Light {";
    return out;
}

// The declarations run in a fixed order, samplers then lights then materials, and check_common
// requires the whole run right after "alpha; };\n", so a reordered or respaced declaration fails.
std::string declarations(const ShaderBase& s) {
    return declaration(s.num_tex1D, "uniform sampler1D ", "tex1D_") +
           declaration(s.num_tex2D, "uniform sampler2D ", "tex2D_") +
           declaration(s.num_tex3D, "uniform sampler3D ", "tex3D_") +
           declaration(s.num_texCube, "uniform samplerCube ", "texCube_") +
           declaration(s.num_lights, "uniform struct Light ", "light") +
           declaration(s.num_materials2D, "uniform struct Material2D ", "mat2D_") +
           declaration(s.num_materials3D, "uniform struct Material3D ", "mat3D_");
}

// Each non-empty pre-main text is wrapped in newlines, a before b, and then main opens with a
// newline and a tab; an empty text adds nothing.
std::string pre_main(const ShaderBase& s) {
    std::string out;
    if (!s.pre_main_a.empty())
        out += "\n" + s.pre_main_a + "\n";
    if (!s.pre_main_b.empty())
        out += "\n" + s.pre_main_b + "\n";
    return out + "void main(void) {\n\t";
}

void check_common(const ShaderBase& s) {
    require(s.generated, "generation marks the shader generated");
    require(s.source.rfind(header(s), 0) == 0, "the version line and the struct block come first");
    require(contains(s.source, "two_sided; };\n") &&
                contains(s.source, "alpha; };\n" + declarations(s)),
            "the uniform declarations follow the struct block");
    // pre_main ends with the opening of main, so this also requires both pre-main texts to sit
    // immediately before main.
    require(contains(s.source, pre_main(s)), "the texts before main, then main");
}

void vertex_case(FuzzedDataProvider& in, GLVersion version, StageLayout layout) {
    ShaderVertex v(version, text(in), text(in), text(in));
    random_counts(in, v);
    // When the bool is false no bytes are spent on a text, so later choices read different input.
    v.pre_main_a = in.ConsumeBool() ? text(in) : "";
    v.pre_main_b = in.ConsumeBool() ? text(in) : "";
    // Generation comes after the counts and pre-main texts are set, because check_common rebuilds
    // the expected frame from those same fields.
    v.generate_as(layout);
    check_common(v);
    const std::string& s = v.source;
    // Major 3 and above takes "in", anything lower takes "attribute"; negative or huge majors from
    // random_version fall on either side by this same comparison.
    require(contains(s, version.major >= 3 ? "#define ATTR in\n\n" : "#define ATTR attribute\n\n"),
            "the attribute qualifier of the dialect");
    require(
        ends_with(s, "\n\tgl_Position = mat_P * vec_vert_eye;\n\tgl_PointSize = point_size;\n}\n"),
        "the vertex shader ends with the position and the point size");
    // With a geometry stage the outputs carry the "_vecs" name with "_vg", otherwise "_vec" with
    // "_vf" for the fragment stage.
    const char* out_name =
        layout.geometry ? "out vec4 _vecs_vert_obj_vg," : "out vec4 _vec_vert_obj_vf,";
    require(contains(s, out_name), "vertex outputs named for the next stage");
    // An empty text is not checked, since only its anchor would be left to find.
    if (!v.code_obj.empty())
        require(contains(s, "point_size=1.0;\n\n" + v.code_obj + "\n\t"),
                "object-space text placed");
    if (!v.code_wld.empty())
        require(contains(s, "mat_N*vec_btng_obj;\n\n" + v.code_wld + "\n\t"),
                "world-space text placed");
    // The eye-space text is always checked: when it is empty the anchor must be followed directly
    // by "\n\t".
    require(
        contains(s, "(mat_V*vec4(vec_btng_wld,1.0)).xyz;\n" +
                        (v.code_eye.empty() ? std::string("\n\t") : "\n" + v.code_eye + "\n\t")),
        "eye-space text placed");

    // Once generated, the texts may still be stored but the source stays as it is.
    const std::string generated = s;
    v.set_code_obj(text(in));
    v.set_code_wld(text(in));
    v.set_code_eye(text(in));
    require(v.source == generated, "setters after generation leave the source alone");
    const std::string replacement = text(in);
    v.set_source(replacement);
    require(v.source == replacement, "set_source after generation still replaces the source");
}

void fragment_case(FuzzedDataProvider& in, GLVersion version, StageLayout layout) {
    ShaderFragment f(version, text(in));
    random_counts(in, f);
    f.pre_main_a = in.ConsumeBool() ? text(in) : "";
    f.pre_main_b = in.ConsumeBool() ? text(in) : "";
    f.generate_as(layout);
    check_common(f);
    const std::string& s = f.source;
    require(contains(s, version.major >= 3
                            ? "#define COLOR(I) out_color[I]\nout vec4 out_color[8];\n#define DEPTH"
                            : "#define COLOR(I) gl_FragData[I]\n#define DEPTH"),
            "the colour output of the dialect");
    // For example, a body "x" gives "\n\tCOLOR(0) = vec4(0.0,0.0,0.0,1.0);\n\nx}\n"; an empty body
    // leaves just the closing brace after black.
    const std::string tail = "\n\tCOLOR(0) = vec4(0.0,0.0,0.0,1.0);\n" +
                             (f.body.empty() ? std::string() : "\n" + f.body) + "}\n";
    require(ends_with(s, tail), "the fragment shader ends with black, the body and the brace");
    // The suffix names the stage that feeds the fragment shader: geometry takes precedence with
    // "_gf", a vertex stage alone gives "_vf", neither gives no suffix.
    const std::string suffix = layout.geometry ? "_gf" : (layout.vertex ? "_vf" : "");
    require(contains(s, "in vec4 _color" + suffix + ";vec4 color;"),
            "fragment inputs named for the previous stage");

    // Each library block the body names is appended; the others are not, unless a user text
    // carries them itself.
    for (const LibraryBlock& block : library_blocks()) {
        // A block counts as named when any one of its triggers occurs in the body.
        bool named = false;
        for (const std::string& trigger : block.triggers)
            named = named || contains(f.body, trigger);
        if (named) {
            require(contains(s, block.text), "a named library block is appended");
        } else if (!contains(f.pre_main_a, block.text) && !contains(f.pre_main_b, block.text)) {
            require(!contains(s, block.text), "an unnamed library block is left out");
        }
    }

    const std::string generated = s;
    f.set_body(text(in));
    require(f.source == generated, "setters after generation leave the source alone");
}

// The per-variable generator on its own, with any mode, space or count and any shader kind.
void emit_case(FuzzedDataProvider& in, GLVersion version, StageLayout layout) {
    ShaderVertex shader(version, "", "", "");
    static const GLenum kinds[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};
    // Half the time one of the three known kinds, otherwise any GLenum, which reaches the
    // unknown-kind branch checked below.
    shader.shader_kind =
        in.ConsumeBool() ? in.PickValueInArray(kinds) : in.ConsumeIntegral<GLenum>();
    // The ranges reach past the valid values, so out-of-range modes also pass through the cast to
    // EmitMode.
    const int mode = in.ConsumeIntegralInRange(-2, 5);
    const int space_or_count = in.ConsumeIntegralInRange(-3, 40);
    const int newlines = in.ConsumeIntegralInRange(-2, 4);
    shader.emit_variables(layout, static_cast<EmitMode>(mode), space_or_count, newlines);
    const std::string& s = shader.source;
    // A negative newline count is expected to add no newlines.
    const std::string lines(newlines > 0 ? static_cast<std::size_t>(newlines) : 0, '\n');
    require(ends_with(s, lines), "the requested newlines come last");
    // Both directions are required: declare output starts with the uniform block, and output of
    // any other mode does not.
    require((mode == declare) == (s.rfind(uniform_block_start, 0) == 0),
            "the uniform block exactly for the declare mode");
    const bool known_kind = shader.shader_kind == GL_VERTEX_SHADER ||
                            shader.shader_kind == GL_FRAGMENT_SHADER ||
                            shader.shader_kind == GL_GEOMETRY_SHADER;
    const bool known_mode = mode >= declare && mode <= store;
    // With an unknown kind or mode only the newlines may appear, except that declare mode still
    // writes its uniform block.
    if (!known_kind || !known_mode)
        require(s.size() == lines.size() || mode == declare,
                "an unknown kind or mode emits no variable text");
}

}  // namespace

// Input is read in a fixed order: the version, the two layout bits, the case, then that case's own
// data; it always returns 0, because failures abort inside require.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const GLVersion version = random_version(in);
    StageLayout layout;
    layout.vertex = in.ConsumeBool();
    layout.geometry = in.ConsumeBool();
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            vertex_case(in, version, layout);
            break;
        case 1:
            fragment_case(in, version, layout);
            break;
        default:
            emit_case(in, version, layout);
            break;
    }
    return 0;
}
