/*
 * Binds framebuffers for writing and reading and records each binding in the library state, so
 * that push/pop and copy_bound can restore it or size it later. Each call that changes a binding
 * or copies pixels first calls draw_pending_faces, so faces held by grouped immediate drawing
 * reach the target they were made for. Draw-buffer lists go to the GL through set_draw_buffers,
 * which rearranges them with placed_by_index when the capabilities ask for it. A null FBO stands
 * for the window's framebuffer, with GL_BACK as its buffer.
 */
#include "render/fbo/binding.h"

#include <cstdlib>

#include "math/assert_warn.h"
#include "render/capabilities.h"
#include "render/fbo/fbo.h"
#include "render/immediate.h"
#include "render/library_state.h"
#include "render/projection.h"

namespace Quarn::FBO {

namespace {

// An empty list reaches glDrawBuffers with a count of 0 and a null pointer.
void set_draw_buffers(const std::vector<GLenum>& buffers) {
    const std::vector<GLenum> list =
        capabilities().draw_buffers_by_index ? placed_by_index(buffers) : buffers;
    glDrawBuffers(static_cast<GLsizei>(list.size()), list.empty() ? nullptr : list.data());
}

}  // namespace

// Each colour attachment lands at its own index, with gaps filled by GL_NONE. For example,
// {ATTACHMENT2, ATTACHMENT0} becomes [ATTACHMENT0, GL_NONE, ATTACHMENT2]: ATTACHMENT2 grows the
// list to three entries, then ATTACHMENT0 fills the first. A duplicate overwrites its own slot,
// and GL_NONE or GL_BACK are skipped.
std::vector<GLenum> placed_by_index(const std::vector<GLenum>& buffers) {
    std::vector<GLenum> placed;
    for (GLenum buffer : buffers) {
        if (buffer < GL_COLOR_ATTACHMENT0 || buffer > GL_COLOR_ATTACHMENT15)
            continue;
        const std::size_t place = buffer - GL_COLOR_ATTACHMENT0;
        if (placed.size() <= place)
            placed.resize(place + 1, GL_NONE);
        placed[place] = buffer;
    }
    // A list with nothing left still goes out as [GL_NONE], so glDrawBuffers gets a count of 1 and
    // no colour output is written.
    if (placed.empty())
        placed.push_back(GL_NONE);
    return placed;
}

// With an FBO this overload selects no colour buffer at all, which suits depth-only passes. The
// record keeps {GL_NONE}, so pop_write restores that same state.
void bind_write(FBOBase* fbo) {
    // Faces held back are drawn where they were meant to go.
    draw_pending_faces();
    FramebufferBinding& current = library().current_write;
    if (fbo == nullptr) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        current = {nullptr, {GL_BACK}};
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo->name);
        glDrawBuffer(GL_NONE);
        current = {fbo, {GL_NONE}};
    }
}

void bind_write(FBOBase* fbo, int index) {
    bind_write(fbo, &index, 1);
}

// The indices name colour attachments, and fbo->draw_buffers_for turns them into the draw-buffer
// list. A null FBO, a negative count, or a null array with a positive count falls back to the
// single-argument overload. A count of 0 warns but still binds, using whatever list
// draw_buffers_for gives for no indices.
void bind_write(FBOBase* fbo, const int* indices, int count) {
    assert_warn(fbo != nullptr,
                "Use the single-argument overload to choose the default framebuffer.");
    assert_warn(count >= 1, "Must have at least one color target for this overload.");
    // A negative count would reach glDrawBuffers as an error that debug output makes fatal, and
    // a null list with a count would be read outside its data.
    if (fbo == nullptr || count < 0 || (indices == nullptr && count > 0)) {
        bind_write(fbo);
        return;
    }
    draw_pending_faces();
    const std::vector<GLenum> buffers =
        fbo->draw_buffers_for(std::vector<int>(indices, indices + count));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo->name);
    set_draw_buffers(buffers);
    // The record keeps the list as it was before placed_by_index. pop_write sends it back through
    // set_draw_buffers, so the rearrangement is applied once on each bind.
    library().current_write = {fbo, buffers};
}

// Selects every colour attachment the FBO has, in the order color_draw_buffers returns them.
void FBOBase::bind_write_all() {
    draw_pending_faces();
    const std::vector<GLenum> buffers = color_draw_buffers();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
    set_draw_buffers(buffers);
    library().current_write = {this, buffers};
}

void bind_read(FBOBase* fbo) {
    // What is read next includes the faces held back.
    draw_pending_faces();
    FramebufferBinding& current = library().current_read;
    if (fbo == nullptr) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        current = {nullptr, {GL_BACK}};
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo->name);
        glReadBuffer(GL_NONE);
        current = {fbo, {GL_NONE}};
    }
}

void bind_read(FBOBase* fbo, int index) {
    assert_warn(fbo != nullptr,
                "Use the single-argument overload to choose the default framebuffer.");
    assert_warn(index >= 0,
                "Color index must be nonnegative!  Use the single-argument overload if no "
                "colorbuffers are needed.");
    // A null FBO falls back to the window's back buffer. A missing attachment warns, then reads
    // GL_NONE and records that.
    if (fbo == nullptr) {
        bind_read(fbo);
        return;
    }
    draw_pending_faces();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo->name);
    AttachmentBase* attachment = fbo->color_attachment(index);
    assert_warn(attachment != nullptr, "No color attachment exists for index %d!", index);
    const GLenum buffer = attachment != nullptr ? attachment->draw_buffer : GL_NONE;
    glReadBuffer(buffer);
    library().current_read = {fbo, {buffer}};
}

// Saves only the record and makes no GL call, so nothing held needs drawing here; pop_write
// replays the saved record.
void push_write() {
    LibraryState& state = library();
    state.write_stack.push_back(state.current_write);
}

void pop_write() {
    LibraryState& state = library();
    // On underflow it warns and leaves the current binding as it is.
    assert_warn(!state.write_stack.empty(), "Cannot pop FBO write stack; underflow!");
    if (state.write_stack.empty())
        return;
    draw_pending_faces();
    FramebufferBinding top = state.write_stack.back();
    state.write_stack.pop_back();
    if (top.fbo != nullptr) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, top.fbo->name);
        set_draw_buffers(top.buffers);
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
    }
    state.current_write = top;
}

// Rectangles are turned into corner pairs: a read rectangle (10, 20, -30, 40), for example, spans
// x from 10 to -20, which mirrors the copy. The blit goes between whatever read and draw
// framebuffers the GL has bound at that moment.
void copy_framebuffer(const Vec4i& read_rect, const Vec4i& write_rect, GLbitfield mask,
                      CopyFilter filter) {
    // Sizes that differ only warn; the blit still runs and stretches the image with the chosen
    // filter.
    assert_warn(std::abs(read_rect[2]) == std::abs(write_rect[2]) &&
                    std::abs(read_rect[3]) == std::abs(write_rect[3]),
                "Absolute value of dimensions do not match (got read (%d,%d) write (%d,%d))!",
                read_rect[2], read_rect[3], write_rect[2], write_rect[3]);
    assert_warn(filter == CopyFilter::nearest || filter == CopyFilter::linear,
                "Invalid framebuffer copy filter!");
    const GLenum gl_filter = filter == CopyFilter::nearest ? GL_NEAREST : GL_LINEAR;
    draw_pending_faces();
    glBlitFramebuffer(read_rect[0], read_rect[1], read_rect[0] + read_rect[2],
                      read_rect[1] + read_rect[3], write_rect[0], write_rect[1],
                      write_rect[0] + write_rect[2], write_rect[1] + write_rect[3], mask,
                      gl_filter);
}

void copy_bound(GLbitfield mask, CopyFilter filter) {
    // The window's framebuffer is sized by the current viewport, while an FBO always counts from
    // the origin at its full size. For example, a 512×256 FBO copied to a 1024×768 viewport warns
    // and then stretches.
    auto rect_of = [](const FramebufferBinding& side) {
        if (side.fbo == nullptr)
            return Matrices::current_viewport();
        return Vec4i(0, 0, side.fbo->size[0], side.fbo->size[1]);
    };
    const LibraryState& state = library();
    copy_framebuffer(rect_of(state.current_read), rect_of(state.current_write), mask, filter);
}

const FramebufferBinding& current_read_binding() {
    return library().current_read;
}

const FramebufferBinding& current_write_binding() {
    return library().current_write;
}

int write_stack_depth() {
    return static_cast<int>(library().write_stack.size());
}

}  // namespace Quarn::FBO
