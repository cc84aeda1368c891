#pragma once
// The developer scene "[Edit]VoxelGame" (data/Dev/EditVoxelGame.scene) with
// its test models: every model of a folder (content bundles, or .vox / .kvox
// sources packed on the fly), or the shipped models of
// Excel2Json/models_config. The scene's game (EditVoxelGame, a VoxelGame
// with the developer scene's wiring) walks through them with its next and
// previous buttons.
//
//   std::string error;
//   EditScene::Open(engine, dir, error);       // dir: nullopt for the shipped models
//   EditScene::Open(engine, models, error);    // models already made (tests)
//
// Models that cannot be read are skipped with a warning naming the file;
// Open fails only when the scene itself cannot be loaded. When no model at
// all can be opened, the scene says so on screen and the log says why (no
// model file, or each file's fault); `noModel` gets that message.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kubrin {

class Engine;
class Node;

class EditScene {
public:
    static constexpr const char* SCENE_PATH = "Dev/EditVoxelGame";
    static constexpr const char* TEST_MODELS_PATH = "/VoxelGameScene/TestVoxelModels";

    static constexpr const char* MESSAGE_PATH = "/VoxelGameScene/VoxelGameCanvas/Message";

    // Makes one model under `parent` (named after its file); throws with the
    // reason when it cannot. `name` (the file) is what messages call it.
    struct ModelMaker {
        template <class F>
            requires std::is_invocable_r_v<Node*, F, Node*>
        ModelMaker(F f) : make(std::move(f)) {}   // a bare maker, unnamed
        ModelMaker(std::string n, std::function<Node*(Node* parent)> f) : name(std::move(n)), make(std::move(f)) {}
        std::string name;
        std::function<Node*(Node* parent)> make;
    };

    static bool Open(Engine& engine, const std::optional<std::filesystem::path>& modelsDir, std::string& error,
                     std::string* noModel = nullptr);
    static bool Open(Engine& engine, const std::vector<ModelMaker>& models, std::string& error,
                     std::string* noModel = nullptr, const std::string& where = "the given models");

    // "<where> holds no playable model: <why>", for `files` model files of
    // which `skipped` lists each one's fault.
    static std::string NoModelMessage(const std::string& where, size_t files, const std::vector<std::string>& skipped);

    // The makers for the models of a folder, or of the shipped catalogue.
    static std::vector<ModelMaker> ModelsOfFolder(const std::filesystem::path& dir);
    static std::vector<ModelMaker> ShippedModels();

    // The node name (and filled-voxel file name) of a model id or file stem:
    // the numeric id before the first "." when there is one, else the stem.
    static std::string NodeNameOf(const std::string& idOrStem);
};

}  // namespace kubrin
