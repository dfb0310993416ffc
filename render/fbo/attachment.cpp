/*
 * Makes the renderbuffers that back an FBO's colour and depth attachments. Each constructor
 * allocates storage sized by the owner's size and sample count, then leaves no renderbuffer bound.
 * attach_to_fbo and detach_from_fbo go through one helper that attaches the renderbuffer, or 0, at
 * the attachment's point on the owner's framebuffer. Precision in bits picks the internal format;
 * an unknown precision warns and yields (GLenum)-1 as the format.
 */
#include "render/fbo/attachment.h"

#include <algorithm>

#include "math/assert_warn.h"
#include "render/capabilities.h"
#include "render/fbo/fbo.h"

namespace Quarn::FBO {

namespace {

// 8 bits gives a normalized fixed-point format; 16 and 32 give floating-point ones.
GLenum color_format(int precision) {
    switch (precision) {
        case 8:
            return GL_RGBA8;
        case 16:
            return GL_RGBA16F;
        case 32:
            return GL_RGBA32F;
        default:
            assert_warn(false, "Unrecognized color precision %d requested!", precision);
            return static_cast<GLenum>(-1);
    }
}

GLenum depth_format(int precision) {
    switch (precision) {
        case 16:
            return GL_DEPTH_COMPONENT16;
        case 24:
            return GL_DEPTH_COMPONENT24;
        case 32:
            // Without 32-bit integer depth the float format keeps the 32 bits.
            return capabilities().integer_depth_32 ? GL_DEPTH_COMPONENT32 : GL_DEPTH_COMPONENT32F;
        default:
            assert_warn(false, "Unrecognized depth precision %d requested!", precision);
            return static_cast<GLenum>(-1);
    }
}

}  // namespace

// The renderbuffer attachments pass 1 as kind.
AttachmentBase::AttachmentBase(FBOBase* owner, int kind, GLenum attachment_point,
                               GLenum draw_buffer)
    : owner(owner), kind(kind), attachment_point(attachment_point), draw_buffer(draw_buffer) {}

AttachmentBase::~AttachmentBase() = default;

AttachmentRenderbufferBase::AttachmentRenderbufferBase(FBOBase* owner, GLenum attachment_point,
                                                       GLenum draw_buffer, GLenum internal_format)
    : AttachmentBase(owner, 1, attachment_point, draw_buffer), internal_format(internal_format) {
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const GLsizei width = owner->size[0];
    const GLsizei height = owner->size[1];
    // A sample count of 1 takes plain storage; any other count takes multisample storage, clamped
    // to the driver's GL_MAX_SAMPLES. For example, an owner asking for 16 samples where the driver
    // allows 8 gets storage_samples 8.
    if (owner->samples == 1) {
        glRenderbufferStorage(GL_RENDERBUFFER, internal_format, width, height);
    } else {
        // Above the driver's limit the storage would stay unallocated and the FBO incomplete.
        GLint max_samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
        storage_samples = std::min(owner->samples, static_cast<int>(max_samples));
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, storage_samples, internal_format, width,
                                         height);
    }
    // The renderbuffer binding goes back to 0, so later renderbuffer calls elsewhere do not change
    // this one.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

AttachmentRenderbufferBase::~AttachmentRenderbufferBase() {
    glDeleteRenderbuffers(1, &renderbuffer);
}

// Binding GL_FRAMEBUFFER sets the draw and the read binding together, and the final call leaves
// both at the default framebuffer. Passing 0 as buffer detaches whatever sits at the attachment
// point.
void AttachmentRenderbufferBase::bind_to_owner(GLuint buffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, owner->name);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment_point, GL_RENDERBUFFER, buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void AttachmentRenderbufferBase::attach_to_fbo() {
    bind_to_owner(renderbuffer);
}

void AttachmentRenderbufferBase::detach_from_fbo() {
    bind_to_owner(0);
}

// Index i gives GL_COLOR_ATTACHMENT0 + i as both attachment point and draw buffer; index 2, for
// example, gives GL_COLOR_ATTACHMENT2 for both.
AttachmentRenderbufferRGBA::AttachmentRenderbufferRGBA(FBOBase* owner, int precision, int index)
    : AttachmentRenderbufferBase(owner, GL_COLOR_ATTACHMENT0 + index, GL_COLOR_ATTACHMENT0 + index,
                                 color_format(precision)),
      precision(precision),
      index(index) {}

AttachmentRenderbufferRGBA::~AttachmentRenderbufferRGBA() = default;

// A depth attachment is never a draw buffer, so it carries GL_NONE there.
AttachmentRenderbufferDepth::AttachmentRenderbufferDepth(FBOBase* owner, int precision)
    : AttachmentRenderbufferBase(owner, GL_DEPTH_ATTACHMENT, GL_NONE, depth_format(precision)),
      precision(precision) {}

AttachmentRenderbufferDepth::~AttachmentRenderbufferDepth() = default;

}  // namespace Quarn::FBO
