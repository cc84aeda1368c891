/*
 * Turns a model's mesh into numbered voxels and paints them by rewriting the mesh's second UV set.
 * ResetGame decomposes the mesh, uploads the number UVs, fits the model and lists the voxels by
 * palette; touches find nothing to paint until it has run. Trackball events arrive through the
 * listener registered in Awake, become camera rays in TouchVoxel and end in FillVoxel, which
 * updates the voxel, its UVs and the rest counts and sets a bit in mPaletteRestCountChangedFlag.
 * CheckVoxelFilledJustNow later turns those bits into palette updates and the completion call, so
 * many fills can share one report.
 */
#include "core/VoxelGameBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/Check.h"
#include "core/Trackball.h"
#include "core/VoxelBuilder.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "net/AppUtils.h"

namespace kubrin {

const Vector2 VoxelGameBase::UvHightLightOffset(0.0f, -1.25f);

namespace {
constexpr float kPi = 3.14159265358979f;

// Shortest text that reads back as the same float, as the log shows numbers.
std::string FloatText(float value) {
    char buffer[32];
    // Nine significant digits are enough to tell any two floats apart, so the loop ends with an
    // exact text at the latest there. 2.625 fails as 3, 2.6 and 2.62 and stops at four digits.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}
}  // namespace

// [SECTION] Lifecycle

void VoxelGameBase::Awake() {
    m_ScreenDensity = AppUtils::GetScreenDensity();
    Log::Info("", "VoxelGameBase.TryGetScreenDensity: " + FloatText(m_ScreenDensity));
    if (Trackball* trackball = m_Trackball.Get()) {
        trackball->SetListener(this);
        // The slop is set in density units and handed over in pixels: with the defaults, 8 * 3 =
        // 24 pixels.
        trackball->SetTouchSlop(m_TouchSlopDP * m_ScreenDensity);
    }
}

// [SECTION] View values, owned by the trackball

float VoxelGameBase::ScreenToWorld() const {
    const Trackball* trackball = m_Trackball.Get();
    return trackball ? trackball->ScreenToWorld() : 1.0f;
}

float VoxelGameBase::MaxScale() const {
    const Trackball* trackball = m_Trackball.Get();
    return trackball ? trackball->MaxScale() : 1.0f;
}

float VoxelGameBase::TouchSlop() const {
    const Trackball* trackball = m_Trackball.Get();
    return trackball ? trackball->TouchSlop() : m_TouchSlopDP * m_ScreenDensity;
}

void VoxelGameBase::OnDestroy() { Clear(); }

// [SECTION] Reset

Vector2 VoxelGameBase::GetCellUV(const Vector2& uv, const Vector2& cellCR, const Vector2& cellSize) {
    return VoxelBuilder::GetCellUV(uv, cellCR, cellSize);
}

// FitModel derives one world-units-per-pixel factor for the whole view, which holds only when size
// on screen does not depend on depth.
Camera* VoxelGameBase::RequireOrthographicCamera() const {
    Camera* camera = m_Camera.Get();
    Check(camera != nullptr && camera->Orthographic(), "Only orthographic camera supported.");
    return camera;
}

void VoxelGameBase::ResetGame(Node* voxelObject, Node* targetTransform) {
    RequireOrthographicCamera();
    Check(voxelObject != nullptr, "model node is missing.");
    // Counted before the model is examined, so a reset that throws further down has changed the
    // serial too.
    ++mResetSerial;
    mVoxelObject = voxelObject;
    mTargetTransform = targetTransform;
    voxelObject->SetActive(true);

    const float rows = static_cast<float>(m_NumbersMapRow), cols = static_cast<float>(m_NumbersMapCol);
    // Centre of the atlas's top left cell, as V runs upwards: with 8 columns and 4 rows it is
    // (0.0625, 0.875). FillVoxel gives this UV to a painted voxel's vertices, so its number
    // disappears.
    mTransparentNumberUV = Vector2(0.5f / cols, 1.0f - 0.5f / rows);

    MeshCollider* collider = voxelObject->GetComponent<MeshCollider>();
    if (collider == nullptr) collider = voxelObject->AddComponent<MeshCollider>();
    // A mesh already on the collider wins over the filter's. Whichever is taken becomes mMesh, the
    // one that is decomposed, painted and compared in HitVoxel.
    if (!collider->SharedMesh()) {
        if (const MeshFilter* filter = voxelObject->GetComponent<MeshFilter>()) collider->SetSharedMesh(filter->SharedMesh());
    }
    mMeshCollider = collider;
    mMesh = collider->SharedMesh();
    Check(mMesh != nullptr, "model has no mesh: ", voxelObject->Name());

    MeshRenderer* renderer = voxelObject->GetComponent<MeshRenderer>();
    mMaterial = renderer ? renderer->GetMaterial() : nullptr;
    Check(mMaterial != nullptr, "model has no material: ", voxelObject->Name());
    mMaterial->SetShader("Custom/VoxelCompositing");
    mMaterialArgModelEnlarge = 1.0f;
    mMaterial->SetTexture("_SecondTex", m_NumbersAtlas);
    mMaterial->SetVector("_NumbersGrid", Vector4(cols, rows, 0.0f, 0.0f));
    mMaterial->SetFloat("_ModelEnlarge", mMaterialArgModelEnlarge);
    const auto palette = std::dynamic_pointer_cast<Texture2D>(mMaterial->GetTexture("_MainTex"));
    Check(palette && palette->IsReadable(), "model has no readable palette texture: ", voxelObject->Name());

    // One pass over the triangles, into the last model's containers.
    VoxelDecomposition built;
    built.voxelMap = std::move(mVoxelMap);
    built.voxels = std::move(mVoxels);
    built.triangleVoxels = std::move(mTriangleVoxels);
    built.uv2 = std::move(mUV2);
    PaletteImage image{palette->Width(), palette->Height(), [&palette](int x, int y) { return palette->GetPixel(x, y); }};
    // Channels the GPU alone holds (given up after an earlier reset) are
    // decoded from their codes, for this pass only; a mesh that a GL context
    // will draw gets codes made.
    std::span<const Vector3> normals = mMesh->Normals();
    std::span<const Vector2> uvs = mMesh->UV(0);
    // Declared outside the branch because the spans above may point into these vectors until
    // Decompose has returned.
    std::vector<Vector3> decodedNormals;
    std::vector<Vector2> decodedUVs;
    // Codes are looked up only when a channel is missing. Finding them also means no new ones are
    // made below.
    const auto codes = normals.empty() || uvs.empty() ? VoxelMeshCodes::Find(*mMesh) : nullptr;
    if (codes) {
        VoxelBuilder::Decode(*codes, mMesh->Triangles(), mMesh->Vertices().size(), decodedNormals, decodedUVs);
        if (normals.empty()) normals = decodedNormals;
        if (uvs.empty()) uvs = decodedUVs;
    }
    auto encoded = !codes && GpuResource::HasContext() ? std::make_shared<VoxelMeshCodes>() : nullptr;
    // The comparison of data pointers asks whether the UVs in use are the decoded ones. Only then
    // are the stored colour UVs passed along; a mesh that still has its own UVs gets an empty span
    // there.
    const VoxelMeshArrays arrays{mMesh->Vertices(), normals, uvs, mMesh->Triangles(),
                                 codes && uvs.data() == decodedUVs.data() ? std::span<const Vector2>(codes->colourUVs)
                                                                          : std::span<const Vector2>(),
                                 encoded.get()};
    // No palette lists until the model is whole: nothing of a refused one can be filled.
    mPaletteVoxels.clear();
    mPaletteRestCount.clear();
    // What was built before a failure stays, as after a whole pass.
    std::exception_ptr failure;
    // The members were moved into the local result above, so an exception must not leave before
    // TakeDecomposition has moved them back. It is held and rethrown after that.
    try {
        VoxelBuilder::Decompose(arrays, image, m_NumbersMapRow, m_NumbersMapCol, built);
    } catch (...) {
        failure = std::current_exception();
    }
    // One more than the colours found, because index 0 is kept for no palette: 12 colours give
    // size 13 and usable indices 1 to 12.
    const int32_t paletteSize = static_cast<int32_t>(built.paletteUVs.size()) + 1;
    TakeDecomposition(std::move(built));
    if (failure) std::rethrow_exception(failure);

    // In place when the set is there already (a reset of the same model).
    if (mMesh->UV(1).size() == mUV2.size()) mMesh->SetUVs(1, 0, mUV2);
    else mMesh->SetUVs(1, mUV2);
    // A voxel model's UVs are cell centres and corners, and its normals the
    // six axes: the GPU keeps them in half the room.
    mMesh->SetCompactUpload(true);
    FitModel();

    mPaletteSize = paletteSize;
    // Runs before the lists are built: if it throws, mPaletteVoxels is still empty and FillVoxel
    // refuses the model's voxels.
    VoxelBuilder::CheckPaletteSize(mPaletteSize, m_NumbersMapRow, m_NumbersMapCol);
    VoxelBuilder::ListByPalette(mVoxels, mPaletteSize, mPaletteVoxels, mPaletteRestCount);
    // Past this reset nothing on the CPU reads the normals (picking goes by the
    // triangle table) or the first UVs (the replay takes the palette UVs from
    // the codes): once drawn, the GPU alone keeps them. A mesh whose normals
    // the codes cannot stand for keeps both.
    if (encoded && !encoded->triangles.empty()) {
        // Written before the next line moves the pointer away. It ties the codes to the geometry
        // they were made from.
        encoded->geometryVersion = mMesh->GeometryVersion();
        VoxelMeshCodes::Keep(mMesh, std::move(encoded));
        mMesh->ReleaseAfterUpload(Mesh::ChannelBit(Mesh::kNormal) | Mesh::ChannelBit(Mesh::kUV0));
    }

    mTotalRestCount = static_cast<int32_t>(mVoxels.size());
    // Assigned directly rather than through SetPalette, which would touch highlights. The upload
    // above has just written the plain number UVs over the whole set, so no highlight is left to
    // remove.
    mCurPalette = 0;
    mPaletteRestCountChangedFlag = 0;
    UpdatePaletteRestCount(0, 0, true);
}

void VoxelGameBase::TakeDecomposition(VoxelDecomposition&& built) {
    mVoxelMap = std::move(built.voxelMap);
    mVoxels = std::move(built.voxels);
    mTriangleVoxels = std::move(built.triangleVoxels);
    mPalettes = std::move(built.palettes);
    mUV2 = std::move(built.uv2);
    mVoxelMin = built.voxelMin;
    mVoxelMax = built.voxelMax;
}

// The first term limits the width while the model turns about its vertical axis, the second its
// height. For half extents (3, 5, 4) and aspect 0.5 they are 0.375 / 5 = 0.075 and 0.5 / 5 = 0.1,
// so the width decides.
float VoxelGameBase::FitScalePerViewSize(const Vector3& half, float aspect) {
    return std::min(0.75f * aspect / std::sqrt(half.x * half.x + half.z * half.z), 0.5f / half.y);
}

void VoxelGameBase::FitModel(bool keepPose) {
    const Camera* camera = RequireOrthographicCamera();
    const Vector3 h = (mVoxelMax - mVoxelMin) / 2.0f;
    const float o = camera->OrthographicSize();
    const float H = static_cast<float>(Screen::Height()), W = static_cast<float>(Screen::Width());
    // With orthographic size 10 and the factor 0.075 the scale is 0.75: a turning circle of radius
    // 5 becomes 7.5 units across in a view 10 units wide.
    mVoxelBaseScale = o * FitScalePerViewSize(h, W / H);

    Node* model = mVoxelObject.Get();
    const Quaternion rotation = Quaternion::Euler(0.0f, 180.0f, 0.0f);
    const Vector3 scale(mVoxelBaseScale, mVoxelBaseScale, mVoxelBaseScale);
    model->SetLocalRotation(rotation);
    model->SetLocalScale(scale);
    // The model's centre at its parent's origin.
    model->SetLocalPosition(
        Matrix4x4::TRS(Vector3::Zero(), rotation, scale).MultiplyPoint(-(mVoxelMin + mVoxelMax) / 2.0f));

    Trackball* trackball = m_Trackball.Get();
    if (trackball == nullptr) return;
    if (!keepPose) trackball->Reset(mTargetTransform.Get());
    // The orthographic size is half the view's height, hence the 2: size 10 on a screen 2000
    // pixels high gives 0.01 world units per pixel. At density 3 and 40 units per cell, a base
    // scale of 0.75 then allows a zoom of 0.01 * 120 / 0.75 = 1.6.
    const float screenToWorld = 2.0f * o / H;
    trackball->SetScreenToWorld(screenToWorld);
    // The scale at which one voxel is m_NumberCellMaxScreenDP wide on screen.
    trackball->SetMaxScale(screenToWorld * (m_ScreenDensity * m_NumberCellMaxScreenDP) / mVoxelBaseScale);
    trackball->SetScreenDensity(m_ScreenDensity);
}

// [SECTION] Painting

void VoxelGameBase::GiveBackUV2(MeshUVs& uv2) {
    // The fills of the step are in the mesh already; only the scratch goes.
    uv2 = {};
}

Voxel* VoxelGameBase::OwnVoxel(Voxel* voxel) {
    if (voxel == nullptr || mVoxels.empty()) return nullptr;
    // std::less orders pointers even when they belong to different arrays, where the built-in
    // operator promises nothing. A pointer into another model's voxels can therefore be tested
    // here.
    const std::less<const Voxel*> before;
    if (before(voxel, mVoxels.data()) || !before(voxel, mVoxels.data() + mVoxels.size())) return nullptr;
    return voxel;
}

template <class Value>
void VoxelGameBase::WriteVoxelUV2(const Voxel& voxel, MeshUVs& scratch, Value value) {
    if (!mMesh) return;
    // A voxel's vertices may lie in several separate runs. The scratch is resized for each run and
    // the value callback receives the mesh's vertex number, not the position within the run.
    for (const VertexRange& run : voxel.mVertexRanges.Ranges()) {
        scratch.resize(run.count);
        for (uint32_t k = 0; k < run.count; ++k) scratch[k] = value(run.first + k);
        mMesh->SetUVs(1, run.first, scratch);
    }
}

Voxel* VoxelGameBase::GetHitVoxel(const Ray& ray, MeshTriangles& triangles, MeshVertices& /*vertices*/,
                                  MeshNormals& /*normals*/) {
    MeshCollider* collider = mMeshCollider.Get();
    if (collider == nullptr) return nullptr;
    RaycastHit hit;
    if (!collider->Raycast(ray, hit, std::numeric_limits<float>::infinity())) return nullptr;
    return HitVoxel(hit, triangles);
}

Voxel* VoxelGameBase::HitVoxel(const RaycastHit& hit, MeshTriangles& triangles) {
    const MeshCollider* collider = hit.collider.Get();
    if (collider == nullptr || collider != mMeshCollider.Get()) return nullptr;
    // The table belongs to the mesh the reset decomposed.
    const std::shared_ptr<Mesh>& mesh = collider->SharedMesh();
    if (!mesh || mesh != mMesh) return nullptr;
    // The view is fetched on the first hit and reused for the rest of the gesture. It points into
    // mTriangleVoxels, so it must not be kept across a reset or Clear.
    if (triangles.empty()) triangles = mTriangleVoxels;
    // A negative triangle index becomes a huge unsigned number and is turned away by the range
    // test below.
    const size_t t = static_cast<size_t>(hit.triangleIndex);
    if (t >= triangles.size()) return nullptr;
    const int32_t index = triangles[t];
    if (index < 0 || static_cast<size_t>(index) >= mVoxels.size()) return nullptr;
    return &mVoxels[static_cast<size_t>(index)];
}

Voxel* VoxelGameBase::TouchVoxel(const Vector3& pos, MeshTriangles& triangles, MeshVertices& vertices,
                                 MeshNormals& normals, MeshUVs& uv2) {
    const Camera* camera = m_Camera.Get();
    if (camera == nullptr) return nullptr;
    Voxel* voxel = GetHitVoxel(camera->ScreenPointToRay(pos), triangles, vertices, normals);
    // With palette 0 selected any voxel may be painted; otherwise only one of the current palette.
    // The voxel under the point is returned whether or not it was painted, since Swipe compares
    // voxels to know when to stop.
    if (voxel != nullptr && (mCurPalette == 0 || mCurPalette == voxel->Palette)) FillVoxel(voxel, true, triangles, uv2);
    return voxel;
}

bool VoxelGameBase::FillVoxel(Voxel* voxel, bool fromTouch, MeshTriangles& /*triangles*/, MeshUVs& uv2) {
    if (voxel == nullptr || voxel->Filled) return false;
    // A voxel of no list of this game (after Clear, or of another model) is left alone.
    if (OwnVoxel(voxel) == nullptr) return false;
    if (voxel->Palette < 0 || static_cast<size_t>(voxel->Palette) >= mPaletteVoxels.size()) return false;

    voxel->Filled = true;
    WriteVoxelUV2(*voxel, uv2, [this](uint32_t) { return mTransparentNumberUV; });

    // Keep the palette's unfilled voxels first: swap this one with the last unfilled.
    const int32_t p = voxel->Palette;
    std::vector<int32_t>& list = mPaletteVoxels[static_cast<size_t>(p)];
    // The lowered count is also the position of the last unfilled entry. With the list 4, 7, 9 and
    // three left, filling voxel 4 gives r = 2 and swaps positions 0 and 2: the list becomes 9, 7,
    // 4 and its first two entries are the unfilled ones.
    const int32_t r = --mPaletteRestCount[static_cast<size_t>(p)];
    int32_t slot = voxel->mPaletteSlot;
    // mPaletteSlot is only a shortcut to the voxel's place in the list. If it does not lead back
    // to this voxel, a linear search finds the place.
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != voxel->Index) {
        const auto found = std::find(list.begin(), list.end(), voxel->Index);
        slot = found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
    }
    if (slot >= 0 && r >= 0 && static_cast<size_t>(r) < list.size()) {
        std::swap(list[static_cast<size_t>(slot)], list[static_cast<size_t>(r)]);
        // Both moved voxels need their new slot, or the next fill of either would have to fall
        // back to the search.
        mVoxels[static_cast<size_t>(list[static_cast<size_t>(slot)])].mPaletteSlot = slot;
        mVoxels[static_cast<size_t>(list[static_cast<size_t>(r)])].mPaletteSlot = r;
    }

    --mTotalRestCount;
    mPaletteRestCountChangedFlag |= 1 << p;
    // Called last, so an override sees the voxel filled and the counts already lowered.
    OnFilledVoxel(voxel, fromTouch);
    return true;
}

void VoxelGameBase::TouchAround(const Vector3& pos, MeshTriangles& triangles, MeshVertices& vertices,
                                MeshNormals& normals, MeshUVs& uv2) {
    const Trackball* trackball = m_Trackball.Get();
    if (trackball == nullptr) return;
    // The on-screen size of one voxel, in pixels.
    const float P = trackball->Scale() * mVoxelBaseScale / trackball->ScreenToWorld();
    // Two rings of eight points, at 1/16 and 1/4 of the voxel's size, the outer one turned by 22.5
    // degrees so that its points fall between the inner ones. For a voxel 80 pixels wide the radii
    // are 5 and 20 pixels.
    for (int k = 1; k <= 2; ++k) {
        const float phase = k == 1 ? 0.0f : kPi / 8.0f;
        const float distance = static_cast<float>(k * k) * P / 16.0f;
        for (int j = 0; j < 8; ++j) {
            const float angle = phase + static_cast<float>(j) * kPi / 4.0f;
            TouchVoxel(pos + Vector3(std::cos(angle), std::sin(angle), 0.0f) * distance, triangles, vertices, normals,
                       uv2);
        }
    }
}

// Paints along a line by halving it: the middle is touched, then both halves are treated the same
// way. A half ends when it is at most one pixel long, when both its ends hit the same voxel, or
// past depth 10. Two ends that miss the model do not end it, as a voxel may lie between them. A
// line of 100 pixels is down to 0.78 after seven halvings.
void VoxelGameBase::Swipe(const Vector3& p0, const Vector3& p1, Voxel* voxel0, Voxel* voxel1, int depth,
                          MeshTriangles& triangles, MeshVertices& vertices, MeshNormals& normals, MeshUVs& uv2) {
    if (depth > 10) return;
    if (Vector3::Distance(p0, p1) <= 1.0f) return;
    if (voxel0 != nullptr && voxel0 == voxel1) return;
    const Vector3 m = (p0 + p1) / 2.0f;
    Voxel* c = TouchVoxel(m, triangles, vertices, normals, uv2);
    TouchAround(m, triangles, vertices, normals, uv2);
    Swipe(p0, m, voxel0, c, depth + 1, triangles, vertices, normals, uv2);
    Swipe(m, p1, c, voxel1, depth + 1, triangles, vertices, normals, uv2);
}

// [SECTION] Palettes

void VoxelGameBase::CheckVoxelFilledJustNow(bool checkNextPalette) {
    // Without a fill since the last report nothing happens, so completion is not announced again
    // by later touches on a finished model.
    if (mPaletteRestCountChangedFlag == 0) return;
    UpdatePaletteViews(mPaletteRestCountChangedFlag);
    // Cleared before the calls below, so fills made from inside them set fresh bits that are not
    // wiped here.
    mPaletteRestCountChangedFlag = 0;
    if (checkNextPalette) CheckNextPalette();
    if (mTotalRestCount <= 0) OnGameCompleted();
}

bool VoxelGameBase::CheckNextPalette() {
    if (mPaletteSize <= 0 || static_cast<size_t>(mCurPalette) >= mPaletteRestCount.size()) return false;
    if (mPaletteRestCount[static_cast<size_t>(mCurPalette)] > 0) return false;
    // Starts after the current palette and wraps round, skipping index 0. With size 5 and palette
    // 3 current, the order tried is 4, 1, 2, 3, 4; the upper bound is 2 * 5 - 1 = 9.
    for (int32_t i = mCurPalette + 1; i <= 2 * mPaletteSize - 1; ++i) {
        const int32_t q = i % mPaletteSize;
        if (q == 0) continue;
        if (mPaletteRestCount[static_cast<size_t>(q)] > 0) {
            SetPalette(q, true);
            return true;
        }
    }
    return false;
}

bool VoxelGameBase::SetPalette(int32_t palette, bool feedback) {
    // Choosing the current palette again is refused like an index out of range. A successful
    // change returns the feedback argument, so false does not by itself mean that nothing changed.
    if (palette == mCurPalette || palette < 0 || palette >= mPaletteSize) return false;
    SetVoxelHighlighted(mCurPalette, false);
    SetVoxelHighlighted(palette, true);
    mCurPalette = palette;
    UpdatePaletteRestCount(palette, mPaletteRestCount[static_cast<size_t>(palette)], true);
    return feedback;
}

void VoxelGameBase::SetVoxelHighlighted(int32_t palette, bool highlighted) {
    if (!mMesh || palette < 0 || static_cast<size_t>(palette) >= mPaletteVoxels.size()) return;
    // The offset is added to the stored plain UV, not to what the mesh holds, so highlighting
    // twice does not shift a number twice. A V of 0.875 becomes -0.375.
    const Vector2 offset = highlighted ? UvHightLightOffset : Vector2::Zero();
    const size_t uvCount = mUV2.size();
    MeshUVs scratch;
    for (int32_t index : mPaletteVoxels[static_cast<size_t>(palette)]) {
        const Voxel& voxel = mVoxels[static_cast<size_t>(index)];
        // A painted voxel keeps the blank cell; writing its stored UV would bring the number back.
        if (voxel.Filled) continue;
        WriteVoxelUV2(voxel, scratch, [&](uint32_t vertex) {
            return vertex < uvCount ? mUV2[vertex] + offset : Vector2::Zero();
        });
    }
}

void VoxelGameBase::UpdatePaletteViews(int32_t paletteRestCountChangedFlag) {
    // Starts at 1, so palette 0 is not reported from here.
    for (int32_t p = 1; p < mPaletteSize; ++p) {
        if (paletteRestCountChangedFlag & (1 << p))
            UpdatePaletteRestCount(p, mPaletteRestCount[static_cast<size_t>(p)], p == mCurPalette);
    }
}

void VoxelGameBase::Clear() {
    if (mCleared) return;
    mUV2.clear();
    mUV2.shrink_to_fit();
    mVoxelMap = {};
    // With the voxels and the triangle table empty, OwnVoxel and HitVoxel answer null, so later
    // touches or old voxel pointers fill nothing.
    mVoxels = {};
    mTriangleVoxels = {};
    mPaletteRestCount.clear();
    for (auto& list : mPaletteVoxels) list.clear();
    mPaletteVoxels.clear();
    mPalettes.clear();
    mCleared = true;
}

// [SECTION] Trackball events

void VoxelGameBase::OnTrackballTouchStart() {
    // Puts the swipe setting back to the brush mode's value; a long click switches it to true, and
    // that lasts until the next touch starts here.
    if (Trackball* trackball = m_Trackball.Get()) trackball->SetDisableListeningSwipe(mBrushMode);
    // The next swipe then begins at its own first point instead of drawing a line from where the
    // last one ended.
    mSwiping = false;
}

void VoxelGameBase::OnTrackballTouchEnd() { CheckVoxelFilledJustNow(false); }

bool VoxelGameBase::OnTrackballClick(const Vector3& pos) {
    const Trackball* trackball = m_Trackball.Get();
    // Taps paint only when zoomed in beyond 1.2; at or below that false is returned and no ray is
    // cast.
    if (trackball == nullptr || !(trackball->Scale() > ScaleForDisplayNumber)) return false;
    MeshTriangles triangles;
    MeshVertices vertices;
    MeshNormals normals;
    MeshUVs uv2;
    // The hook runs for any voxel hit, painted or not, and after the fill, so Filled may already
    // be true. The counts changed here wait for the next CheckVoxelFilledJustNow.
    if (Voxel* voxel = TouchVoxel(pos, triangles, vertices, normals, uv2)) OnVoxelClick(voxel);
    GiveBackUV2(uv2);
    return true;
}

void VoxelGameBase::OnTrackballSwipe(const Vector3& pos) {
    MeshTriangles triangles;
    MeshVertices vertices;
    MeshNormals normals;
    MeshUVs uv2;
    // The first event of a swipe has no earlier point, so it starts and ends at the same place:
    // the point and its surroundings are touched, and Swipe returns at once because the distance
    // is 0.
    if (!mSwiping) {
        mSwiping = true;
        mLastSwipePos = pos;
    }
    Voxel* a = TouchVoxel(mLastSwipePos, triangles, vertices, normals, uv2);
    Voxel* b = TouchVoxel(pos, triangles, vertices, normals, uv2);
    TouchAround(pos, triangles, vertices, normals, uv2);
    Swipe(mLastSwipePos, pos, a, b, 0, triangles, vertices, normals, uv2);
    mLastSwipePos = pos;
    GiveBackUV2(uv2);
    CheckVoxelFilledJustNow(false);
}

void VoxelGameBase::OnTrackballLongClick(const Vector3& Pos) {
    if (Trackball* trackball = m_Trackball.Get()) trackball->SetDisableListeningSwipe(true);
    // Paints at the held point straight away and makes it the start of the line that following
    // swipe events continue.
    OnTrackballSwipe(Pos);
}

void VoxelGameBase::OnTrackballScale(float scale) {
    // Maps zoom 1 to 1.2 onto 0 to 1 and holds it there outside that range: 1.1 gives 0.5. The
    // upper end is the zoom above which taps paint.
    const float e = Mathf::Clamp((scale - 1.0f) / (ScaleForDisplayNumber - 1.0f), 0.0f, 1.0f);
    // Zooming beyond either end leaves the clamped value unchanged, so the material is not written
    // again.
    if (e == mMaterialArgModelEnlarge) return;
    mMaterialArgModelEnlarge = e;
    if (mMaterial) mMaterial->SetFloat("_ModelEnlarge", e);
}

}  // namespace kubrin
