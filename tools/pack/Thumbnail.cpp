/*
 * Draws one frame of a model into a PNG without a visible window. The first Render call makes a
 * small headless window for the GL context, which later calls reuse. Each call uploads the mesh
 * and palette, draws them into a render texture at twice the wanted size, reads the pixels back,
 * averages them down and encodes them. Lighting goes through the global RenderSettings, so a
 * Render call that draws overwrites what was set there and resets it afterwards.
 */
#include "Thumbnail.h"

#include <algorithm>
#include <cmath>

#include "engine/io/ImageCodec.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace kubrin::pack {

HeadlessThumbnails::HeadlessThumbnails() = default;

// The body runs before mWindow is destroyed, so pooled textures and registered shaders are
// released while their GL context still exists.
HeadlessThumbnails::~HeadlessThumbnails() {
    if (mWindow) {
        RenderTexture::ClearPool();
        Shader::ClearRegistry();
    }
}

bool HeadlessThumbnails::Render(const FrameMesh& frame, const PaletteLayout& palette, int size, std::vector<uint8_t>& png,
                                std::string& error) {
    if (size < 16 || size > 2048) {
        error = "thumbnail size " + std::to_string(size) + " is outside 16..2048";
        return false;
    }
    // Window creation is tried once per object. A failure leaves mWindow null and its reason in
    // mWindowError, so later calls fail at once with the same message.
    if (!mTried) {
        mTried = true;
        WindowOptions o;
        o.headless = true;
        o.width = 16;
        o.height = 16;
        mWindow = Window::Create(o, &mWindowError);
    }
    if (!mWindow) {
        error = "no headless GL device: " + mWindowError;
        return false;
    }
    constexpr int kSupersample = 2;
    const int px = size * kSupersample;

    Mesh mesh;
    mesh.SetVertices(frame.positions);
    mesh.SetNormals(frame.normals);
    mesh.SetUVs(0, frame.uvs);
    // Up to 65535 vertices the highest index is 65534, which fits 16 bits; larger meshes take
    // 32-bit indices.
    mesh.SetTriangles(frame.indices, frame.positions.size() > 65535 ? IndexFormat::UInt32 : IndexFormat::UInt16);

    auto texture = std::make_shared<Texture2D>(palette.Width(), palette.Height(), TextureFormat::RGBA32, false);
    const auto pixels = palette.Pixels();
    texture->LoadRawTextureData(pixels);
    texture->SetFilterMode(FilterMode::Point);
    texture->Apply(false);
    Material material(Shader::Find("Custom/VoxelFilled"));
    if (!material.GetShader()) {
        error = "shader Custom/VoxelFilled not found";
        return false;
    }
    material.SetTexture("_MainTex", texture);

    // Soft light: a bright sky, a gentle key light from the upper left front.
    RenderSettings::Reset();
    RenderSettings::SetAmbientMode(AmbientMode::Trilight);
    RenderSettings::SetAmbientSkyColor(Color(0.62f, 0.63f, 0.66f));
    RenderSettings::SetAmbientEquatorColor(Color(0.50f, 0.50f, 0.52f));
    RenderSettings::SetAmbientGroundColor(Color(0.36f, 0.36f, 0.38f));
    RenderSettings::SetLightColor(Color(0.50f, 0.49f, 0.46f));
    RenderSettings::SetLightDirection(Vector3(0.45f, -0.75f, 0.50f).Normalized());

    // The game turns every model 180 degrees about y; the camera looks from
    // the front right and above, towards the model's centre.
    const Matrix4x4 model = Matrix4x4::TRS(Vector3(), Quaternion::Euler(0, 180, 0), Vector3::One());
    const float yaw = -35.0f * Mathf::Deg2Rad, pitch = 25.0f * Mathf::Deg2Rad;
    const Vector3 eyeDir(std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
    const Vector3 lo = frame.boundsMin, hi = frame.boundsMax;
    const Vector3 centre = model.MultiplyPoint3x4((lo + hi) * 0.5f);
    // Half the box's diagonal plus one unit, so it stays above zero even when lo equals hi. eyeDir
    // has length 1, so the eye stands 4 radii from the centre and the model lies 3 to 5 radii
    // away, well before the far plane at 8.
    const float radius = (hi - lo).Magnitude() * 0.5f + 1.0f;
    RenderView view;
    view.position = centre + eyeDir * (radius * 4.0f);
    const Matrix4x4 cameraToWorld = Matrix4x4::LookAt(view.position, centre);
    view.worldToCamera = cameraToWorld.Inverse();
    // Frame the box's corners as the camera sees them.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vector3 c = view.worldToCamera.MultiplyPoint3x4(model.MultiplyPoint3x4(corner));
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // The longer side decides, so the square view keeps the proportions. A box seen as 20 by 12
    // units gives half = 11: a view 22 units wide with 1 unit free at the left and right.
    const float half = 0.5f * std::max(maxX - minX, maxY - minY) * 1.10f;
    const float cx = 0.5f * (minX + maxX), cy = 0.5f * (minY + maxY);
    view.projection = Matrix4x4::Ortho(cx - half, cx + half, cy - half, cy + half, 0.1f, radius * 8.0f);
    view.clearFlags = CameraClearFlags::SolidColor;
    view.background = Color(0.95f, 0.96f, 0.98f, 1.0f);
    auto target = std::make_shared<RenderTexture>(px, px, 24, RenderTextureFormat::ARGB32, 4);
    view.target = target;

    Renderer::BeginFrame();
    Renderer::BeginView(view);
    Renderer::Draw(mesh, material, model);
    Renderer::EndView();
    Texture2D read(px, px, TextureFormat::RGBA32, false);
    auto previous = RenderTexture::Active();
    // ReadPixels takes its pixels from the active render texture. The previous one is put back and
    // the settings are reset before ok is checked, so a failed read leaves the same state as a
    // good one.
    RenderTexture::SetActive(target);
    const bool ok = read.ReadPixels(Rect(0, 0, float(px), float(px)), 0, 0);
    RenderTexture::SetActive(previous);
    Renderer::EndFrame();
    RenderSettings::Reset();
    if (!ok) {
        error = "could not read the rendered thumbnail back";
        return false;
    }
    // Box filter down to the wanted size.
    const auto raw = read.RawData();
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int dy = 0; dy < kSupersample; ++dy)
                    for (int dx = 0; dx < kSupersample; ++dx)
                        sum += raw[(size_t(y * kSupersample + dy) * size_t(px) + size_t(x * kSupersample + dx)) * 4 + size_t(ch)];
                // Adding half the sample count rounds to nearest: samples 10, 11, 11 and 11 sum to
                // 43, and (43 + 2) / 4 gives 11. Alpha is dropped, hence 4 bytes per pixel in raw
                // and 3 in out.
                out[(size_t(y) * size_t(size) + size_t(x)) * 3 + size_t(ch)] =
                    uint8_t((sum + kSupersample * kSupersample / 2) / (kSupersample * kSupersample));
            }
    return ImageCodec::EncodePNG(out.data(), size, size, 3, png, error);
}

}  // namespace kubrin::pack
