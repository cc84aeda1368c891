/*
 * Checks a bundle by building a small game scene around it and letting the colouring core take the
 * model. VerifyBundle reads the manifest for the model id, instantiates the model template, hands
 * it to ResetGame and copies the resulting counts, then checks the animation and thumbnail where
 * the bundle has them. A failed check throws VerifyError, which VerifyBundle catches and turns
 * into the summary's error text, so the first problem found is the one reported.
 */
#include "Verify.h"

#include <nlohmann/json.hpp>

#include "Packer.h"
#include "core/CoreComponents.h"
#include "core/ModelInfo.h"
#include "core/Trackball.h"
#include "core/VoxelGameBase.h"
#include "engine/io/Bundle.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/FrameAnimation.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"

namespace kubrin::pack {

std::string VerifySummary::Line() const {
    if (!ok) return bundle + " failed: " + error;
    return bundle + " voxels=" + std::to_string(voxels) + " palettes=" + std::to_string(palettes);
}

namespace {

struct VerifyError {
    std::string message;
};

// Template problems are logged as warnings; a bundle that has any is damaged.
void ThrowOnWarnings(const Log::Capture& log, const std::string& what) {
    // Callers capture the log around Instantiate and call this before their null check, so the
    // template's own warning is reported rather than the general message that no node was made.
    for (const std::string& line : log.Lines())
        if (line.find("NodeTemplate") != std::string::npos) throw VerifyError{what + ": " + line};
}

// Instantiates the animation under the same parent as the model. FindDescendant starts at the new
// node, so it looks for the template's own "target", not the scene node of that name. Each child
// of the FrameAnimation node must have a mesh with triangles; the frame number in the error counts
// from 0.
void CheckAnimation(Bundle& bundle, Node* parent, VerifySummary& s) {
    std::string error;
    auto t = bundle.LoadTemplate("animation", &error);
    if (!t) throw VerifyError{error};
    Log::Capture log;
    Node* animation = t->Instantiate(parent);
    ThrowOnWarnings(log, "animation");
    if (!animation) throw VerifyError{"the animation template makes no node"};
    Node* target = animation->FindDescendant("target");
    if (!target || !target->GetComponent<ModelInfo>()) throw VerifyError{"the animation has no \"target\" with ModelInfo"};
    auto* frames = animation->GetComponentInChildren<FrameAnimation>(true);
    if (!frames || frames->FrameCount() < 2) throw VerifyError{"the animation has no FrameAnimation with frames"};
    for (int i = 0; i < frames->GetNode().ChildCount(); ++i) {
        auto* filter = frames->GetNode().GetChild(i)->GetComponent<MeshFilter>();
        if (!filter || !filter->SharedMesh() || filter->SharedMesh()->TriangleCount() == 0)
            throw VerifyError{"animation frame " + std::to_string(i) + " has no mesh"};
    }
    s.animationFrames = frames->FrameCount();
}

}  // namespace

VerifySummary VerifyBundle(const std::filesystem::path& path) {
    VerifySummary s;
    s.bundle = path.string();
    std::string error;
    auto bundle = Bundle::Open(path, &error);
    if (!bundle) {
        s.error = error;
        return s;
    }
    try {
        auto text = bundle->ReadText("manifest.json", &error);
        if (!text) throw VerifyError{error};
        // The last argument makes a syntax error give a discarded value instead of an exception.
        // The checks run left to right, so the lookup of "id" is reached only for an object that
        // contains it.
        const auto manifest = nlohmann::json::parse(*text, nullptr, false);
        if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("id") || !manifest["id"].is_string())
            throw VerifyError{"manifest.json has no model id"};
        s.id = manifest["id"].get<std::string>();
        if (!IsValidModelId(s.id)) throw VerifyError{"the manifest's model id \"" + s.id + "\" is not <number>.<name>"};

        // The game's side: the model template under the trackball's target, reset by the colouring core.
        RegisterCoreComponents();
        // Declared inside the try block, so the engine and its scene are destroyed before the
        // bundle is unloaded, on success and after a VerifyError alike.
        Engine engine;
        Scene& scene = engine.GetScene();
        Node* cameraNode = scene.CreateNode("Camera");
        cameraNode->SetLocalPosition({0, 0, -10});
        auto* camera = cameraNode->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);
        Node* target = scene.CreateNode("target");
        auto* trackball = scene.CreateNode("trackball")->AddComponent<Trackball>();
        Node* gameNode = scene.CreateNode("game");
        // The node stays inactive until the component has its camera, trackball and atlas, so that
        // whatever activation sets off finds these fields filled.
        gameNode->SetActive(false);
        auto* game = gameNode->AddComponent<VoxelGameBase>();
        game->m_Camera = camera;
        game->m_Trackball = trackball;
        game->m_NumbersAtlas = std::make_shared<Texture2D>(8, 4, TextureFormat::RGBA32, false);
        gameNode->SetActive(true);

        auto model = bundle->LoadTemplate(ModelTemplateEntry(s.id), &error);
        if (!model) throw VerifyError{error};
        Node* node = nullptr;
        {
            Log::Capture log;
            node = model->Instantiate(target);
            ThrowOnWarnings(log, "model template");
        }
        if (!node) throw VerifyError{"the model template makes no node"};
        if (!node->GetComponent<ModelInfo>()) throw VerifyError{"the model template has no ModelInfo"};
        auto* filter = node->GetComponent<MeshFilter>();
        auto* renderer = node->GetComponent<MeshRenderer>();
        if (!filter || !filter->SharedMesh()) throw VerifyError{"the model template has no mesh"};
        if (!renderer || !renderer->SharedMaterial() || !renderer->SharedMaterial()->MainTexture())
            throw VerifyError{"the model template has no palette material"};
        // The core refuses a model by throwing; the exception becomes a VerifyError here so that
        // its reason ends up in the summary like the other failures.
        try {
            game->ResetGame(node, target);
        } catch (const std::exception& e) {
            throw VerifyError{std::string("the colouring core refuses the model: ") + e.what()};
        }
        s.voxels = int(game->mVoxels.size());
        s.palettes = game->mPaletteSize;

        if (bundle->Contains("animation")) CheckAnimation(*bundle, target, s);
        // The first entry present is the one loaded, thumb.jpg before thumb.png. One that does not
        // load fails the bundle; having neither is no error and leaves thumbnail false.
        for (const char* thumb : {"thumb.jpg", "thumb.png"}) {
            if (!bundle->Contains(thumb)) continue;
            if (!bundle->LoadTexture(thumb, &error)) throw VerifyError{error};
            s.thumbnail = true;
            break;
        }
    } catch (const VerifyError& e) {
        s.error = e.message;
        bundle->Unload(true);
        return s;
    }
    bundle->Unload(true);
    // Set last, so ok means that the checks above passed. After a failure, counts already copied
    // stay in s.
    s.ok = true;
    return s;
}

}  // namespace kubrin::pack
