#include "engine/render/RenderTexture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "RenderTexture";
constexpr uint64_t kPoolKeepFrames = 15;

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    uint64_t releasedFrame = 0;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}
uint64_t sPoolFrame = 0;
std::shared_ptr<RenderTexture> sActive;

GLsizei Samples(int requested) {
    GLint max = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &max);
    return GLsizei(std::clamp(requested, 1, std::max(1, int(max))));
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format, int antiAliasing)
    : mFormat(format), mDepth(depth), mAntiAliasing(std::clamp(antiAliasing, 1, 8)) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Warning(kLabel, "invalid size " + std::to_string(width) + "x" + std::to_string(height) + ", using 1x1");
        width = height = 1;
    }
    mWidth = width;
    mHeight = height;
    mWrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() { Release(); }

bool RenderTexture::IsCreated() const { return mFramebuffer.Valid(); }

void RenderTexture::Release() {
    mFramebuffer.Release(GpuObjectKind::Framebuffer);
    mDepthBuffer.Release(GpuObjectKind::Renderbuffer);
    mMsFramebuffer.Release(GpuObjectKind::Framebuffer);
    mMsColor.Release(GpuObjectKind::Renderbuffer);
    mMsDepth.Release(GpuObjectKind::Renderbuffer);
    mGpu.Release(GpuObjectKind::Texture);
    mNeedsResolve = false;
}

bool RenderTexture::Create() {
    if (!GpuResource::HasContext()) return false;
    if (IsCreated()) return true;
    Release();
    const uint64_t gen = GpuResource::Generation();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    mGpu = {tex, gen};
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mWidth, mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ApplySampler();
    glGenFramebuffers(1, &fbo);
    mFramebuffer = {fbo, gen};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const GLenum depthFormat = mDepth >= 24 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16;
    const GLenum depthAttachment = mDepth >= 24 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    const bool multisampled = mAntiAliasing > 1;
    if (mDepth > 0 && !multisampled) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        mDepthBuffer = {rb, gen};
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, mWidth, mHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, rb);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && multisampled) {
        const GLsizei samples = Samples(mAntiAliasing);
        GLuint msFbo = 0, msColor = 0;
        glGenFramebuffers(1, &msFbo);
        mMsFramebuffer = {msFbo, gen};
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glGenRenderbuffers(1, &msColor);
        mMsColor = {msColor, gen};
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, mWidth, mHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        if (mDepth > 0) {
            GLuint msDepth = 0;
            glGenRenderbuffers(1, &msDepth);
            mMsDepth = {msDepth, gen};
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, mWidth, mHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, msDepth);
        }
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!ok) {
        Log::Warning(kLabel, "framebuffer of " + std::to_string(mWidth) + "x" + std::to_string(mHeight) +
                                 " is incomplete");
        Release();
        return false;
    }
    return true;
}

void RenderTexture::Resolve() {
    if (!mNeedsResolve || !mMsFramebuffer.Valid()) return;
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsFramebuffer.name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer.name);
    glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    mNeedsResolve = false;
}

uint32_t RenderTexture::NativeTexture() {
    if (!Create()) return 0;
    Resolve();
    glBindTexture(GL_TEXTURE_2D, mGpu.name);
    if (mSamplerDirty) ApplySampler();
    return mGpu.name;
}

uint32_t RenderTexture::DrawFramebuffer() {
    if (!Create()) return 0;
    if (mMsFramebuffer.Valid()) {
        mNeedsResolve = true;
        return mMsFramebuffer.name;
    }
    return mFramebuffer.name;
}

uint32_t RenderTexture::ReadFramebuffer() {
    if (!Create()) return 0;
    Resolve();
    return mFramebuffer.name;
}

// [SECTION] Temporary pool

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format, int antiAliasing) {
    antiAliasing = std::clamp(antiAliasing, 1, 8);
    for (auto& e : Pool()) {
        const auto& t = *e.texture;
        if (!e.inUse && t.Width() == width && t.Height() == height && t.Depth() == depth && t.Format() == format &&
            t.AntiAliasing() == antiAliasing) {
            e.inUse = true;
            return e.texture;
        }
    }
    auto t = std::make_shared<RenderTexture>(width, height, depth, format, antiAliasing);
    t->SetName("temporary");
    Pool().push_back({t, true, 0});
    return t;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    for (auto& e : Pool())
        if (e.texture == texture) {
            e.inUse = false;
            e.releasedFrame = sPoolFrame;
            return;
        }
    Log::Warning(kLabel, "ReleaseTemporary: not a temporary render texture");
}

void RenderTexture::CollectTemporaries() {
    ++sPoolFrame;
    std::erase_if(Pool(), [](const PoolEntry& e) {
        return !e.inUse && sPoolFrame - e.releasedFrame > kPoolKeepFrames && e.texture != sActive;
    });
}

size_t RenderTexture::PooledCount() {
    return size_t(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return !e.inUse; }));
}

void RenderTexture::ClearPool() { Pool().clear(); }

const std::shared_ptr<RenderTexture>& RenderTexture::Active() { return sActive; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { sActive = std::move(texture); }

}  // namespace kubrin
