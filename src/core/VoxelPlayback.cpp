#include "core/VoxelPlayback.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

#include "core/ModelInfo.h"
#include "core/Trackball.h"
#include "core/Voxel.h"
#include "core/VoxelBuilder.h"
#include "core/VoxelGameBase.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/video/ScreenRecorder.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "VoxelPlayback";
constexpr const char* kFilledShader = "Custom/VoxelFilled";

// Doubled coordinates the keys can hold.
constexpr int kKeyMin = -VoxelPlayback::HashOffset;
constexpr int kKeyMax = VoxelPlayback::HashOffset - 1;

inline int32_t KeyField(float v) { return static_cast<int32_t>(std::nearbyint(v)) + VoxelPlayback::HashOffset; }

// Packs x, y and z into nine bits each, x highest: (0, 0, 0) gives 256 << 18 | 256 << 9 | 256 =
// 67240192. A coordinate outside -256..255 would spill into the next field, which is why
// StartPlayback tests FitsKeyRange before any cube is keyed.
inline int32_t CubeKey(const Vector3& p) {
    constexpr int s = VoxelPlayback::HashShift;
    return (KeyField(p.x) << (2 * s)) | (KeyField(p.y) << s) | KeyField(p.z);
}

// Three bits for faces 0..5 bring the 27-bit cube key to 30 bits, so it stays positive. The face
// belongs in the key because vertices with different normals cannot be shared: the corner of a
// lone cube is three vertices.
inline int32_t VertexKey(const Vector3& p, int face) { return (CubeKey(p) << 3) | face; }

// Growth by half; an array that started empty or tiny still gets room.
size_t HalfAgain(size_t room) { return std::max<size_t>(room * 3 / 2, room + 1); }

// The room the growth by half reaches from `room` for `needed` slots.
size_t GrownRoom(size_t room, size_t needed) {
    while (room < needed) room = HalfAgain(room);
    return room;
}

// The fill played through on a grid of cells, counting instead of building,
// face by face in the order the build goes (a new cube's faces in direction
// order, each either removing the neighbour's touching face or adding its
// own), so the high-water marks of live vertices and triangles are the slots
// the build will use. A corner is one vertex for all faces of one direction
// and palette around it, as the build shares them; each face is two triangles.
class FillCount {
public:
    struct Entry {
        std::array<int32_t, 3> centre;   // doubled
        int32_t palette;                 // 0 .. PaletteTables - 1
    };

    int32_t peakVertices = 0, peakTriangles = 0, cubes = 0;
    std::array<int32_t, VoxelPlayback::PaletteTables> verticesMade{};   // per palette, ever

    // False, with nothing counted, when the cubes are not on one lattice of
    // doubled centres two apart.
    bool Run(const std::vector<Entry>& entries) {
        if (entries.empty()) return true;
        std::array<int32_t, 3> lo = entries[0].centre, hi = lo;
        for (const Entry& e : entries)
            for (size_t a = 0; a < 3; ++a) {
                if (((e.centre[a] - entries[0].centre[a]) & 1) != 0) return false;
                lo[a] = std::min(lo[a], e.centre[a]);
                hi[a] = std::max(hi[a], e.centre[a]);
            }
        // One empty cell of margin on every side, so every neighbour has a place.
        for (size_t a = 0; a < 3; ++a)
            mBrickCount[a] = (static_cast<uint32_t>(hi[a] - lo[a]) / 2 + 3 + kBrick - 1) / kBrick;
        mBrickOf.assign(size_t(mBrickCount[0]) * mBrickCount[1] * mBrickCount[2], -1);
        mBricks.reserve(entries.size() / 8 + 1);
        for (const Entry& e : entries) {
            std::array<int32_t, 3> cell{};
            for (size_t a = 0; a < 3; ++a) cell[a] = (e.centre[a] - lo[a]) / 2 + 1;
            AddCube(cell, e.palette);
        }
        mBrickOf = {};
        mBricks = {};
        return true;
    }

private:
    struct Cell {
        uint8_t palette = 0;   // palette + 1; 0: no cube
        uint8_t live = 0;      // faces in the mesh, one bit per direction
        uint8_t made = 0;      // faces ever added
    };
    // Cells live in bricks of 4 x 4 x 4, made where cubes arrive: a hollow
    // model touches few of the bricks of its box.
    static constexpr uint32_t kBrick = 4;
    using Brick = std::array<Cell, kBrick * kBrick * kBrick>;
    // A cube's cell (the middle) and its 26 neighbours, x slowest.
    using Block = std::array<Cell, 27>;
    static constexpr std::array<ptrdiff_t, 3> kStride = {9, 3, 1};
    static constexpr ptrdiff_t kMiddle = 13;

    // Cell coordinates are never negative (the margin sees to it).
    int32_t* BrickSlot(int32_t x, int32_t y, int32_t z) {
        const uint32_t bx = static_cast<uint32_t>(x) >> 2, by = static_cast<uint32_t>(y) >> 2;
        const uint32_t bz = static_cast<uint32_t>(z) >> 2;
        return &mBrickOf[(bx * mBrickCount[1] + by) * mBrickCount[2] + bz];
    }
    static size_t InBrick(int32_t x, int32_t y, int32_t z) {
        return ((static_cast<uint32_t>(x) & 3u) << 4) | ((static_cast<uint32_t>(y) & 3u) << 2) |
               (static_cast<uint32_t>(z) & 3u);
    }
    Cell* Find(int32_t x, int32_t y, int32_t z) {
        const int32_t brick = *BrickSlot(x, y, z);
        return brick < 0 ? nullptr : &mBricks[static_cast<size_t>(brick)][InBrick(x, y, z)];
    }
    Cell& Make(int32_t x, int32_t y, int32_t z) {
        int32_t* slot = BrickSlot(x, y, z);
        if (*slot < 0) {
            *slot = static_cast<int32_t>(mBricks.size());
            mBricks.emplace_back();
        }
        return mBricks[static_cast<size_t>(*slot)][InBrick(x, y, z)];
    }

    static ptrdiff_t Step(int face) {
        const ptrdiff_t stride = kStride[static_cast<size_t>(face / 2)];
        return (face & 1) ? stride : -stride;
    }

    void AddCube(const std::array<int32_t, 3>& at, int32_t palette) {
        Block block;
        size_t i = 0;
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dz = -1; dz <= 1; ++dz, ++i) {
                    const Cell* cell = Find(at[0] + dx, at[1] + dy, at[2] + dz);
                    block[i] = cell ? *cell : Cell{};
                }
        Cell& cube = block[kMiddle];
        if (cube.palette != 0) return;   // a repeated entry adds nothing
        cube.palette = static_cast<uint8_t>(palette + 1);
        ++cubes;
        for (int k = 0; k < Voxel::Faces; ++k) {
            const ptrdiff_t neighbour = kMiddle + Step(k);
            if (block[static_cast<size_t>(neighbour)].palette != 0)
                RemoveFace(block, neighbour, k ^ 1);
            else
                AddFace(block, kMiddle, k);
        }
        // Only the cube and the neighbours it touches changed.
        Make(at[0], at[1], at[2]) = cube;
        for (int k = 0; k < Voxel::Faces; ++k) {
            const Cell& neighbour = block[static_cast<size_t>(kMiddle + Step(k))];
            if (neighbour.palette == 0) continue;
            const size_t a = static_cast<size_t>(k / 2);
            std::array<int32_t, 3> n = at;
            n[a] += (k & 1) ? 1 : -1;
            *Find(n[0], n[1], n[2]) = neighbour;
        }
    }

    // The ring of the 3 x 3 cells around a face in its plane, one bit per
    // cell ((i + 1) * 3 + (j + 1) for steps i, j along the plane's two axes).
    // kUnshared[mask]: corners of the face that no cell of the mask touches.
    static constexpr std::array<uint8_t, 512> kUnshared = [] {
        std::array<uint8_t, 512> table{};
        for (unsigned mask = 0; mask < 512; ++mask)
            for (int i : {-1, 1})
                for (int j : {-1, 1}) {
                    const unsigned corner =
                        (1u << ((i + 1) * 3 + 1)) | (1u << (1 * 3 + j + 1)) | (1u << ((i + 1) * 3 + j + 1));
                    if ((mask & corner) == 0) ++table[mask];
                }
        return table;
    }();

    // Cells of the ring around face k of `cell` with face k (live; ever made)
    // in the same palette.
    static void Ring(const Block& block, ptrdiff_t cell, int k, unsigned& live, unsigned& made) {
        const uint8_t palette = block[static_cast<size_t>(cell)].palette;
        const ptrdiff_t u = kStride[static_cast<size_t>((k / 2 + 1) % 3)];
        const ptrdiff_t v = kStride[static_cast<size_t>((k / 2 + 2) % 3)];
        live = made = 0;
        // Without branches: which colour meets which is anyone's guess.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                if (i == 0 && j == 0) continue;
                const Cell& c = block[static_cast<size_t>(cell + i * u + j * v)];
                const unsigned same = c.palette == palette ? 1u : 0u;
                const unsigned bit = static_cast<unsigned>((i + 1) * 3 + j + 1);
                live |= (same & (static_cast<unsigned>(c.live) >> k)) << bit;
                made |= (same & (static_cast<unsigned>(c.made) >> k)) << bit;
            }
    }

    void AddFace(Block& block, ptrdiff_t cell, int k) {
        Cell& cube = block[static_cast<size_t>(cell)];
        unsigned live, made;
        Ring(block, cell, k, live, made);
        mVertices += kUnshared[live];
        verticesMade[static_cast<size_t>(cube.palette - 1)] += kUnshared[made];
        cube.live = static_cast<uint8_t>(cube.live | (1u << k));
        cube.made = static_cast<uint8_t>(cube.made | (1u << k));
        mTriangles += 2;
        peakVertices = std::max(peakVertices, mVertices);
        peakTriangles = std::max(peakTriangles, mTriangles);
    }

    void RemoveFace(Block& block, ptrdiff_t cell, int k) {
        Cell& cube = block[static_cast<size_t>(cell)];
        if ((cube.live & (1u << k)) == 0) return;
        cube.live = static_cast<uint8_t>(cube.live & ~(1u << k));
        unsigned live, made;
        Ring(block, cell, k, live, made);
        mVertices -= kUnshared[live];
        mTriangles -= 2;
    }

    std::array<uint32_t, 3> mBrickCount{};
    std::vector<int32_t> mBrickOf;   // brick number by brick position; -1: none yet
    std::vector<Brick> mBricks;
    int32_t mVertices = 0, mTriangles = 0;
};

}  // namespace

// [SECTION] Keys

int32_t VoxelPlayback::CubeHash(const Vector3& origin) { return CubeKey(origin); }

int32_t VoxelPlayback::VerticeHash(const Vector3& position, const Vector3& normal) {
    // A negative face index becomes 0; ORed in as it is, it would overwrite the position bits.
    return VertexKey(position, std::max(0, Voxel::GetNormalIndex(normal)));
}

// [SECTION] Starting and ending

void VoxelPlayback::StartPlayback(std::vector<Voxel> voxels, std::vector<uint16_t> sequence, Node* voxelObject,
                                  const Trackball* trackball) {
    ReleaseBuildState();
    mVoxels = std::move(voxels);
    mSequence = std::move(sequence);
    if (!FitsKeyRange()) {
        // The replay's keys would alias cubes and corners; the finished model
        // is shown instead of a garbled rebuild.
        Log::Warning(kLabel, "the model reaches past the replay's range of " + std::to_string(kKeyMin) + ".." +
                                 std::to_string(kKeyMax) + " doubled units; showing the finished model");
        ShowPlaybackEnd(voxelObject, trackball);
        return;
    }

    auto* filter = voxelObject ? voxelObject->GetComponent<MeshFilter>() : nullptr;
    mVoxelMesh = filter ? filter->SharedMesh() : nullptr;
    mVoxelCount = static_cast<int32_t>(mSequence.size());
    const size_t modelTriangles = mVoxelMesh ? static_cast<size_t>(mVoxelMesh->TriangleCount()) : 0;
    ReadVoxelUVs();
    Voxel::CreateCube2x();

    PrepareRoom(modelTriangles);

    mBuiltMesh = std::make_shared<Mesh>();
    mBuiltMesh->SetName("VoxelPlayback");
    mMesh = mBuiltMesh;
    mCleared = false;
    PrepareMeshNode(voxelObject, 0.5f, mBuiltMesh);
    PrepareTrackball(voxelObject, trackball);

    mCurrentVoxel = 0;
    mCurrentTime = -1.0f;
    mLastTime = RealTime();
    mStopped = false;
    GetNode().SetActive(true);
}

// Puts the model's mesh on the replay node at full scale without building. mBuiltMesh stays null,
// so Update goes on turning the trackball but does not reach Complete; the callback therefore runs
// here, before the call returns.
void VoxelPlayback::ShowPlaybackEnd(Node* voxelObject, const Trackball* trackball) {
    ReleaseBuildState();
    auto* filter = voxelObject ? voxelObject->GetComponent<MeshFilter>() : nullptr;
    mVoxelMesh = filter ? filter->SharedMesh() : nullptr;
    mMesh = mVoxelMesh;
    PrepareMeshNode(voxelObject, 1.0f, mVoxelMesh);
    PrepareTrackball(voxelObject, trackball);
    mCurrentVoxel = 0;
    mVoxelCount = 0;
    mCurrentTime = 0.0f;
    mLastTime = RealTime();
    mStopped = true;
    GetNode().SetActive(true);
    if (mOnPlaybackCompleted) mOnPlaybackCompleted();
}

void VoxelPlayback::Stop() {
    mFinishedState.clear();   // hidden: no turn to keep smooth
    mStopped = true;
    GetNode().SetActive(false);
}

bool VoxelPlayback::IsRecording() const { return ScreenRecorder::IsAnyRecording(); }

void VoxelPlayback::PrepareMeshNode(Node* voxelObject, float scaleFactor, const std::shared_ptr<Mesh>& mesh) {
    Node* node = m_MeshTransform.Get();
    if (!node) {
        Log::Warning(kLabel, "no mesh node set; the replay shows nothing");
        return;
    }
    auto* filter = node->GetComponent<MeshFilter>();
    if (!filter) filter = node->AddComponent<MeshFilter>();
    filter->SetSharedMesh(mesh);
    auto* renderer = node->GetComponent<MeshRenderer>();
    if (!renderer) renderer = node->AddComponent<MeshRenderer>();

    std::shared_ptr<Material> material;
    if (auto* modelRenderer = voxelObject ? voxelObject->GetComponent<MeshRenderer>() : nullptr)
        if (auto shared = modelRenderer->SharedMaterial()) material = std::make_shared<Material>(*shared);
    if (!material) material = std::make_shared<Material>();
    if (!material->SetShader(kFilledShader)) Log::Warning(kLabel, std::string("shader ") + kFilledShader + " not found");
    // The replay's own cubes are of side 2 (shown at half scale), the model's
    // of side 1: the cube edges are drawn at the side the mesh has.
    material->SetFloat("_VoxelSize", 1.0f / scaleFactor);
    renderer->SetSharedMaterial(material);

    if (voxelObject) {
        node->SetLocalPositionAndRotation(voxelObject->LocalPosition(), voxelObject->LocalRotation());
        node->SetLocalScale(voxelObject->LocalScale() * scaleFactor);
    }
    mFitWidth = Screen::Width();
    mFitHeight = Screen::Height();
    mFitPerViewSize = mVoxelMesh ? VoxelGameBase::FitScalePerViewSize(mVoxelMesh->GetBounds().extents,
                                                                       float(mFitWidth) / float(mFitHeight))
                                 : 0.0f;
}

void VoxelPlayback::LateUpdate() {
    if (Screen::Width() == mFitWidth && Screen::Height() == mFitHeight) return;
    mFitWidth = Screen::Width();
    mFitHeight = Screen::Height();
    Node* node = m_MeshTransform.Get();
    if (node == nullptr || !mVoxelMesh || !(mFitPerViewSize > 0.0f)) return;
    const float fit =
        VoxelGameBase::FitScalePerViewSize(mVoxelMesh->GetBounds().extents, float(mFitWidth) / float(mFitHeight));
    if (!(fit > 0.0f) || !std::isfinite(fit)) return;
    // About the model's centre, which sits at the target's origin.
    const float k = fit / mFitPerViewSize;
    node->SetLocalPosition(node->LocalPosition() * k);
    node->SetLocalScale(node->LocalScale() * k);
    mFitPerViewSize = fit;
}

void VoxelPlayback::PrepareTrackball(Node* voxelObject, const Trackball* trackball) {
    Trackball* own = m_Trackball.Get();
    if (!own) return;
    own->Reset(m_TargetTransform.Get());
    if (trackball) own->Copy(*trackball);
    own->ResetTransfrom(voxelObject ? voxelObject->GetComponent<ModelInfo>() : nullptr);
}

void VoxelPlayback::ReadVoxelUVs() {
    // Every vertex of a voxel carries its colour UV: the first UV of the
    // first vertex of its first triangle stands for all. Read once per voxel
    // here rather than keeping copies of the model's whole arrays.
    mVoxelUVs.assign(mVoxels.size(), Vector2(0.0f, 0.0f));
    if (!mVoxelMesh) return;
    const auto uvs = mVoxelMesh->UV(0);
    if (uvs.empty()) {
        // The GPU alone has them: each voxel's palette UV from the codes of
        // the reset, the UV its triangles stand for.
        const auto codes = VoxelMeshCodes::Find(*mVoxelMesh);
        if (!codes) return;
        for (size_t i = 0; i < mVoxels.size(); ++i) {
            const size_t p = static_cast<size_t>(mVoxels[i].Palette);
            if (p >= 1 && p <= codes->paletteUVs.size()) mVoxelUVs[i] = codes->paletteUVs[p - 1];
        }
        return;
    }
    const auto triangles = mVoxelMesh->Triangles();
    for (size_t i = 0; i < mVoxels.size(); ++i) {
        const Voxel* voxel = &mVoxels[i];
        if (voxel->mTriangleIndex3s.empty()) continue;
        const size_t first = static_cast<size_t>(voxel->mTriangleIndex3s.front());
        if (first < triangles.size() && triangles[first] < uvs.size()) mVoxelUVs[i] = uvs[triangles[first]];
    }
}

const Voxel* VoxelPlayback::SequenceVoxel(size_t entry) const {
    const uint16_t index = mSequence[entry];
    return index < mVoxels.size() ? &mVoxels[index] : nullptr;
}

void VoxelPlayback::PrepareRoom(size_t modelTriangles) {
    std::vector<FillCount::Entry> entries;
    entries.reserve(mSequence.size());
    for (size_t i = 0; i < mSequence.size(); ++i) {
        const Voxel* voxel = SequenceVoxel(i);
        if (!voxel || voxel->Palette < 0 || voxel->Palette >= PaletteTables) continue;   // never built
        FillCount::Entry& e = entries.emplace_back();
        for (int a = 0; a < 3; ++a)
            e.centre[static_cast<size_t>(a)] = static_cast<int32_t>(std::nearbyint(2.0f * voxel->Origin[a]));
        e.palette = voxel->Palette;
    }
    // The room starts at four vertices per cube and twice the model's
    // triangles and grows by half; it is given at once for the slots counted.
    mVertexRoom = 4 * static_cast<size_t>(mVoxelCount);
    mTriangleRoom = 2 * modelTriangles;
    FillCount count;
    if (count.Run(entries)) {
        mPlannedVertexSlots = count.peakVertices;
        mPlannedTriangleSlots = count.peakTriangles;
        mVertexRoom = GrownRoom(mVertexRoom, static_cast<size_t>(count.peakVertices));
        mTriangleRoom = GrownRoom(mTriangleRoom, static_cast<size_t>(count.peakTriangles));
        mCubes.Reserve(static_cast<size_t>(count.cubes));
        for (size_t p = 0; p < PaletteTables; ++p)
            if (count.verticesMade[p] > 0) mPaletteVertices[p].Reserve(static_cast<size_t>(count.verticesMade[p]));
    } else {
        // Four corners per cube in each palette's table; the tables may rehash
        // as the replay goes, as the arrays may grow.
        mPlannedVertexSlots = mPlannedTriangleSlots = -1;
        std::array<size_t, PaletteTables> perPalette{};
        for (const FillCount::Entry& e : entries) ++perPalette[static_cast<size_t>(e.palette)];
        mCubes.Reserve(entries.size());
        for (size_t p = 0; p < PaletteTables; ++p)
            if (perPalette[p] > 0) mPaletteVertices[p].Reserve(4 * perPalette[p]);
    }
    mMeshVertices.reserve(mVertexRoom);
    mMeshTriangles.reserve(mTriangleRoom);
    mMeshPositions.assign(mVertexRoom, Vector3::Zero());
    mMeshNormals.assign(mVertexRoom, Vector3::Zero());
    mMeshUvs.assign(mVertexRoom, Vector2::Zero());
    mMeshIndex.assign(3 * mTriangleRoom, 0u);
    mDirtyVertexBlocks.assign(mVertexRoom / kDirtyBlock + 1, 0);
    mDirtyTriangleBlocks.assign(mTriangleRoom / kDirtyBlock + 1, 0);
    mMeshHasRoom = false;
}

bool VoxelPlayback::FitsKeyRange() const {
    // Centres and corners (one doubled unit away) are both keyed.
    for (const Voxel& voxel : mVoxels) {
        for (int axis = 0; axis < 3; ++axis) {
            const float c = std::nearbyint(2.0f * voxel.Origin[axis]);
            if (c - 1.0f < static_cast<float>(kKeyMin) || c + 1.0f > static_cast<float>(kKeyMax)) return false;
        }
    }
    return true;
}

// [SECTION] Frame

float VoxelPlayback::RealTime() const { return Time().RealtimeSinceStartup(); }

void VoxelPlayback::Update() {
    const float now = RealTime();
    // A frame counts for at most 1/30 s, so a hitch slows the replay instead of adding many cubes
    // at once: at a steady 10 frames per second it takes about 30 seconds.
    float step = std::clamp(now - mLastTime, 0.0f, 1.0f / TargetFps);
    if (mCurrentTime < 0.0f) {
        mCurrentTime = 0.0f;
        step = 0.0f;   // the first frame only starts the clock
    } else {
        mCurrentTime += step;
    }
    mLastTime = now;

    Trackball* trackball = m_Trackball.Get();
    if (trackball && !trackball->IsTouching() && step > 0.0f) trackball->OffsetYaw(step * 360.0f / RotatePeridSeconds);

    if (!mMesh || mStopped) return;
    if (mCurrentVoxel < mVoxelCount) {
        // Voxels appear at M / 10 per second, so a complete model (N = M) takes ten seconds.
        const double voxelTotal = static_cast<double>(std::max<size_t>(mVoxels.size(), 1));
        // With 250 voxels at 3.0 s, 3.0 * 250 / 10 = 75 entries are due. The lower bound of the
        // clamp keeps progress from going back when a direct AdvanceTo has run ahead of the clock.
        const double due = static_cast<double>(mCurrentTime) * voxelTotal / FillTimeSeconds;
        const int32_t end =
            static_cast<int32_t>(std::clamp<double>(std::trunc(due), mCurrentVoxel, static_cast<double>(mVoxelCount)));
        if (mVoxelCount > MaxVoxelCount) {
            // Set before the throw, so that later frames leave at the mStopped test and do not
            // throw again.
            mStopped = true;
            throw std::runtime_error("voxelCount=" + std::to_string(mVoxelCount) + " > " + std::to_string(MaxVoxelCount));
        }
        AdvanceTo(end);
    }
    // Also reached at once by an empty sequence, which has nothing to build.
    if (mCurrentVoxel >= mVoxelCount && mBuiltMesh) Complete();
}

void VoxelPlayback::AdvanceTo(int32_t end) {
    if (!mBuiltMesh) return;
    end = std::min(end, mVoxelCount);
    for (int32_t i = mCurrentVoxel; i < end; ++i) {
        const uint16_t index = mSequence[static_cast<size_t>(i)];
        if (index < mVoxels.size()) AddVoxelToMesh(mVoxels[index], mVoxelUVs[index]);
    }
    HandToMesh();
    mCurrentVoxel = std::max(mCurrentVoxel, end);
}

void VoxelPlayback::Complete() {
    if (Node* node = m_MeshTransform.Get()) {
        if (auto* filter = node->GetComponent<MeshFilter>()) filter->SetSharedMesh(mVoxelMesh);
        node->SetLocalScale(node->LocalScale() * 2.0f);
        if (auto* renderer = node->GetComponent<MeshRenderer>())
            if (const std::shared_ptr<Material> material = renderer->SharedMaterial()) material->SetFloat("_VoxelSize", 1.0f);
    }
    Clear(true);
    mMesh = mVoxelMesh;
    if (mOnPlaybackCompleted) mOnPlaybackCompleted();
}

void VoxelPlayback::OnDestroy() {
    Clear();
    mFinishedState.clear();
}

void VoxelPlayback::Clear(bool keepMemory) {
    if (mCleared || !mBuiltMesh) return;
    mCleared = true;
    // Destroying mid-replay: the mesh node must not keep showing the emptied mesh.
    if (Node* node = m_MeshTransform.Get())
        if (auto* filter = node->GetComponent<MeshFilter>())
            if (filter->SharedMesh() == mBuiltMesh) filter->SetSharedMesh(nullptr);
    mBuiltMesh->Clear();
    if (mMesh == mBuiltMesh) mMesh = nullptr;
    ReleaseBuildState(keepMemory);
}

void VoxelPlayback::ReleaseBuildState(bool keepMemory) {
    // Freeing what a 60,000-voxel build held takes several frames' time, so
    // at the end of a replay it is only set aside (the emptied mesh keeps its
    // arrays until then) and freed when the replay stops, starts again or goes.
    Retire(mBuiltMesh);
    Retire(mVoxels);
    Retire(mCubes);
    Retire(mPaletteVertices);
    Retire(mCubePool);
    Retire(mVerticePool);
    Retire(mMeshTriangles);
    Retire(mMeshVertices);
    if (!keepMemory) mFinishedState.clear();
    mSequence = {};
    mVoxelUVs = {};
    mMeshPositions = {};
    mMeshNormals = {};
    mMeshUvs = {};
    mMeshIndex = {};
    mRecycledVertices = {};
    mRecycledTriangles = {};
    mDirtyVertexBlocks = {};
    mDirtyTriangleBlocks = {};
    mRunPositions = {};
    mRunNormals = {};
    mRunUvs = {};
    mRunIndex = {};
    mMeshHasRoom = false;
    mVertexRoom = mTriangleRoom = 0;
    mPlannedVertexSlots = mPlannedTriangleSlots = -1;
}

// Each null in the slot list has its number on the recycle stack, so the difference is what is in
// use.
int32_t VoxelPlayback::MeshTriangleCount() const {
    return static_cast<int32_t>(mMeshTriangles.size() - mRecycledTriangles.size());
}

int32_t VoxelPlayback::MeshVertexCount() const {
    return static_cast<int32_t>(mMeshVertices.size() - mRecycledVertices.size());
}

// [SECTION] Building

void VoxelPlayback::AddVoxelToMesh(const Voxel& voxel, const Vector2& uv) {
    const Vector3 c(std::nearbyint(2.0f * voxel.Origin.x), std::nearbyint(2.0f * voxel.Origin.y),
                    std::nearbyint(2.0f * voxel.Origin.z));
    const int32_t key = CubeKey(c);
    // Each voxel is filled once; a repeated index would stack a second cube.
    if (mCubes.Find(key)) return;
    const int32_t palette = voxel.Palette;
    // Such a voxel has no vertex table. It is left out before its cube is recorded, so its
    // neighbours keep their faces towards it.
    if (palette < 0 || palette >= PaletteTables) return;
    // mCubes keeps this address and mMeshTriangles those of its triangles, so pool items must stay
    // in place as the pool grows.
    Cube& cube = mCubePool.Add();
    mCubes.Insert(key, &cube);


    Int32Map<Vertice*>& vertices = mPaletteVertices[static_cast<size_t>(palette)];
    for (int k = 0; k < Voxel::Faces; ++k) {
        const Vector3& n = Voxel::Normals[k];
        // Adjacent centres are two doubled units apart. With cubes at x origins 0 and 1, the
        // second finds the first through its -x face, removes the first's +x face and skips its
        // own: 10 faces, 20 triangles remain.
        if (Cube** neighbour = mCubes.Find(CubeKey(c + n * 2.0f))) {
            // The two cubes touch: neither face shows.
            for (Triangle& t : (*neighbour)->triangels[static_cast<size_t>(Voxel::GetNegNormalIndex(k))]) RemoveTriangle(t);
            continue;
        }
        for (int corner = 0; corner < VerticePerFace; ++corner) {
            const Vector3 position = c + Voxel::sCube2xVertices[k][corner];
            const int32_t vertexKey = VertexKey(position, k);
            // A vertex found here may have left the mesh and have index -1; AddTriangle then gives
            // it a slot again. Its UV comes from the voxel that first created it.
            Vertice** found = vertices.Find(vertexKey);
            Vertice* v = found ? *found : nullptr;
            if (!v) {
                v = &mVerticePool.Add();
                v->position = position;
                v->normal = n;
                v->uv = uv;
                vertices.Insert(vertexKey, v);
            }
            mTempVerticesOnCubeFace[static_cast<size_t>(corner)] = v;
        }
        const auto& order = Voxel::sCube2xTriangles[k];
        for (int t = 0; t < 2; ++t) {
            Triangle& triangle = cube.triangels[static_cast<size_t>(k)][static_cast<size_t>(t)];
            for (int j = 0; j < 3; ++j)
                triangle.vertices[static_cast<size_t>(j)] =
                    mTempVerticesOnCubeFace[static_cast<size_t>(order[static_cast<size_t>(3 * t + j)])];
            AddTriangle(triangle);
        }
    }
}

void VoxelPlayback::AddTriangle(Triangle& triangle) {
    int32_t slot;
    if (!mRecycledTriangles.empty()) {
        slot = mRecycledTriangles.back();
        mRecycledTriangles.pop_back();
        mMeshTriangles[static_cast<size_t>(slot)] = &triangle;
    } else {
        if (mMeshTriangles.size() >= mTriangleRoom) GrowTriangles();
        slot = static_cast<int32_t>(mMeshTriangles.size());
        mMeshTriangles.push_back(&triangle);
    }
    triangle.index = slot;
    for (Vertice* v : triangle.vertices) {
        if (v->index < 0) AddVertex(*v);
        ++v->refCount;
    }
    MarkTriangle(slot);
}

void VoxelPlayback::AddVertex(Vertice& vertice) {
    int32_t slot;
    if (!mRecycledVertices.empty()) {
        slot = mRecycledVertices.back();
        mRecycledVertices.pop_back();
        mMeshVertices[static_cast<size_t>(slot)] = &vertice;
    } else {
        if (mMeshVertices.size() >= mVertexRoom) GrowVertices();
        slot = static_cast<int32_t>(mMeshVertices.size());
        mMeshVertices.push_back(&vertice);
    }
    vertice.index = slot;
    vertice.refCount = 0;
    MarkVertex(slot);
}

void VoxelPlayback::RemoveTriangle(Triangle& triangle) {
    if (triangle.index < 0) return;
    const int32_t slot = triangle.index;
    mRecycledTriangles.push_back(slot);
    mMeshTriangles[static_cast<size_t>(slot)] = nullptr;
    triangle.index = -1;
    for (Vertice* v : triangle.vertices)
        if (--v->refCount == 0) RemoveVertex(*v);
    MarkTriangle(slot);   // handed over as a degenerate triangle: draws nothing
}

void VoxelPlayback::RemoveVertex(Vertice& vertice) {
    const int32_t slot = vertice.index;
    mRecycledVertices.push_back(slot);
    mMeshVertices[static_cast<size_t>(slot)] = nullptr;
    vertice.index = -1;
    MarkVertex(slot);
}

// Only a replay whose room could not be worked out at the start gets here.
void VoxelPlayback::GrowTriangles() {
    mTriangleRoom = HalfAgain(mTriangleRoom);
    mMeshTriangles.reserve(mTriangleRoom);
    mDirtyTriangleBlocks.resize(mTriangleRoom / kDirtyBlock + 1, 0);
    mMeshHasRoom = false;
}

void VoxelPlayback::GrowVertices() {
    mVertexRoom = HalfAgain(mVertexRoom);
    mMeshVertices.reserve(mVertexRoom);
    mDirtyVertexBlocks.resize(mVertexRoom / kDirtyBlock + 1, 0);
    mMeshHasRoom = false;
}

// [SECTION] Hand-over

void VoxelPlayback::WriteVertexSlots(size_t first, size_t count, Vector3* positions, Vector3* normals,
                                     Vector2* uvs) const {
    for (size_t i = 0; i < count; ++i) {
        if (const Vertice* v = mMeshVertices[first + i]) {
            positions[i] = v->position;
            normals[i] = v->normal;
            uvs[i] = v->uv;
        } else {
            positions[i] = normals[i] = Vector3::Zero();
            uvs[i] = Vector2::Zero();
        }
    }
}

void VoxelPlayback::WriteTriangleSlots(size_t first, size_t count, uint32_t* indices) const {
    for (size_t i = 0; i < count; ++i, indices += 3) {
        if (const Triangle* t = mMeshTriangles[first + i])
            for (size_t j = 0; j < 3; ++j) indices[j] = static_cast<uint32_t>(t->vertices[j]->index);
        else
            indices[0] = indices[1] = indices[2] = 0;   // degenerate
    }
}

void VoxelPlayback::HandToMesh() {
    Mesh& mesh = *mBuiltMesh;
    // Runs of changed blocks within the used slots; clears their flags.
    auto runs = [](std::vector<uint8_t>& blocks, size_t used, auto&& write) {
        for (size_t b = 0; b < blocks.size();) {
            if (!blocks[b]) {
                ++b;
                continue;
            }
            size_t e = b;
            while (e < blocks.size() && blocks[e]) blocks[e++] = 0;
            const size_t first = b * kDirtyBlock, last = std::min(e * kDirtyBlock, used);
            if (first < last) write(first, last - first);
            b = e;
        }
    };
    if (!mMeshHasRoom) {
        // The mesh takes whole arrays of the room, free slots included. Those
        // made at the start are still zero outside the changed slots; after a
        // growth every used slot is written into new ones.
        if (mMeshPositions.size() != mVertexRoom || mMeshIndex.size() != 3 * mTriangleRoom) {
            mMeshPositions.assign(mVertexRoom, Vector3::Zero());
            mMeshNormals.assign(mVertexRoom, Vector3::Zero());
            mMeshUvs.assign(mVertexRoom, Vector2::Zero());
            mMeshIndex.assign(3 * mTriangleRoom, 0u);
            std::fill(mDirtyVertexBlocks.begin(), mDirtyVertexBlocks.end(), uint8_t(1));
            std::fill(mDirtyTriangleBlocks.begin(), mDirtyTriangleBlocks.end(), uint8_t(1));
        }
        runs(mDirtyVertexBlocks, mMeshVertices.size(), [&](size_t first, size_t count) {
            WriteVertexSlots(first, count, &mMeshPositions[first], &mMeshNormals[first], &mMeshUvs[first]);
        });
        runs(mDirtyTriangleBlocks, mMeshTriangles.size(),
             [&](size_t first, size_t count) { WriteTriangleSlots(first, count, &mMeshIndex[3 * first]); });
        const IndexFormat format = mVertexRoom > 0xFFFF ? IndexFormat::UInt32 : IndexFormat::UInt16;
        // Emptied first, so the mesh neither resizes nor compares what is replaced anyway.
        mesh.Clear();
        mesh.SetVertices(std::exchange(mMeshPositions, {}));
        mesh.SetNormals(std::exchange(mMeshNormals, {}));
        mesh.SetUVs(0, std::exchange(mMeshUvs, {}));
        mesh.SetTriangles(std::exchange(mMeshIndex, {}), format);
        mMeshHasRoom = true;
        return;
    }
    // Same room: only the runs of changed slots.
    runs(mDirtyVertexBlocks, mMeshVertices.size(), [&](size_t first, size_t count) {
        mRunPositions.resize(count);
        mRunNormals.resize(count);
        mRunUvs.resize(count);
        WriteVertexSlots(first, count, mRunPositions.data(), mRunNormals.data(), mRunUvs.data());
        mesh.SetVertices(first, mRunPositions);
        mesh.SetNormals(first, mRunNormals);
        mesh.SetUVs(0, first, mRunUvs);
    });
    runs(mDirtyTriangleBlocks, mMeshTriangles.size(), [&](size_t first, size_t count) {
        mRunIndex.resize(3 * count);
        WriteTriangleSlots(first, count, mRunIndex.data());
        mesh.SetTriangles(3 * first, mRunIndex);
    });
}

}  // namespace kubrin
