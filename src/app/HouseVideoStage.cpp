#include "app/HouseVideoStage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <numeric>
#include <system_error>
#include <vector>

#include "Packer.h"
#include "core/ModelInfo.h"
#include "core/Trackball.h"
#include "core/VoxelBuilder.h"
#include "core/VoxelPlayback.h"
#include "engine/io/Bundle.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "ui/SceneUtil.h"

namespace kubrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "HouseVideoStage";
// Far below the game's view and any other stage, so no other camera's view reaches it.
const Vector3 kPlace(0.0f, -5000.0f, 0.0f);
constexpr float kViewSize = 5.0f;   // the game's orthographic size, which the models' authored poses assume
constexpr float kCameraDistance = 20.0f;
// The previews' ground, so the live picture sits in the card as the still one did.
constexpr Color kGround{0.914f, 0.925f, 0.957f, 1.0f};
constexpr int kNumberRows = 4, kNumberCols = 8;   // the game's numbers atlas

// The fill order of a player who paints number by number, each from the
// bottom up: the colours come one by one, as in the game.
std::vector<uint16_t> FillOrder(const std::vector<Voxel>& voxels) {
    std::vector<uint16_t> order(voxels.size());
    std::iota(order.begin(), order.end(), uint16_t(0));
    std::stable_sort(order.begin(), order.end(), [&voxels](uint16_t a, uint16_t b) {
        const Voxel& va = voxels[a];
        const Voxel& vb = voxels[b];
        if (va.Palette != vb.Palette) return va.Palette < vb.Palette;
        if (va.Origin.y != vb.Origin.y) return va.Origin.y < vb.Origin.y;
        if (va.Origin.x != vb.Origin.x) return va.Origin.x < vb.Origin.x;
        return va.Origin.z < vb.Origin.z;
    });
    return order;
}

}  // namespace

std::unique_ptr<HouseVideoStage> HouseVideoStage::Make(Scene& scene, const fs::path& bundle, const std::string& id,
                                                       int width, int height) {
    std::unique_ptr<HouseVideoStage> stage(new HouseVideoStage);
    std::string error;
    bool built = false;
    try {
        built = stage->Build(scene, bundle, id, width, height, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!built) {
        Log::Warning(kLabel, "no live replay of " + id + " (" + bundle.string() + "): " + error +
                                 "; the video shows the still picture");
        return nullptr;   // what was made goes with it
    }
    return stage;
}

std::unique_ptr<HouseVideoStage> HouseVideoStage::ForPreview(Scene& scene, const fs::path& preview,
                                                             const std::vector<fs::path>& bundleDirs, int width,
                                                             int height) {
    const std::string id = preview.stem().string();
    std::error_code ec;
    for (const fs::path& dir : bundleDirs)
        if (fs::is_regular_file(dir / (id + ".bundle"), ec)) return Make(scene, dir / (id + ".bundle"), id, width, height);
    std::string where;
    for (const fs::path& dir : bundleDirs) where += (where.empty() ? "" : ", ") + dir.string();
    Log::Warning(kLabel, "no bundle of " + id + " in " + (where.empty() ? std::string("no folder") : where) +
                             "; the video shows the still picture");
    return nullptr;
}

bool HouseVideoStage::Build(Scene& scene, const fs::path& path, const std::string& id, int width, int height,
                            std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "no such bundle";
        return false;
    }
    const std::shared_ptr<Bundle> bundle = Bundle::Open(path, &error);
    if (!bundle) return false;
    const std::shared_ptr<const NodeTemplate> model = bundle->LoadTemplate(pack::ModelTemplateEntry(id), &error);
    if (!model) return false;

    Node* root = scene.CreateNode("HouseVideoStage");
    mRoot = root;
    scene.DontDestroyOnLoad(*root);
    root->SetLocalPosition(kPlace);
    Node* replay = root->CreateChild("Replay");
    Node* trackballNode = replay->CreateChild("Trackball");
    Node* target = replay->CreateChild("Target");
    Node* voxelObject = model->Instantiate(target);
    // The instance holds its meshes and textures; the archive can go.
    bundle->Unload(false);
    if (voxelObject == nullptr) {
        error = "its model makes no node";
        return false;
    }
    voxelObject->SetName("Model");
    Node* meshNode = target->CreateChild("Mesh");

    // [SECTION] The model as the colouring core sees it
    const MeshFilter* filter = voxelObject->GetComponent<MeshFilter>();
    const std::shared_ptr<Mesh> mesh = filter ? filter->SharedMesh() : nullptr;
    MeshRenderer* renderer = voxelObject->GetComponent<MeshRenderer>();
    const std::shared_ptr<Material> shared = renderer ? renderer->SharedMaterial() : nullptr;
    const auto palette = shared ? std::dynamic_pointer_cast<Texture2D>(shared->GetTexture("_MainTex")) : nullptr;
    if (!mesh || !palette || !palette->IsReadable()) {
        error = "its model has no mesh or no readable palette";
        return false;
    }
    VoxelDecomposition built;
    const VoxelMeshArrays arrays{mesh->Vertices(), mesh->Normals(), mesh->UV(0), mesh->Triangles()};
    const PaletteImage image{palette->Width(), palette->Height(),
                             [&palette](int x, int y) { return palette->GetPixel(x, y); }};
    VoxelBuilder::Decompose(arrays, image, kNumberRows, kNumberCols, built);
    if (built.voxels.empty() || built.voxels.size() > size_t(VoxelPlayback::MaxVoxelCount)) {
        error = std::to_string(built.voxels.size()) + " voxels, not a model a replay can show";
        return false;
    }

    // Fitted as the game fits it, but filling more of the card: its turning
    // circle across most of the width, and taller.
    const Vector3 half = (built.voxelMax - built.voxelMin) / 2.0f;
    const float scale = kViewSize * std::min(WIDTH_SHARE / std::max(std::sqrt(half.x * half.x + half.z * half.z), 1e-3f),
                                             HEIGHT_SHARE / std::max(half.y, 1e-3f));
    const Quaternion rotation = Quaternion::Euler(0.0f, 180.0f, 0.0f);
    voxelObject->SetLocalRotation(rotation);
    voxelObject->SetLocalScale(Vector3(scale, scale, scale));
    voxelObject->SetLocalPosition(Matrix4x4::TRS(Vector3::Zero(), rotation, Vector3(scale, scale, scale))
                                      .MultiplyPoint(-(built.voxelMin + built.voxelMax) / 2.0f));
    // Still to paint, everywhere: the game's colouring look with no numbers.
    auto pale = std::make_shared<Material>(*shared);
    pale->SetShader("Custom/VoxelCompositing");
    pale->SetFloat("_ModelEnlarge", 0.0f);
    renderer->SetSharedMaterial(pale);

    // [SECTION] The replay, driven by the video rather than by its own clock
    auto* trackball = trackballNode->AddComponent<Trackball>();
    auto* playback = replay->AddComponent<VoxelPlayback>();
    playback->m_Trackball = trackball;
    playback->m_TargetTransform = target;
    playback->m_MeshTransform = meshNode;
    trackball->SetEnabled(false);   // nobody turns it by hand under the video
    playback->SetEnabled(false);
    mTrackball = trackball;
    mPlayback = playback;
    mVoxelCount = int32_t(built.voxels.size());
    std::vector<uint16_t> order = FillOrder(built.voxels);
    playback->StartPlayback(std::move(built.voxels), std::move(order), voxelObject, nullptr);
    // The pale model just inside the coloured cubes, about its centre, so
    // their faces never fight over the same depth.
    voxelObject->SetLocalPosition(voxelObject->LocalPosition() * PALE_SCALE);
    voxelObject->SetLocalScale(voxelObject->LocalScale() * PALE_SCALE);

    // [SECTION] The camera and its picture
    Node* cameraNode = root->CreateChild("Camera");
    cameraNode->SetLocalPosition(Vector3(0.0f, 0.0f, -kCameraDistance));
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kViewSize);
    camera->SetNearClipPlane(kCameraDistance - 2.0f * kViewSize);
    camera->SetFarClipPlane(kCameraDistance + 2.0f * kViewSize);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(kGround);
    camera->SetCullingMask(1 << LAYER);
    mTexture = std::make_shared<RenderTexture>(std::max(width, 1), std::max(height, 1), 24,
                                               RenderTextureFormat::ARGB32, 4);
    camera->SetTargetTexture(mTexture);
    mCamera = camera;
    SceneUtil::SetLayerInViewTree(root, LAYER);
    return true;
}

HouseVideoStage::~HouseVideoStage() {
    if (Camera* camera = mCamera.Get()) camera->SetTargetTexture(nullptr);
    if (Node* root = mRoot.Get()) {
        root->SetActive(false);   // drawn no more this frame
        Destroy(root);
    }
}

std::shared_ptr<Texture> HouseVideoStage::Picture() const { return mTexture; }
Node* HouseVideoStage::Root() const { return mRoot.Get(); }
VoxelPlayback* HouseVideoStage::Playback() const { return mPlayback.Get(); }

void HouseVideoStage::Step(float done) {
    done = std::clamp(done, 0.0f, 1.0f);
    VoxelPlayback* playback = mPlayback.Get();
    if (playback == nullptr) return;
    const float fill = std::min(1.0f, done / FILL_SHARE);
    const int32_t end = std::min(mVoxelCount, int32_t(std::floor(float(mVoxelCount) * fill)));
    if (end > playback->CurrentVoxel()) playback->AdvanceTo(end);
    if (done > mDone) {
        const float turn = (done - mDone) * TURNS * 360.0f;
        if (Trackball* trackball = mTrackball.Get()) trackball->OffsetYaw(turn);
        mYaw += turn;
        mDone = done;
    }
}

}  // namespace kubrin
