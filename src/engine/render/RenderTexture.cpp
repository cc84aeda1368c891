/*
 * Manages off-screen render targets and a pool that recycles temporary ones. GPU objects are made
 * lazily: the accessors for the texture and the two framebuffers each call Create() first. With
 * antialiasing, drawing goes to a multisampled framebuffer, and Resolve() copies its colour into
 * the plain texture before that is sampled or read. The pool is shared by the whole process and
 * ages by a frame counter that CollectTemporaries advances.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/render/GlDevice.h"
#include "engine/render/Texture2D.h"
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
// Entries own their textures, so one that was handed back survives here until it is collected or
// the pool is cleared.
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}
uint64_t sPoolFrame = 0;
std::shared_ptr<RenderTexture> sActive;

using GlDevice::Attachment;
using GlDevice::FramebufferTarget;
using GlDevice::RenderbufferFormat;

}  // namespace

// Only the size and sampling rules are settled here; no GPU object exists until Create(), so
// construction works without a context.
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

// The size and settings stay, so the next accessor call builds the target again, without its
// former pixels.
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
    // IsCreated() looks at mFramebuffer alone, so any other object still held is let go before new
    // ones are made.
    Release();
    const uint32_t previous = GlDevice::BoundFramebuffer(FramebufferTarget::Both);

    mGpu = GpuName::Create(GpuObjectKind::Texture);
    GlDevice::BindTexture(mGpu.name);
    GlDevice::TextureImage(TextureFormat::RGBA32, mWidth, mHeight, nullptr);
    ApplySampler();
    mFramebuffer = GpuName::Create(GpuObjectKind::Framebuffer);
    GlDevice::BindFramebuffer(FramebufferTarget::Both, mFramebuffer.name);
    GlDevice::AttachTexture(Attachment::Color0, mGpu.name);
    // A depth of 24 or more brings a stencil buffer with it, 1 to 23 gives 16-bit depth without
    // stencil, and 0 gives no depth buffer at all.
    const RenderbufferFormat depthFormat = mDepth >= 24 ? RenderbufferFormat::Depth24Stencil8 : RenderbufferFormat::Depth16;
    const Attachment depthAttachment = mDepth >= 24 ? Attachment::DepthStencil : Attachment::Depth;
    const bool multisampled = mAntiAliasing > 1;
    // A multisampled target keeps its depth beside the multisampled colour. The plain framebuffer
    // then only receives the resolved colour and needs none.
    if (mDepth > 0 && !multisampled) {
        mDepthBuffer = GpuName::Create(GpuObjectKind::Renderbuffer);
        GlDevice::RenderbufferStorage(mDepthBuffer.name, depthFormat, mWidth, mHeight);
        GlDevice::AttachRenderbuffer(depthAttachment, mDepthBuffer.name);
    }
    bool ok = GlDevice::FramebufferComplete();
    if (ok && multisampled) {
        // The request is lowered to what the device supports: 8 samples on a device limited to 4
        // gives 4, while mAntiAliasing still reads 8.
        const int samples = std::clamp(mAntiAliasing, 1, GlDevice::MaxSamples());
        mMsFramebuffer = GpuName::Create(GpuObjectKind::Framebuffer);
        GlDevice::BindFramebuffer(FramebufferTarget::Both, mMsFramebuffer.name);
        mMsColor = GpuName::Create(GpuObjectKind::Renderbuffer);
        GlDevice::RenderbufferStorageMultisample(mMsColor.name, samples, RenderbufferFormat::RGBA8, mWidth, mHeight);
        GlDevice::AttachRenderbuffer(Attachment::Color0, mMsColor.name);
        if (mDepth > 0) {
            mMsDepth = GpuName::Create(GpuObjectKind::Renderbuffer);
            GlDevice::RenderbufferStorageMultisample(mMsDepth.name, samples, depthFormat, mWidth, mHeight);
            GlDevice::AttachRenderbuffer(depthAttachment, mMsDepth.name);
        }
        ok = GlDevice::FramebufferComplete();
    }
    // Restored before the result is checked, so the caller's binding comes back on failure too.
    GlDevice::BindFramebuffer(FramebufferTarget::Both, previous);
    if (!ok) {
        Log::Warning(kLabel, "framebuffer of " + std::to_string(mWidth) + "x" + std::to_string(mHeight) +
                                 " is incomplete");
        Release();
        return false;
    }
    return true;
}

// Does nothing unless the multisampled framebuffer was handed out since the last resolve. The read
// and draw bindings are saved separately because they can differ.
void RenderTexture::Resolve() {
    if (!mNeedsResolve || !mMsFramebuffer.Valid()) return;
    const uint32_t read = GlDevice::BoundFramebuffer(FramebufferTarget::Read);
    const uint32_t draw = GlDevice::BoundFramebuffer(FramebufferTarget::Draw);
    GlDevice::BlitColor(mMsFramebuffer.name, mFramebuffer.name, mWidth, mHeight);
    GlDevice::BindFramebuffer(FramebufferTarget::Read, read);
    GlDevice::BindFramebuffer(FramebufferTarget::Draw, draw);
    mNeedsResolve = false;
}

// Leaves the texture bound, which ApplySampler() relies on when wrap or filter settings are
// pending. Returns 0 when the target cannot be created.
uint32_t RenderTexture::NativeTexture() {
    if (!Create()) return 0;
    Resolve();
    GlDevice::BindTexture(mGpu.name);
    if (mSamplerDirty) ApplySampler();
    return mGpu.name;
}

uint32_t RenderTexture::DrawFramebuffer() {
    if (!Create()) return 0;
    if (mMsFramebuffer.Valid()) {
        // Marked when the name is handed out, not when something is drawn. Ask for the framebuffer
        // again before each pass; drawing through a name kept from before a resolve would not
        // reach the texture.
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
    // Clamped as in the constructor so that the comparison below can match. Otherwise a request
    // for 16 would never equal the stored 8, and every call would add another texture. A reused
    // texture is not cleared and may still hold its last user's pixels.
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
            // The texture stays in the pool with its GPU objects, stamped with the current frame
            // so that its idle time can be measured.
            e.inUse = false;
            e.releasedFrame = sPoolFrame;
            return;
        }
    Log::Warning(kLabel, "ReleaseTemporary: not a temporary render texture");
}

// Each call counts as one pool frame. A texture released at frame 10 is still kept at frame 25 and
// goes at frame 26, when 16 exceeds the limit of 15. One in use or currently active stays however
// old it is.
void RenderTexture::CollectTemporaries() {
    ++sPoolFrame;
    std::erase_if(Pool(), [](const PoolEntry& e) {
        return !e.inUse && sPoolFrame - e.releasedFrame > kPoolKeepFrames && e.texture != sActive;
    });
}

size_t RenderTexture::PooledCount() {
    return size_t(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return !e.inUse; }));
}

// Also forgets textures in use. Their holders keep them alive, but handing one back afterwards
// only logs the warning.
void RenderTexture::ClearPool() { Pool().clear(); }

const std::shared_ptr<RenderTexture>& RenderTexture::Active() { return sActive; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { sActive = std::move(texture); }

}  // namespace kubrin
