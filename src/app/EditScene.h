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
// Open fails only when the scene itself cannot be loaded.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kubrin {

class Engine;
class Node;

class EditScene {
public:
    static constexpr const char* SCENE_PATH = "Dev/EditVoxelGame";
    static constexpr const char* TEST_MODELS_PATH = "/VoxelGameScene/TestVoxelModels";

    // Makes one model under `parent` (named after its file), or returns null.
    using ModelMaker = std::function<Node*(Node* parent)>;

    static bool Open(Engine& engine, const std::optional<std::filesystem::path>& modelsDir, std::string& error);
    static bool Open(Engine& engine, const std::vector<ModelMaker>& models, std::string& error);

    // The makers for the models of a folder, or of the shipped catalogue.
    static std::vector<ModelMaker> ModelsOfFolder(const std::filesystem::path& dir);
    static std::vector<ModelMaker> ShippedModels();

    // The node name (and filled-voxel file name) of a model id or file stem:
    // the numeric id before the first "." when there is one, else the stem.
    static std::string NodeNameOf(const std::string& idOrStem);
};

}  // namespace kubrin
