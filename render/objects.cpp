/*
 * Retained meshes and the objects that own them, drawn through the current shader program. An
 * ObjectBase keeps one vertex list and its buffer, plus meshes and materials keyed by name. Each
 * Mesh holds index lists into its owner's vertices, along with its own index buffers. update_vbo
 * and update_ibos fill the buffers, and draw checks that they were filled. Mesh::draw first
 * flushes faces held by immediate mode; it then either shapes plain lines from memory through a
 * LinePlan, or binds a fresh vertex array, wires the attribute layout and issues an elements draw,
 * turning quads into triangles.
 */
#include "render/objects.h"

#include <algorithm>

#include "math/assert_warn.h"
#include "render/immediate.h"
#include "render/lines.h"
#include "render/shading/program.h"

namespace Quarn::Objects {

namespace {

// The adjacency form of a primitive, or 0 when it has none.
GLenum adjacency_mode(GLenum primitive) {
    // Only these four primitives have adjacency forms; for any other, the 0 result makes
    // Mesh::draw warn and skip the draw.
    switch (primitive) {
        case GL_LINES:
            return GL_LINES_ADJACENCY;
        case GL_LINE_STRIP:
            return GL_LINE_STRIP_ADJACENCY;
        case GL_TRIANGLES:
            return GL_TRIANGLES_ADJACENCY;
        case GL_TRIANGLE_STRIP:
            return GL_TRIANGLE_STRIP_ADJACENCY;
        default:
            return 0;
    }
}

const char* primitive_name(GLenum primitive) {
    switch (primitive) {
        case GL_POINTS:
            return "0x0000";
        case GL_LINE_LOOP:
            return "0x0002";
        case GL_TRIANGLE_FAN:
            return "0x0006";
        case GL_QUADS:
            return "0x0007";
        case GL_QUAD_STRIP:
            return "0x0008";
        case GL_PATCHES:
            return "0xE";
        default:
            return "<unknown type>";
    }
}

// Core profiles have no quads: each (a, b, c, d) becomes (a, b, c) and (a, c, d); a trailing
// incomplete quad is left out.
std::vector<std::uint32_t> quads_as_triangles(const std::vector<std::uint32_t>& quads) {
    std::vector<std::uint32_t> triangles;
    // Each whole quad yields six indices: for {0,1,2,3,4} this reserves 5 / 4 * 6 = 6 and produces
    // {0,1,2,0,2,3}, and the loop bound drops the fifth index.
    triangles.reserve(quads.size() / 4 * 6);
    for (std::size_t i = 0; i + 4 <= quads.size(); i += 4) {
        const std::uint32_t a = quads[i], b = quads[i + 1], c = quads[i + 2], d = quads[i + 3];
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
    return triangles;
}

void draw_elements(GLenum mode, GLsizei count, int instances) {
    // One instance uses the plain call; any other count, including 0 after the clamp below, goes
    // to the instanced call, which draws nothing for 0.
    if (instances == 1) {
        glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    } else {
        // A negative count would only raise a GL error; nothing is drawn either way.
        glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, std::max(instances, 0));
    }
}

// Draws indexed lines shaped by `plan` (cut at the near plane, or widened into
// quads) from memory; pairs naming a vertex the object lacks are skipped.
void draw_shaped_lines(const LinePlan& plan, Shading::ShaderProgram& program,
                       const std::vector<Vertex>& vertices,
                       const std::vector<std::uint32_t>& indices) {
    std::vector<Vertex> shaped;
    Vertex out[6];
    // Indices are read in pairs, so an odd last index has no partner and is never read; for
    // example, {0,1,2} draws one line.
    for (std::size_t i = 0; i + 1 < indices.size(); i += 2) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size())
            continue;
        const int count = plan.shape(vertices[indices[i]], vertices[indices[i + 1]], out);
        // shape may write anywhere from 0 to 6 records, so the count it returns, not the array
        // size, bounds the copy.
        shaped.insert(shaped.end(), out, out + count);
    }
    program.draw_vertices(shaped.data(), static_cast<int>(shaped.size()), plan.face_size(), false);
}

}  // namespace

Mesh::Mesh(ObjectBase* owner, const std::string& material_name, int vertices_per_face,
           bool stripped, int reserve)
    : owner(owner),
      vertices_per_face(vertices_per_face),
      primitive(primitive_for(vertices_per_face, stripped)) {
    // The mesh starts with the one material the caller names; reserve only sizes the index list
    // and does not cap it.
    material_names.push_back(material_name);
    assert_warn(reserve >= 0, "Cannot preallocate a negative number (%d) of indices!", reserve);
    if (reserve > 0)
        indices.reserve(static_cast<std::size_t>(reserve));
}

Mesh::~Mesh() = default;

void Mesh::update_ibo() {
    assert_warn(!indices.empty(), "Cannot update mesh VBOs if the mesh contains no indices!");
    // The size is in bytes: four per std::uint32_t index.
    ibo.upload(static_cast<GLsizeiptr>(4 * indices.size()), indices.data());
}

void Mesh::draw(int instances, bool adjacency) {
    // Faces held back from immediate mode were made first.
    draw_pending_faces();
    // Lines the GL would drop or draw too thin go shaped, from memory.
    Shading::ShaderProgram* shaper = Shading::current_program();
    // Shaping applies only to plain line lists drawn once with a current program. It reads
    // owner->vertices and indices from memory, so it does not depend on the uploaded buffers.
    if (primitive == GL_LINES && !adjacency && instances == 1 && shaper != nullptr) {
        const LinePlan plan = plan_lines(*shaper);
        // A plan that neither cuts nor widens falls through to the ordinary buffered draw.
        if (plan.cut_at_near || plan.quad_width > 0.0f) {
            draw_shaped_lines(plan, *shaper, owner->vertices, indices);
            return;
        }
    }
    // A new vertex array is made and deleted on every call, so no array state carries over between
    // draws.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);

    owner->vbo->bind(true);
    assert_warn(owner->vbo->updated, "Invalid vertex VBO; %s", "VBO was not updated.");
    // adjacency picks the buffer and the index list together, so the count drawn comes from the
    // list that matches the bound buffer.
    const BufferObject& buffer = adjacency ? adjacency_ibo : ibo;
    buffer.bind(true);
    if (adjacency) {
        assert_warn(buffer.updated, "Invalid index adjacency IBO; %s", "IBO was not updated.");
    } else {
        assert_warn(buffer.updated, "Invalid index IBO; %s", "IBO was not updated.");
    }
    const std::vector<std::uint32_t>& list = adjacency ? adjacency_indices : indices;

    Shading::ShaderProgram* program = Shading::current_program();
    assert_warn(program != nullptr, "Cannot draw a mesh without a current program!");
    // The first index picks the vertex whose flags wire the whole mesh; it must exist.
    const bool first_valid = !list.empty() && list.front() < owner->vertices.size();
    // An empty list passes this check silently, but first_valid stays false, so nothing is drawn;
    // index 7 into 5 vertices both warns and draws nothing.
    assert_warn(list.empty() || first_valid,
                "Index (%u) designates no vertex of the %d the object holds!",
                list.empty() ? 0u : list.front(), static_cast<int>(owner->vertices.size()));
    if (program != nullptr && first_valid) {
        const Vertex& first = owner->vertices[list.front()];
        program->wire_vertex_layout(true, first.has_normal, first.has_texcoord, first.has_tangent,
                                    first.has_color);
    }

    GLenum mode = primitive;
    if (adjacency) {
        mode = adjacency_mode(primitive);
        assert_warn(mode != 0, "Cannot draw adjacency information for a mesh of type %s!",
                    primitive_name(primitive));
    }
    // Each early return unbinds and deletes the vertex array made above.
    if (mode == 0 || program == nullptr || !first_valid) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        return;
    }

    // Quads are drawn from a temporary stream index buffer, rebuilt from the in-memory list on
    // every call and released at the end of this block.
    if (mode == GL_QUADS) {
        const std::vector<std::uint32_t> triangles = quads_as_triangles(list);
        BufferObject split(BufferKind::index, BufferUsage::stream_draw);
        // Fewer than four indices give no triangles, and then nothing is drawn.
        if (!triangles.empty()) {
            split.upload(static_cast<GLsizeiptr>(4 * triangles.size()), triangles.data());
            draw_elements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), instances);
        }
    } else {
        // A quad strip covers the same area as a triangle strip of the same vertices.
        if (mode == GL_QUAD_STRIP)
            mode = GL_TRIANGLE_STRIP;
        draw_elements(mode, static_cast<GLsizei>(list.size()), instances);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}

ObjectBase::ObjectBase(int reserve) {
    assert_warn(reserve >= 0, "Cannot preallocate a negative number (%d) of vertices!", reserve);
    if (reserve > 0)
        vertices.reserve(static_cast<std::size_t>(reserve));
    vbo = std::make_unique<BufferObject>(BufferKind::vertex, BufferUsage::dynamic_draw);
}

ObjectBase::~ObjectBase() {
    // Releases the vertex buffer, then the meshes, then the materials, in that order, before the
    // members themselves are destroyed.
    vbo.reset();
    meshes.clear();
    materials.clear();
}

void ObjectBase::update_vbo() {
    assert_warn(!vertices.empty(), "Cannot update object VBOs if the object contains no vertices!");
    vbo->upload(static_cast<GLsizeiptr>(sizeof(Vertex) * vertices.size()), vertices.data());
}

void ObjectBase::update_ibos() {
    for (auto& [name, mesh] : meshes)
        mesh->update_ibo();
}

void ObjectBase::draw(int instances, bool adjacency) {
    // A non-positive count still reaches each mesh, where the instanced path clamps it to 0.
    // Meshes draw in name order, since std::map sorts its keys.
    assert_warn(instances > 0, "Number of instances to draw must be positive (got %d)!", instances);
    for (auto& [name, mesh] : meshes)
        mesh->draw(instances, adjacency);
}

ObjectRaw::ObjectRaw(int vertex_reserve, int face_count, int vertices_per_face, bool stripped)
    : ObjectBase(vertex_reserve) {
    // The index list is reserved for face_count * vertices_per_face indices; 10 triangles, for
    // example, reserve 30, and add_index checks against that capacity.
    meshes["[RawMesh]"] = std::make_unique<Mesh>(this, "[RawMaterial]", vertices_per_face, stripped,
                                                 face_count * vertices_per_face);
    materials["[RawMaterial]"] = std::make_unique<Materials::Material2D>("[SphereMaterial]");
}

ObjectRaw::~ObjectRaw() = default;

void ObjectRaw::add_vertex(const Vertex& vertex) {
    // Capacity is at least the vertex_reserve given to the constructor, so adds past the reserved
    // room fail this check.
    assert_warn(vertices.size() < vertices.capacity(),
                "Vertex exceeds the number of vertices reserved (%d)!",
                static_cast<int>(vertices.capacity()));
    vertices.push_back(vertex);
}

void ObjectRaw::add_index(std::uint32_t index) {
    // Only the mesh named [RawMesh] is filled; if that entry is gone, the index is dropped without
    // a warning.
    auto found = meshes.find("[RawMesh]");
    if (found == meshes.end())
        return;
    std::vector<std::uint32_t>& list = found->second->indices;
    assert_warn(list.size() < list.capacity(),
                "Index (%u) exceeds the number of indices reserved (%d)!", index,
                static_cast<int>(list.capacity()));
    list.push_back(index);
}

}  // namespace Quarn::Objects
