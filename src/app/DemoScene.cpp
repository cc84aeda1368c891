/*
 * Generates a small voxel island in code, turns its exposed cube faces into one mesh and shows it
 * with a controller that turns and zooms it. CreateDemoScene picks the atlas grid, and BuildIsland
 * writes each face's UVs for that same grid from the map IslandVoxels returns. A voxel's colour
 * picks its palette texel, while a separate number, handed out in map order, picks its atlas cell.
 * Once set up, DemoController holds yaw, pitch and scale and pushes them to the pivot, the camera
 * and the material on every update.
 */
#include "app/DemoScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"

#include <fstream>
#include <iterator>

namespace kubrin::demo {

namespace {

// Numbering starts at 1, so entry 0 of kColours is a filler that no voxel uses. The value indexes
// both kColours and the palette texels, so the two lists must keep the same order and kColourCount
// must stay last.
enum Colour { Grass = 1, Dirt, Stone, Trunk, Leaf, DarkLeaf, Apple, Flower, Blossom, kColourCount };
const Color32 kColours[kColourCount] = {
    {0, 0, 0, 255},      {104, 186, 60, 255},  {150, 100, 62, 255}, {126, 128, 138, 255}, {112, 74, 44, 255},
    {74, 164, 76, 255},  {38, 118, 66, 255},   {222, 56, 52, 255},  {250, 206, 64, 255},  {240, 126, 176, 255},
};

// The default comparison orders by x, then y, then z. BuildIsland walks the map in this order, so
// it also decides which palette number a colour gets.
struct Key {
    int x, y, z;
    auto operator<=>(const Key&) const = default;
};

// Mixes a position into a repeatable value, so the crown looks the same on every run. The products
// are formed in int before the cast, so coordinates must stay small: z fits up to 25 either way.
uint32_t Hash(int x, int y, int z) {
    uint32_t h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663) ^ uint32_t(z * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

std::map<Key, int> IslandVoxels() {
    std::map<Key, int> v;
    // Ground: a round grass top over dirt and stone that narrow downwards.
    const float radii[] = {5.2f, 4.6f, 3.6f, 2.2f};
    // Each layer sits one unit lower than the last, and the range of 6 covers the widest radius.
    // On the top layer the limit is 27.04, so x = 5, z = 1 (26) gets grass and x = 5, z = 2 (29)
    // does not.
    for (int layer = 0; layer < 4; ++layer)
        for (int x = -6; x <= 6; ++x)
            for (int z = -6; z <= 6; ++z)
                if (x * x + z * z <= radii[layer] * radii[layer])
                    v[{x, -layer, z}] = layer == 0 ? Grass : layer == 3 ? Stone : Dirt;
    // Trunk and a round crown of two greens with a few apples.
    for (int y = 1; y <= 4; ++y) v[{0, y, 0}] = Trunk;
    for (int x = -3; x <= 3; ++x)
        for (int y = 4; y <= 9; ++y)
            for (int z = -3; z <= 3; ++z) {
                // The centre at 6.5 lies midway between y = 4 and y = 9, and the factor 1.1
                // flattens the crown a little. At y = 4, dy is -2.75 and its square about 7.56,
                // which leaves room for x * x + z * z up to 3 under the limit of 10.89.
                const float dy = (y - 6.5f) * 1.1f;
                const float d2 = float(x * x + z * z) + dy * dy;
                // The second test keeps the crown from overwriting the trunk voxel at y = 4.
                if (d2 > 3.3f * 3.3f || (x == 0 && z == 0 && y <= 5)) continue;
                const bool surface = d2 > 2.4f * 2.4f;
                int c = (Hash(x, y, z) % 3 == 0) ? DarkLeaf : Leaf;
                // An apple replaces either green, but only in the outer shell, so none is buried
                // deep in the crown.
                if (surface && Hash(x, y, z) % 11 == 0) c = Apple;
                v[{x, y, z}] = c;
            }
    // Flowers on the grass.
    const std::array<Key, 6> flowers = {{{3, 1, 1}, {-3, 1, 2}, {2, 1, -3}, {-2, 1, -2}, {4, 1, -1}, {-4, 1, 0}}};
    for (size_t i = 0; i < flowers.size(); ++i) v[flowers[i]] = i % 2 ? Blossom : Flower;
    return v;
}

// Cell-local (u, v) of a face corner to the atlas-cell orientation of face k.
Vector2 Orient(int face, float u, float v) {
    // A face's number is twice its axis, plus one on the positive side, so 0 is -x and the default
    // is 5, +z. u and v run along the next two axes in the cycle x, y, z. On face 1, u follows y
    // and v follows z, so {v, u} makes the cell's upright direction follow y, as on the other side
    // faces.
    switch (face) {
        case 0: return {1 - v, u};
        case 1: return {v, u};
        case 2: return {1 - v, u};
        case 3: return {1 - v, 1 - u};
        case 4: return {u, v};
        default: return {1 - u, v};
    }
}

// One finger (or the mouse) turns the model, two fingers (or the wheel)
// zoom; left alone it turns slowly by itself.
class DemoController : public Script {
public:
    Ref<Node> model;
    Ref<Camera> camera;
    std::shared_ptr<Material> material;
    float yaw = -35.0f;
    float pitch = -18.0f;
    float scale = 1.2f;   // 1: whole model, numbers hidden; 1.2 and more: numbers shown

protected:
    void Start() override { Apply(); }

    void Update() override {
        const float dt = Time().DeltaTime();
        const int count = Input::TouchCount();
        if (count == 1) {
            const Touch& t = Input::GetTouch(0);
            // Degrees per pixel, so a drag across the screen is about a half turn.
            const float k = 180.0f / float(std::max(1, Screen::Width()));
            // On a screen 1080 pixels wide k is 1/6, so a 300 pixel drag turns the model by 50
            // degrees.
            yaw -= t.deltaPosition.x * k;
            pitch = std::clamp(pitch + t.deltaPosition.y * k, -85.0f, 85.0f);
            mIdle = 0;
        } else if (count >= 2) {
            const Touch& a = Input::GetTouch(0);
            const Touch& b = Input::GetTouch(1);
            const float now = (a.position - b.position).Magnitude();
            // Taking each finger's own movement back off gives the distance between the fingers
            // one update earlier.
            const float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).Magnitude();
            // Spreading the fingers from 200 to 300 pixels takes a scale of 1.2 to 1.8. The tests
            // for more than one pixel keep nearly touching fingers from dividing by zero or making
            // the scale jump.
            if (before > 1.0f && now > 1.0f) scale = std::clamp(scale * now / before, 0.6f, 3.0f);
            mIdle = 0;
        } else {
            mIdle += dt;
            // Turning resumes two seconds after the last touch, at 12 degrees a second or one full
            // turn in 30 seconds.
            if (mIdle > 2.0f) yaw += dt * 12.0f;
        }
        Apply();
    }

private:
    void Apply() {
        if (!model || !camera) return;
        // With yaw as the right-hand factor the model spins about its own upright axis, and the
        // tilt stays relative to the viewer. Swapping the factors would make a sideways drag turn
        // it about a fixed axis instead.
        model->SetLocalRotation(Quaternion::Euler(pitch, 0, 0) * Quaternion::Euler(0, yaw, 0));
        // The island is framed for a 9:16 portrait view; a narrower one
        // widens the view so the island still fits across.
        const float aspect = float(std::max(1, Screen::Width())) / float(std::max(1, Screen::Height()));
        // At scale 1.2 the size is 8.75. A 1080 x 2340 screen is narrower than 9:16, so it is
        // multiplied by about 1.22 to 10.66; wider screens keep the factor 1.
        camera->SetOrthographicSize(10.5f / scale * std::max(1.0f, (9.0f / 16.0f) / aspect));
        // Fades linearly between the two scales: 1.1 gives 0.5.
        const float enlarge = std::clamp((scale - 1.0f) / 0.2f, 0.0f, 1.0f);
        if (material) material->SetFloat("_ModelEnlarge", enlarge);
    }

    // Starts above the two second threshold, so the island turns from the first update.
    float mIdle = 10.0f;   // seconds since the last touch
};

// Returns null after a warning when the image cannot be decoded. A file that cannot be opened
// simply gives no bytes, so LoadImage is the one check for both cases.
std::shared_ptr<Texture2D> LoadNumbersAtlas() {
    const auto path = Paths::ResourcePath() / "Textures" / "NumbersAtlas.png";
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto atlas = std::make_shared<Texture2D>(1, 1);
    std::string error;
    if (!atlas->LoadImage(bytes, false, &error)) {
        Log::Warning("Demo", "numbers atlas " + path.string() + ": " + error);
        return nullptr;
    }
    atlas->SetWrapMode(TextureWrapMode::Clamp);
    atlas->SetFilterMode(FilterMode::Trilinear);
    atlas->Apply();
    return atlas;
}

}  // namespace

// Emits four vertices and two triangles for each face without a neighbour. Both arguments must be
// positive, and cols * rows must exceed the number of colours, because numbering starts at 1 and
// cell 0 is kept for filled voxels (filledUV is its centre).
VoxelModel BuildIsland(int cols, int rows) {
    const auto voxels = IslandVoxels();
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uv, uv2;
    std::vector<uint32_t> triangles;
    std::map<int, int> paletteOf;   // colour -> palette index, by first appearance
    const Vector2 cellSize(1.0f / cols, 1.0f / rows);
    const Vector2 filledUV(0.5f / cols, 1 - 0.5f / rows);
    for (const auto& [key, colour] : voxels) {
        const Vector3 centre(float(key.x), float(key.y), float(key.z));
        for (int k = 0; k < 6; ++k) {
            const int axis = k / 2;
            const int sign = (k % 2) ? 1 : -1;
            Key next = key;
            (axis == 0 ? next.x : axis == 1 ? next.y : next.z) += sign;
            if (voxels.count(next)) continue;   // hidden face
            // The size is read before the insertion, so the first colour gets 1, and a colour
            // already present keeps its number. In map order grass comes first at x = -5, then
            // dirt gets 2 and the blossom at x = -4 gets 3.
            auto [it, added] = paletteOf.emplace(colour, int(paletteOf.size()) + 1);
            const int p = it->second;
            Vector3 n, u, v;
            n[axis] = float(sign);
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            // Keeps the cross product of u and v pointing along n, so one index order gives the
            // same winding on both sides of an axis.
            if (sign < 0) std::swap(u, v);
            const uint32_t base = uint32_t(positions.size());
            // Which state this voxel shows: ground and trunk done, the dark
            // leaves the current colour, everything else still to paint.
            const bool filled = colour == Grass || colour == Dirt || colour == Stone || colour == Trunk;
            const bool current = colour == DarkLeaf;
            // Counts rows from the top while v grows upwards. In an 8 x 4 grid, p = 1 gives
            // (0.125, 0.75) and p = 9 wraps to the next row at (0.125, 0.5).
            const Vector2 cellMin((p % cols) * cellSize.x, (rows - 1 - p / cols) * cellSize.y);
            for (const Vector3& corner : {n - u - v, n + u - v, n - u + v, n + u + v}) {
                const Vector3 offset = corner * 0.5f - n * 0.5f;   // from the face centre
                positions.push_back(centre + corner * 0.5f);
                normals.push_back(n);
                // The half aims at the texel's centre: Apple, 7, gives 0.75. This uses the colour
                // itself, not the palette number p.
                uv.push_back(Vector2((float(colour) + 0.5f) / float(kColourCount), 0.5f));
                const int s = (axis + 1) % 3, t = (axis + 2) % 3;
                // Reads the corner along the fixed axes s and t instead of u and v, so the swap
                // above does not mirror the digits.
                const Vector2 local = Orient(k, offset[s] < 0 ? 0.0f : 1.0f, offset[t] < 0 ? 0.0f : 1.0f);
                Vector2 cell(cellMin.x + local.x * cellSize.x, cellMin.y + local.y * cellSize.y);
                if (filled) cell = filledUV;
                // Moves v from 0..1 down to -1.25..-0.25, a range no other voxel uses, so the
                // state can be told from the coordinate alone.
                if (current) cell = cell + Vector2(0, -1.25f);
                uv2.push_back(cell);
            }
            for (uint32_t i : {1u, 2u, 0u, 2u, 1u, 3u}) triangles.push_back(base + i);
        }
    }
    VoxelModel model;
    model.mesh = std::make_shared<Mesh>();
    model.mesh->SetName("demo island");
    model.mesh->SetVertices(std::move(positions));
    model.mesh->SetNormals(std::move(normals));
    model.mesh->SetUVs(0, std::move(uv));
    model.mesh->SetUVs(1, std::move(uv2));
    model.mesh->SetTriangles(std::move(triangles), IndexFormat::UInt32);
    model.palette = std::make_shared<Texture2D>(kColourCount, 1, TextureFormat::RGB24, false);
    model.palette->SetFilterMode(FilterMode::Point);
    model.palette->SetWrapMode(TextureWrapMode::Clamp);
    for (int c = 0; c < kColourCount; ++c) model.palette->SetPixel32(c, 0, kColours[c]);
    model.palette->Apply();
    model.colours = int(paletteOf.size());
    return model;
}

void CreateDemoScene(Engine& engine) {
    Scene& scene = engine.GetScene();
    auto sky = std::make_shared<Material>(Shader::Find("Skybox/Gradient"));
    RenderSettings::SetSkybox(sky);

    Node* camNode = scene.CreateNode("Main Camera");
    camNode->SetTag("MainCamera");
    camNode->SetPosition(Vector3(0, 0, -30));
    auto* camera = camNode->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetClearFlags(CameraClearFlags::Skybox);
    camera->SetNearClipPlane(0.3f);
    camera->SetFarClipPlane(100);

    // One grid serves BuildIsland, _NumbersGrid and the atlas image, so a change here must be made
    // in the image too. Its 32 cells leave ample room for the nine colours.
    const int cols = 8, rows = 4;
    VoxelModel island = BuildIsland(cols, rows);
    auto material = std::make_shared<Material>(Shader::Find("Custom/VoxelCompositing"));
    material->SetTexture("_MainTex", island.palette);
    if (auto atlas = LoadNumbersAtlas()) material->SetTexture("_SecondTex", atlas);
    material->SetVector("_NumbersGrid", Vector4(float(cols), float(rows), 0, 0));

    // The controller overwrites the pivot's rotation on each update, so the island's fixed offset
    // and half turn live on a child node where they survive. The offset puts the turning point at
    // height 2 of the island.
    Node* pivot = scene.CreateNode("Model Pivot");
    Node* modelNode = scene.CreateNode("Island", pivot);
    modelNode->SetLocalPosition(Vector3(0, -2.0f, 0));
    // Turned half round about y, as the colouring game seats every model: the
    // number orientations of the faces are made for a model seen that way, and
    // without the turn the top faces read upside down from the front.
    modelNode->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    modelNode->AddComponent<MeshFilter>(island.mesh);
    modelNode->AddComponent<MeshRenderer>(material);

    auto* controller = scene.CreateNode("Demo")->AddComponent<DemoController>();
    controller->model = Ref<Node>(pivot);
    controller->camera = Ref<Camera>(camera);
    controller->material = material;
}

}  // namespace kubrin::demo
