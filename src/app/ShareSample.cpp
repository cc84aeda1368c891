/*
 * Attaches a script to the scene's game node that finishes the model and then opens the share
 * panel over it. The work runs in two timed steps: the first asks the game to fill the whole
 * model, the second hides the developer panels, instantiates the panel template under the canvas
 * and sets its fields before activating it. The replay callback left with the panel resets the
 * game, starts the animated playback again and passes its end on to the caller. A missing node,
 * component or template ends the sequence early.
 */
#include "app/ShareSample.h"

#include <exception>
#include <memory>

#include "app/EditVoxelGame.h"
#include "core/VoxelPlayback.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"
#include "game/share/ShareSubLayer.h"
#include "ui/ResourceManager.h"

namespace kubrin::demo {

namespace {

constexpr const char* kLabel = "ShareSample";
constexpr const char* kScene = "/VoxelGameScene";
constexpr const char* kCanvas = "/VoxelGameScene/VoxelGameCanvas";
// The developer panels the share panel replaces.
constexpr const char* kHidden[] = {"Buttons", "Infos", "info_bg", "RestCount", "PalettesView", "PaletteSwitcher"};

class ShareSampleScript : public Script {
protected:
    void Start() override { Invoke("Finish", 0.05f); }

public:
    // Invoke reaches these handlers by name, so the strings must match those passed in Start and
    // Finish.
    ShareSampleScript() {
        RegisterMessage("Finish", [this] { Finish(); });
        RegisterMessage("OpenShare", [this] { OpenShare(); });
    }

private:
    // Searched afresh on each call; null when the scene node or the game under it is absent.
    EditVoxelGame* Game() const {
        Node* node = GetNode().GetScene().Find(kScene, true);
        return node ? node->GetComponentInChildren<EditVoxelGame>(true) : nullptr;
    }

    void Finish() {
        EditVoxelGame* game = Game();
        if (game == nullptr) return;
        game->OnFillAllClicked();   // the completion hands the model to the replay
        Invoke("OpenShare", 0.1f);
    }

    void OpenShare() {
        Scene& scene = GetNode().GetScene();
        Node* canvas = scene.Find(kCanvas, true);
        if (canvas == nullptr) return;
        for (const char* name : kHidden)
            if (Node* n = canvas->FindChild(name)) n->SetActive(false);
        std::shared_ptr<const NodeTemplate> t;
        try {
            t = ResourceManager::LoadTemplate(ShareSubLayer::TEMPLATE, true);
        } catch (const std::exception& e) {
            Log::Error(kLabel, e.what());
            return;
        }
        Node* node = t->Instantiate(canvas);
        // Kept inactive until its fields are set, so whatever activation starts finds them filled.
        node->SetActive(false);
        ShareSubLayer* share = node->GetComponent<ShareSubLayer>();
        if (share == nullptr) return;
        share->mVoxelGameScene = scene.Find(kScene, true);
        share->mHasVoxelAnimation = false;
        share->mId = 0;
        const Ref<EditVoxelGame> game(Game());
        // Returns false, without calling done, when the game, its playback or the model is gone by
        // the time of the call.
        share->startReplayForVideo = [game](std::function<void()> done) {
            EditVoxelGame* g = game.Get();
            VoxelPlayback* playback = g ? g->m_VoxelPlayback.Get() : nullptr;
            if (playback == nullptr || !g->mVoxelObject) return false;
            // The record holds the fill order: a reset reads it back, and the
            // finished model goes to the animated replay again.
            g->ResetGame(g->mVoxelObject.Get(), g->m_ModelsTransform.Get());
            // Set before StartPlayback, so even an immediate completion would reach done, which
            // may be empty.
            playback->SetOnPlaybackCompleted([done] { if (done) done(); });
            g->StartPlayback(true);
            return true;
        };
        node->SetActive(true);
        // The developer scene's replay draws through its one camera.
        if (!share->mCamera) share->mCamera = Camera::Main();
        share->AttachButtons();
        Log::Info(kLabel, "share panel open");
    }
};

}  // namespace

bool AddShareSample(Engine& engine) {
    Node* scene = engine.GetScene().Find(kScene, true);
    if (scene == nullptr) {
        Log::Error(kLabel, "no developer scene to finish");
        return false;
    }
    scene->AddComponent<ShareSampleScript>();
    return true;
}

}  // namespace kubrin::demo
