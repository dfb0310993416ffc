/*
 * These tests check the GLSL text that ShaderVertex and ShaderFragment generate. Each shader is
 * built from a GLVersion (or a context) and its texts and counts, and is then generated once for a
 * StageLayout that says which neighbouring stages exist. Its source field is compared with the
 * worked example's lines, with the version table, with the ES dialect and with the input and
 * output names for each stage. WarnRecorder collects the reports that misuse and unknown versions
 * produce, and generation still goes on after a report. Setters are refused once a shader is
 * generated, so every setting comes before generate_as.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shading/library_functions.h"
#include "render/shading/shader.h"
#include "tests/render/worked_example.h"
#include "tests/support/warn_recorder.h"

using Quarn::Shading::GLVersion;
using Quarn::Shading::ShaderBase;
using Quarn::Shading::ShaderFragment;
using Quarn::Shading::ShaderVertex;
using Quarn::Shading::StageLayout;

namespace {

// Version 4.0 writes "#version 400" and the modern in/out dialect, as the version table below
// shows.
const GLVersion gl40{4, 0};
// A vertex stage and no geometry stage: outputs of the vertex stage and inputs of the fragment
// stage take the _vf suffix, unlike the _vg/_gf names with geometry and the bare names without a
// vertex stage.
const StageLayout vertex_and_fragment{true, false};

// Every line, the last included, gets a newline, so the expected text ends with one, as generated
// sources do.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Compares line by line first, so a failure names the line, then the whole text.
void expect_source(const std::string& source, const std::vector<std::string>& expected) {
    // The size is asserted first because the loop below indexes lines up to the expected count.
    const std::vector<std::string> lines = worked_example::split_lines(source);
    ASSERT_EQ(lines.size(), expected.size()) << source;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    // The final check compares the exact text, including the newline that joined puts after the
    // last line.
    EXPECT_EQ(source, joined(expected));
}

// With no newline, find gives npos and substr(0, npos) returns the whole text.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The text contains the part anywhere at all.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(WorkedExample, LineProgramVertexSource) {
    // Reports made while the recorder exists are collected, so empty failures means generation
    // reported nothing.
    WarnRecorder rec;
    // The three texts are the object-space, world-space and eye-space code; all are empty here,
    // which gives the worked example's line program.
    ShaderVertex vertex(gl40, "", "", "");
    vertex.generate_as(vertex_and_fragment);
    expect_source(vertex.source, worked_example::line_vertex_lines);
    // Generation sets the generated flag, after which setters are refused, as the checks below
    // show.
    EXPECT_TRUE(vertex.generated);
    EXPECT_TRUE(rec.failures().empty());
}

TEST(WorkedExample, LineProgramFragmentSource) {
    WarnRecorder rec;
    ShaderFragment fragment(gl40, worked_example::line_body);
    fragment.generate_as(vertex_and_fragment);
    expect_source(fragment.source, worked_example::line_fragment_lines);
    EXPECT_TRUE(rec.failures().empty());
}

TEST(WorkedExample, PointProgramSources) {
    // Only the eye-space text is given; the point body is the fragment's own code. No recorder is
    // made here, so reports are not checked.
    ShaderVertex vertex(gl40, "", "", worked_example::point_code_eye);
    vertex.generate_as(vertex_and_fragment);
    expect_source(vertex.source, worked_example::point_vertex_lines());

    ShaderFragment fragment(gl40, worked_example::point_body);
    fragment.generate_as(vertex_and_fragment);
    expect_source(fragment.source, worked_example::point_fragment_lines());
}

TEST(VertexGeneration, ObjectAndWorldTextsFollowTheirOwnStatements) {
    ShaderVertex vertex(gl40, "OBJ;", "WLD;", "");
    vertex.generate_as(vertex_and_fragment);
    std::vector<std::string> expected(worked_example::line_vertex_lines.begin(),
                                      worked_example::line_vertex_lines.begin() + 11);
    expected.insert(expected.end(), {"", "OBJ;", worked_example::line_vertex_lines[11], "", "WLD;",
                                     worked_example::line_vertex_lines[12]});
    expected.insert(expected.end(), worked_example::line_vertex_lines.begin() + 13,
                    worked_example::line_vertex_lines.end());
    expect_source(vertex.source, expected);
}

// The expected first line, the vertex's ATTR define, the fragment's COLOR defines, and whether an
// unknown version makes both shaders report.
struct VersionCase {
    GLVersion version;
    std::string version_line;
    std::string attr_define;
    std::string color_define;
    bool reported;
};

class VersionTable : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTable, HeaderAndDialect) {
    const VersionCase& c = GetParam();
    WarnRecorder rec;
    ShaderVertex vertex(c.version, "", "", "");
    vertex.generate_as(vertex_and_fragment);
    ShaderFragment fragment(c.version, "");
    fragment.generate_as(vertex_and_fragment);

    EXPECT_EQ(first_line(vertex.source), c.version_line);
    EXPECT_EQ(first_line(fragment.source), c.version_line);
    // The define must be a whole line followed by a blank line, so a longer define that only
    // starts with it does not pass.
    EXPECT_TRUE(contains(vertex.source, "\n" + c.attr_define + "\n\n")) << vertex.source;
    EXPECT_TRUE(contains(fragment.source, "\n" + c.color_define + "#define DEPTH gl_FragDepth\n\n"))
        << fragment.source;
    // The in/out qualifiers are written at every version.
    EXPECT_TRUE(contains(vertex.source, ";out vec4 _color_vf;"));
    EXPECT_TRUE(contains(fragment.source, "in vec4 _color_vf;vec4 color;"));
    // There is one report from each of the two shaders generated.
    if (c.reported) {
        EXPECT_EQ(rec.failures(),
                  (std::vector<std::string>{"Implementation error!", "Implementation error!"}));
    } else {
        EXPECT_TRUE(rec.failures().empty());
    }
}

// Dialects with in/out write colours to an array of eight outputs, where 2.1 uses gl_FragData.
const std::string modern_color = "#define COLOR(I) out_color[I]\nout vec4 out_color[8];\n";

INSTANTIATE_TEST_SUITE_P(
    Generation, VersionTable,
    ::testing::Values(
        VersionCase{{2, 1},
                    "#version 120",
                    "#define ATTR attribute",
                    "#define COLOR(I) gl_FragData[I]\n",
                    false},
        VersionCase{{3, 3}, "#version 330", "#define ATTR in", modern_color, false},
        VersionCase{{4, 0}, "#version 400", "#define ATTR in", modern_color, false},
        VersionCase{{4, 5}, "#version 450", "#define ATTR in", modern_color, false},
        // Current desktop drivers report 4.6 for a 4.0 request.
        VersionCase{{4, 6}, "#version 460", "#define ATTR in", modern_color, false},
        VersionCase{{4, 7}, "#version ", "#define ATTR in", modern_color, true},
        // WebGL 2: OpenGL ES 3.0 with GLSL ES 3.00.
        VersionCase{{3, 0, true}, "#version 300 es", "#define ATTR in", modern_color, false},
        // No desktop version has an ES twin.
        VersionCase{{4, 0, true}, "#version ", "#define ATTR in", modern_color, true}),
    [](const ::testing::TestParamInfo<VersionCase>& info) {
        // The names are built from the version, e.g. {3, 0, true} is "gl30es", which keeps the 4.0
        // and the ES 4.0 instances apart.
        return "gl" + std::to_string(info.param.version.major) +
               std::to_string(info.param.version.minor) + (info.param.version.es ? "es" : "");
    });

TEST(GlslVersion, EveryEntry) {
    const struct {
        GLVersion version;
        const char* number;
    } table[] = {{{2, 0}, "110"}, {{2, 1}, "120"}, {{3, 0}, "130"}, {{3, 1}, "140"},
                 {{3, 2}, "150"}, {{3, 3}, "330"}, {{4, 0}, "400"}, {{4, 1}, "410"},
                 {{4, 2}, "420"}, {{4, 3}, "430"}, {{4, 4}, "440"}, {{4, 5}, "450"},
                 {{4, 6}, "460"}};
    WarnRecorder rec;
    for (const auto& entry : table) {
        EXPECT_EQ(Quarn::Shading::glsl_version_number(entry.version), entry.number)
            << entry.version.major << "." << entry.version.minor;
    }
    // Failures are checked empty before the two bad look-ups, so the two reports after them belong
    // to those look-ups alone.
    EXPECT_TRUE(rec.failures().empty());
    EXPECT_EQ(Quarn::Shading::glsl_version_number({1, 5}), "");
    EXPECT_EQ(Quarn::Shading::glsl_version_number({-1, -1}), "");
    EXPECT_EQ(rec.failures(),
              (std::vector<std::string>{"Implementation error!", "Implementation error!"}));
}

// The es flag picks the table: {3,0,true} gives "300 es", while {3,0,false} still gives "130".
TEST(GlslVersion, EsEntriesAreTheirOwn) {
    const struct {
        GLVersion version;
        const char* number;
    } table[] = {{{3, 0, true}, "300 es"},
                 {{3, 1, true}, "310 es"},
                 {{3, 2, true}, "320 es"},
                 {{3, 0, false}, "130"}};
    WarnRecorder rec;
    for (const auto& entry : table) {
        EXPECT_EQ(Quarn::Shading::glsl_version_number(entry.version), entry.number)
            << entry.version.major << "." << entry.version.minor << " es " << entry.version.es;
    }
    EXPECT_TRUE(rec.failures().empty());
    // ES 2.0 and ES 4.6 are not in the ES table and give "" with a report each.
    EXPECT_EQ(Quarn::Shading::glsl_version_number({2, 0, true}), "");
    EXPECT_EQ(Quarn::Shading::glsl_version_number({4, 6, true}), "");
    EXPECT_EQ(rec.failures(),
              (std::vector<std::string>{"Implementation error!", "Implementation error!"}));
}

// The demo's programs in GLSL ES differ from desktop GLSL of the same version
// only in the header: the version line and the default precisions.
TEST(EsDialect, DemoProgramsDifferOnlyInTheHeader) {
    // The ES header is the version line followed by four default precision lines.
    const std::string es_header =
        "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n"
        "precision highp sampler3D;\nprecision highp samplerCube;\n";
    const struct {
        const char* code_eye;
        const char* body;
    } programs[] = {
        {"", "\tCOLOR(0) = color;\n"},
        {"point_size = 100.0 / length(vec_vert_eye.xyz);\n",
         "\tvec2 del = gl_PointCoord - vec2(0.5);\n\tif (length(del)>0.5) discard;\n\n"
         "\tCOLOR(0) = color;\n"},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program.body);
        ShaderVertex desktop_vertex(GLVersion{3, 0}, "", "", program.code_eye);
        ShaderVertex es_vertex(GLVersion{3, 0, true}, "", "", program.code_eye);
        ShaderFragment desktop_fragment(GLVersion{3, 0}, program.body);
        ShaderFragment es_fragment(GLVersion{3, 0, true}, program.body);
        // All four shaders are generated through the base class with the same layout.
        for (ShaderBase* shader :
             std::vector<ShaderBase*>{&desktop_vertex, &es_vertex, &desktop_fragment, &es_fragment})
            shader->generate_as(vertex_and_fragment);
        const std::string desktop_header = "#version 130\n";
        // rfind(x, 0) == 0 tests for a prefix. These are asserts because the substr below drops
        // exactly that prefix.
        ASSERT_EQ(desktop_vertex.source.rfind(desktop_header, 0), 0u) << desktop_vertex.source;
        ASSERT_EQ(desktop_fragment.source.rfind(desktop_header, 0), 0u) << desktop_fragment.source;
        // Worked case: the ES source is es_header followed by the desktop source minus its first
        // 13 characters, "#version 130\n".
        EXPECT_EQ(es_vertex.source,
                  es_header + desktop_vertex.source.substr(desktop_header.size()));
        EXPECT_EQ(es_fragment.source,
                  es_header + desktop_fragment.source.substr(desktop_header.size()));
    }
}

// GLSL ES has no 1D samplers (the name is reserved) and no "struct" before a
// struct-typed uniform; the other declarations are as on the desktop.
TEST(EsDialect, DeclarationsBeforeMain) {
    ShaderFragment fragment(GLVersion{3, 0, true}, "");
    // The counts are set before generation, which reads them. The one 1D sampler asked for must
    // not show up in ES.
    fragment.num_tex1D = 1;
    fragment.num_tex2D = 2;
    fragment.num_tex3D = 1;
    fragment.num_lights = 1;
    fragment.num_materials2D = 1;
    fragment.num_materials3D = 2;
    fragment.generate_as(vertex_and_fragment);
    const std::string& s = fragment.source;
    // The ES declarations leave out "struct" before Light, Material2D and Material3D, and come in
    // the same order as the desktop's, ending right before the COLOR defines.
    EXPECT_TRUE(contains(s,
                         "float alpha; };\nuniform sampler2D tex2D_0,tex2D_1;\nuniform sampler3D "
                         "tex3D_0;\nuniform Light light0;\nuniform Material2D mat2D_0;\nuniform "
                         "Material3D mat3D_0,mat3D_1;\n#define COLOR(I)"))
        << s;
    EXPECT_FALSE(contains(s, "sampler1D")) << s;
    EXPECT_FALSE(contains(s, "uniform struct")) << s;
}

TEST(GlslVersion, UnknownVersionGoesStraightToTheStructBlock) {
    WarnRecorder rec;
    ShaderVertex vertex(GLVersion{4, 7}, "", "", "");
    vertex.generate_as(vertex_and_fragment);
    // With an unknown version the version line is left empty and the struct block follows at once,
    // with no defines between.
    EXPECT_EQ(vertex.source.rfind("#version \nstruct Light {", 0), 0u) << vertex.source;
}

TEST(StageNaming, GeometryUnitOccupied) {
    // With a geometry stage after it, the vertex stage writes _vg outputs. Per-vertex values go
    // out under plural names such as _vecs_ and _colors_, and no _vf name is written.
    const StageLayout with_geometry{true, true};
    ShaderVertex vertex(gl40, "", "", "");
    vertex.generate_as(with_geometry);
    for (const char* name : {"_vecs_vert_obj_vg", "_vecs_norm_wld_vg", "_vecs_btng_eye_vg",
                             "_colors_vg", "_texcoords_vg", "_camera_pos_vg", "_point_size_vg"}) {
        EXPECT_TRUE(contains(vertex.source, name)) << name;
    }
    EXPECT_TRUE(contains(vertex.source,
                         "ATTR vec4 _color_a;vec4 color;out vec4 _colors_vg;vec3 camera_pos;out "
                         "vec3 _camera_pos_vg;"));
    EXPECT_TRUE(contains(vertex.source, "\t_vecs_vert_obj_vg=vec_vert_obj;"));
    EXPECT_TRUE(contains(vertex.source, "_colors_vg=color;_camera_pos_vg=camera_pos;"));
    EXPECT_FALSE(contains(vertex.source, "_vf"));

    // The fragment reads the geometry stage's _gf outputs under singular names and has no plural
    // "vecs_" names.
    ShaderFragment fragment(gl40, "");
    fragment.generate_as(with_geometry);
    EXPECT_TRUE(
        contains(fragment.source, "in vec4 _vec_vert_obj_gf,_vec_vert_wld_gf,_vec_vert_eye_gf;"));
    EXPECT_TRUE(contains(fragment.source, "in vec4 _color_gf;vec4 color;"));
    EXPECT_TRUE(contains(fragment.source, "color=_color_gf;"));
    EXPECT_FALSE(contains(fragment.source, "vecs_"));
}

TEST(StageNaming, FragmentWithoutVertexStageHasNoSuffix) {
    ShaderFragment fragment(gl40, "");
    // Without a vertex stage the inputs carry no suffix at all, and normals are normalized as they
    // are read.
    fragment.generate_as(StageLayout{false, false});
    EXPECT_TRUE(contains(fragment.source, "in vec4 _color;vec4 color;")) << fragment.source;
    EXPECT_TRUE(contains(fragment.source, "in vec3 _vec_norm_obj,_vec_norm_wld,_vec_norm_eye;"));
    EXPECT_TRUE(contains(fragment.source, "vec_norm_obj=normalize(_vec_norm_obj);"));
    EXPECT_TRUE(contains(fragment.source, "color=_color;"));
}

TEST(FragmentGeneration, BodyEnding) {
    // The fragment ends with a default black COLOR(0), then a blank line, then the body, then the
    // closing brace. An empty body leaves only the brace after the default line.
    const std::string tail = "\n\tCOLOR(0) = vec4(0.0,0.0,0.0,1.0);\n";
    const struct {
        std::string body;
        std::string ending;
    } cases[] = {
        {"", tail + "}\n"},
        {"\tCOLOR(1) = color;\n", tail + "\n\tCOLOR(1) = color;\n}\n"},
        // Without its own newline the body shares its last line with the closing brace.
        {"\tCOLOR(1) = color;", tail + "\n\tCOLOR(1) = color;}\n"},
    };
    for (const auto& c : cases) {
        ShaderFragment fragment(gl40, c.body);
        fragment.generate_as(vertex_and_fragment);
        const std::string& s = fragment.source;
        ASSERT_GE(s.size(), c.ending.size());
        EXPECT_EQ(s.substr(s.size() - c.ending.size()), c.ending) << "body: " << c.body;
    }
}

TEST(HeaderGeneration, CountsAndTextsBeforeMain) {
    ShaderFragment fragment(gl40, "");
    // With no 1D textures asked for, no sampler1D line is written. Each pre-main text follows a
    // blank line, and main follows the second text at once.
    fragment.num_tex2D = 2;
    fragment.num_lights = 1;
    fragment.num_materials3D = 3;
    fragment.pre_main_a = "float first;";
    fragment.pre_main_b = "float second;";
    fragment.generate_as(vertex_and_fragment);
    const std::string& s = fragment.source;
    EXPECT_TRUE(
        contains(s,
                 "float alpha; };\nuniform sampler2D tex2D_0,tex2D_1;\nuniform struct "
                 "Light light0;\nuniform struct Material3D mat3D_0,mat3D_1,mat3D_2;\n#define "
                 "COLOR(I)"))
        << s;
    EXPECT_FALSE(contains(s, "sampler1D"));
    EXPECT_TRUE(contains(s, ";\n\nfloat first;\n\nfloat second;\nvoid main(void) {\n\t")) << s;
}

TEST(GenerationChecks, MisuseIsReportedAndGenerationGoesOn) {
    {
        WarnRecorder rec;
        // generate() with no parent program reports but still generates, with the same layout as
        // vertex_and_fragment.
        ShaderVertex vertex(gl40, "", "", "");
        vertex.generate();  // no parent program
        EXPECT_EQ(rec.failures(),
                  (std::vector<std::string>{
                      "Shader must be attached to a parent program to be generated."}));
        EXPECT_TRUE(vertex.generated);
        EXPECT_EQ(vertex.source, joined(worked_example::line_vertex_lines))
            << "a vertex stage without a program has no geometry stage after it";
    }
    {
        WarnRecorder rec;
        ShaderFragment fragment(gl40, "A");
        fragment.generate_as(vertex_and_fragment);
        const std::string first = fragment.source;
        // After generation, set_body reports and yet the body field holds "B", while the source
        // keeps its first text. Generating again reports too.
        fragment.set_body("B");
        EXPECT_EQ(fragment.body, "B");
        EXPECT_EQ(fragment.source, first);
        fragment.generate_as(vertex_and_fragment);
        EXPECT_EQ(rec.failures(), (std::vector<std::string>{
                                      "Cannot set string; shader is already generated!",
                                      "Cannot generate shader; shader is already generated!"}));
    }
    {
        WarnRecorder rec;
        ShaderVertex vertex(gl40, "", "", "");
        // set_source marks the shader generated. The later set_code_eye reports, and
        // set_source("") gives two reports while the source still ends up empty.
        vertex.set_source("void main() {}\n");
        EXPECT_TRUE(vertex.generated);
        EXPECT_EQ(vertex.source, "void main() {}\n");
        vertex.set_code_eye("x");
        vertex.set_source("");
        EXPECT_EQ(vertex.source, "");
        EXPECT_EQ(rec.failures(),
                  (std::vector<std::string>{"Cannot set string; shader is already generated!",
                                            "Cannot set string; shader is already generated!",
                                            "Shader source must not be empty!"}));
    }
}

TEST(GenerationChecks, NullContextIsReportedAndLeavesTheVersionEmpty) {
    WarnRecorder rec;
    // A null context is reported at construction, and generation then meets an unknown version: an
    // empty version line and a second report.
    ShaderVertex vertex(static_cast<Orv::Context*>(nullptr), "", "", "");
    vertex.generate_as(vertex_and_fragment);
    EXPECT_EQ(first_line(vertex.source), "#version ");
    EXPECT_EQ(rec.failures(), (std::vector<std::string>{"Cannot create shader; context is null!",
                                                        "Implementation error!"}));
}

TEST(StandardVariables, TypeNames) {
    WarnRecorder rec;
    // The names exist for sizes 1 to 4 only; 0 and 5 give "" with a report each.
    EXPECT_EQ(Quarn::Shading::glsl_type_name(1), "float");
    EXPECT_EQ(Quarn::Shading::glsl_type_name(4), "vec4");
    EXPECT_TRUE(rec.failures().empty());
    EXPECT_EQ(Quarn::Shading::glsl_type_name(0), "");
    EXPECT_EQ(Quarn::Shading::glsl_type_name(5), "");
    EXPECT_EQ(rec.failures(),
              (std::vector<std::string>{"Implementation error!", "Implementation error!"}));
}

TEST(StandardVariables, ConstructionAsksOnlyForRealTypes) {
    WarnRecorder rec;
    ShaderFragment fragment(gl40, "");
    // There are eight standard variables. vec_btng (index 3) has no attribute type, and
    // construction makes no reports, so no type name was asked for a size with no type. Index 2 is
    // declared vec3 but read through a vec4 attribute.
    ASSERT_EQ(fragment.variables.size(), 8u);
    EXPECT_TRUE(rec.failures().empty());
    EXPECT_EQ(fragment.variables[3].name, "vec_btng");
    EXPECT_EQ(fragment.variables[3].attribute_type_name, "");
    EXPECT_EQ(fragment.variables[2].attribute_type_name, "vec4");
    EXPECT_EQ(fragment.variables[2].type_name, "vec3");
}

namespace {

// A geometry stage exists only as naming rules; this shader lets them be exercised.
class GeometryStage : public ShaderBase {
public:
    // The geometry stage reports zero for both component limits.
    GeometryStage() : ShaderBase(gl40, GL_GEOMETRY_SHADER, "geometry") {}
    int get_max_uniform_components() const override { return 0; }
    int get_max_varying_components() const override { return 0; }

    // The text one mode writes for the variable at `index`.
    std::string emit_one(size_t index, Quarn::Shading::EmitMode mode, int count) {
        // Narrows the variable list to the one at index, clears the source and emits it for a
        // vertex-plus-geometry layout, then puts the full list back so the next call starts from
        // it. For declare, only the text after the last newline is kept.
        const std::vector<Quarn::Shading::ShaderVariable> all = variables;
        variables = {all[index]};
        source.clear();
        emit_variables(StageLayout{true, true}, mode, count, 0);
        variables = all;
        return mode == Quarn::Shading::declare ? source.substr(source.rfind('\n') + 1) : source;
    }
};

}  // namespace

TEST(GeometryRules, PerVariableTexts) {
    using namespace Quarn::Shading;
    // Indices into the standard variables: 0 vec_vert (per space, arrayed), 4 color (arrayed),
    // 5 camera_pos (neither).
    const struct {
        size_t variable;
        EmitMode mode;
        int count;
        std::string text;
    } cases[] = {
        {0, declare, 3,
         "in vec4 _vecs_vert_obj_vg[3],_vecs_vert_wld_vg[3],_vecs_vert_eye_vg[3];vec4 "
         "vecs_vert_obj[3],vecs_vert_wld[3],vecs_vert_eye[3];vec4 "
         "vec_vert_obj,vec_vert_wld,vec_vert_eye;out vec4 _vec_vert_obj_gf,_vec_vert_wld_gf,"
         "_vec_vert_eye_gf;"},
        {4, declare, 2, "in vec4 _colors_vg[2];vec4 colors[2];vec4 color;out vec4 _color_gf;"},
        {5, declare, 2, "in vec3 _camera_pos_vg[2];vec3 camera_pos;out vec3 _camera_pos_gf;"},
        {0, compute, 2,
         "vecs_vert_obj[0]=_vecs_vert_obj_vg[0];vecs_vert_wld[0]=_vecs_vert_wld_vg[0];"
         "vecs_vert_eye[0]=_vecs_vert_eye_vg[0];vecs_vert_obj[1]=_vecs_vert_obj_vg[1];"
         "vecs_vert_wld[1]=_vecs_vert_wld_vg[1];vecs_vert_eye[1]=_vecs_vert_eye_vg[1];"},
        {4, compute, 2, "colors[0]=_colors_vg[0];colors[1]=_colors_vg[1];"},
        {5, compute, 2, "camera_pos=_camera_pos_vg[0];"},
        {0, fetch, 2,
         "vec_vert_obj=vecs_vert_obj[from_index];vec_vert_wld=vecs_vert_wld[from_index];"
         "vec_vert_eye=vecs_vert_eye[from_index];"},
        {4, fetch, 2, "color=colors[from_index];"},
        {5, fetch, 2, ""},
        {0, store, 2,
         "_vec_vert_obj_gf=vec_vert_obj;_vec_vert_wld_gf=vec_vert_wld;_vec_vert_eye_gf=vec_vert_"
         "eye;"},
        {5, store, 2, "_camera_pos_gf=camera_pos;"},
    };
    // One stage serves every case, since emit_one puts the variable list back after each call.
    GeometryStage stage;
    for (const auto& c : cases) {
        EXPECT_EQ(stage.emit_one(c.variable, c.mode, c.count), c.text)
            << "variable " << c.variable << " mode " << c.mode;
    }
}

TEST(GeometryRules, UnknownModesAndKindsAreReported) {
    WarnRecorder rec;
    GeometryStage stage;
    // Mode 7 is outside EmitMode. Of the nine reports expected, the test's sum puts one on this
    // call and eight on the vertex stage's fetch call.
    stage.emit_one(0, static_cast<Quarn::Shading::EmitMode>(7), 1);
    ShaderVertex vertex(gl40, "", "", "");
    vertex.emit_variables(vertex_and_fragment, Quarn::Shading::fetch, 0, 0);
    EXPECT_EQ(rec.failures().size(), 1u + 8u);
    // Changing the kind to tessellation control makes the store mode report that it is not
    // implemented.
    stage.shader_kind = GL_TESS_CONTROL_SHADER;
    // The earlier reports are cleared so the comparison below sees only the store call's report.
    rec.reports.clear();
    stage.emit_one(0, Quarn::Shading::store, 1);
    EXPECT_EQ(rec.failures(),
              (std::vector<std::string>{"Implementation error or not implemented!"}));
}
