/*
 * Opens the developer scene and fills it with test models, taken from a folder or from the shipped
 * catalogue. Both sources become lists of ModelMaker entries, whose closures do the slow work of
 * packing and loading only when the second Open calls them. A maker reports failure by throwing or
 * by returning null, and that costs just its own model. Open returns false when the folder, the
 * scene or the parent node for the models is missing; having no model at all still counts as
 * opened and leaves a message on screen.
 */
#include "app/EditScene.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Packer.h"
#include "app/EditVoxelGame.h"
#include "engine/io/Bundle.h"
#include "engine/io/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"

namespace kubrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "EditScene";

// A model's template from its bundle, instantiated under `parent` and named
// after the model, so its filled-voxel file keeps the same name every run.
// Throws with the reason when the bundle cannot give one.
Node* InstantiateFromBundle(const fs::path& path, const std::string& id, Node* parent) {
    std::string error;
    const std::shared_ptr<Bundle> bundle = Bundle::Open(path, &error);
    if (!bundle) throw std::runtime_error(error);
    // The entry's name is built from the id, so the bundle must have been packed under this same
    // id. A bundle file that was merely renamed fails here, since ModelsOfFolder takes the id from
    // the file name.
    const std::string entry = pack::ModelTemplateEntry(id);
    const std::shared_ptr<const NodeTemplate> model = bundle->LoadTemplate(entry, &error);
    if (!model) throw std::runtime_error(error);
    Node* node = model->Instantiate(parent);
    if (node == nullptr) throw std::runtime_error(entry + " makes no node");
    node->SetName(EditScene::NodeNameOf(id));
    // The instance holds its meshes and textures; the archive can go.
    bundle->Unload(false);
    return node;
}

// An id the packer accepts for a source file: its stem when that is one,
// else "1." + the stem's letters and digits.
std::string PackIdOf(const fs::path& source) {
    // A stem the packer refuses, such as "my tree!", becomes "1.mytree", and one with no usable
    // character becomes "1.model". NodeNameOf later drops the "1." again.
    std::string stem = source.stem().string();
    if (pack::IsValidModelId(stem)) return stem;
    std::string name;
    for (char c : stem)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') name += c;
    return "1." + (name.empty() ? std::string("model") : name);
}

}  // namespace

// A leading number other than 1 is the name by itself; otherwise the part after the first dot is.
// So "12.cat" gives "12", "1.cat" gives "cat", and "cat" without a dot stays whole. Changing this
// renames the nodes, and with them the filled-voxel files.
std::string EditScene::NodeNameOf(const std::string& idOrStem) {
    const size_t dot = idOrStem.find('.');
    const std::string head = idOrStem.substr(0, dot);
    const bool numeric = !head.empty() && std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numeric && head != "1") return head;
    // Packed sources without an id of their own keep their stem.
    return dot == std::string::npos ? idOrStem : idOrStem.substr(dot + 1);
}

std::vector<EditScene::ModelMaker> EditScene::ModelsOfFolder(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty range instead of an
    // exception, and the warning below reports it.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string ext = e.path().extension().string();
        // The comparison is case-sensitive, so "tree.VOX" is passed over.
        if (ext == ".bundle" || ext == ".vox" || ext == ".kvox") files.push_back(e.path());
    }
    if (ec) Log::Warning(kLabel, "cannot list " + dir.string() + ": " + ec.message());
    // Directory order is unspecified. Sorting by path keeps the models' order stable between runs,
    // and with it the model shown first.
    std::sort(files.begin(), files.end());

    std::vector<ModelMaker> makers;
    for (const fs::path& file : files) {
        if (file.extension() == ".bundle") {
            // Only the last extension is removed, so "12.cat.bundle" gives the id "12.cat".
            const std::string id = file.stem().string();   // "<id>.bundle"
            makers.push_back({file.filename().string(),
                              [file, id](Node* parent) { return InstantiateFromBundle(file, id, parent); }});
            continue;
        }
        // Captures the path by value, because the maker runs after this loop has ended. Packing
        // happens again each time the maker is called; nothing here looks for an earlier result.
        makers.push_back({file.filename().string(), [file](Node* parent) -> Node* {
            // Packed into the cache on the fly, as the shipped bundles are made.
            pack::PackOptions options;
            options.outDir = Paths::TemporaryCachePath() / "edit-models";
            options.id = PackIdOf(file);
            // Imported art often carries colours no eye tells apart; kubrin-pack
            // leaves them to its explicit --reduce-colours.
            options.mergeNearColours = true;
            const pack::PackSummary summary = pack::Packer(options).PackFile(file);
            // Open catches this and lists the file among the skipped ones.
            if (!summary.ok) throw std::runtime_error(summary.error);
            Log::Info(kLabel, summary.Line());
            if (summary.mergedColours > 0)
                Log::Info(kLabel, file.filename().string() + ": merged " + std::to_string(summary.mergedColours) +
                                      (summary.mergedColours == 1 ? " colour" : " colours") +
                                      " closer than a just-noticeable difference (CIE76 delta E below 2.3)");
            // Uses the path and id the packer reports, so the entry looked up matches what was
            // written.
            return InstantiateFromBundle(summary.bundle, summary.id, parent);
        }});
    }
    return makers;
}

// Lists the catalogue's models in the order of its rows. When the sheet is missing or malformed
// the list is empty, which Open later turns into the on-screen message.
std::vector<EditScene::ModelMaker> EditScene::ShippedModels() {
    std::vector<ModelMaker> makers;
    nlohmann::json sheet;
    try {
        sheet = nlohmann::json::parse(Resources::LoadText("Excel2Json/models_config"));
    } catch (const std::exception& e) {
        Log::Warning(kLabel, std::string("no shipped models: ") + e.what());
        return makers;
    }
    const auto rows = sheet.find("excel");
    // find gives end() on JSON that is not an object too, so a sheet of the wrong shape also ends
    // here.
    if (rows == sheet.end() || !rows->is_array()) {
        Log::Warning(kLabel, "no shipped models: Excel2Json/models_config has no \"excel\" list");
        return makers;
    }
    for (const nlohmann::json& row : *rows) {
        // The key must be tested first: operator[] on a const object has undefined behaviour when
        // the key is absent.
        if (!row.is_object() || !row.contains("pkgname") || !row["pkgname"].is_string()) continue;
        const std::string id = row["pkgname"].get<std::string>();
        if (!pack::IsValidModelId(id)) {
            Log::Warning(kLabel, "skipped shipped model \"" + id + "\": not a model id");
            continue;
        }
        // Whether the bundle exists is not checked here; a missing one shows up as a skipped model
        // when its maker runs.
        const fs::path file = Paths::ResourcePath() / "models" / (id + ".bundle");
        makers.push_back({id, [file, id](Node* parent) { return InstantiateFromBundle(file, id, parent); }});
    }
    return makers;
}

bool EditScene::Open(Engine& engine, const std::optional<fs::path>& modelsDir, std::string& error,
                     std::string* noModel) {
    if (modelsDir && !fs::is_directory(*modelsDir)) {
        error = modelsDir->string() + " is not a folder of models";
        return false;
    }
    const std::vector<ModelMaker> models = modelsDir ? ModelsOfFolder(*modelsDir) : ShippedModels();
    // NoModelMessage compares against this exact text to choose its wording, so the two strings
    // must change together.
    const std::string where = modelsDir ? modelsDir->string() : std::string("the shipped models");
    return Open(engine, models, error, noModel, where);
}

bool EditScene::Open(Engine& engine, const std::vector<ModelMaker>& models, std::string& error, std::string* noModel,
                     const std::string& where) {
    Scene& scene = engine.GetScene();
    // The scene's game is the developer scene's own kind of VoxelGame.
    ComponentRegistry::Register<EditVoxelGame>("EditVoxelGame");
    // EditVoxelGame is registered before the load so that the type is known by the time the
    // scene's components are made.
    try {
        NodeTemplate::LoadScene(scene, SCENE_PATH);
    } catch (const std::exception& e) {
        error = std::string("the developer scene could not be loaded: ") + e.what();
        return false;
    }
    Node* tests = scene.Find(TEST_MODELS_PATH, true);
    if (tests == nullptr) {
        error = std::string("the developer scene has no ") + TEST_MODELS_PATH;
        return false;
    }
    // The scene moves its test models last first under the models' parent,
    // so they are made here in reverse to keep their order there. The first
    // model is the one shown at the start.
    std::vector<Node*> made;
    std::vector<std::string> skipped;   // "<what>: <why>", in the models' order
    for (auto it = models.rbegin(); it != models.rend(); ++it) {
        // The distance to rend() is the position counted from 1 in the original order: the last of
        // three unnamed models is visited first and is called "model 3".
        const std::string what = it->name.empty() ? "model " + std::to_string(models.rend() - it) : it->name;
        try {
            if (Node* node = it->make(tests)) made.push_back(node);
            else skipped.push_back(what + ": it makes no model");
        } catch (const std::exception& e) {
            const std::string why = e.what();
            // Loader errors often carry the file's path already, so the name is put in front only
            // when the reason lacks it.
            skipped.push_back(why.find(what) == std::string::npos ? what + ": " + why : why);   // named once
        }
    }
    std::reverse(skipped.begin(), skipped.end());
    for (const std::string& s : skipped) Log::Warning(kLabel, "skipped " + s);
    // The list is in reverse, so its last node is the first model that could be made. For A, B and
    // C it holds C, B, A and A is shown; if A fails, B is shown instead.
    for (size_t i = 0; i < made.size(); ++i) made[i]->SetActive(i + 1 == made.size());
    Log::Info(kLabel, std::to_string(made.size()) + " models");
    // The scene stays open without a model. The caller can tell this case only by noModel, which
    // is left untouched otherwise.
    if (made.empty()) {
        const std::string message = NoModelMessage(where, models.size(), skipped);
        Log::Error(kLabel, message);
        if (Node* node = scene.Find(MESSAGE_PATH, true)) {
            node->SetActive(true);
            if (Text* text = node->GetComponentInChildren<Text>(true)) text->SetText(message);
        }
        if (noModel) *noModel = message;
    }
    return true;
}

// The argument files counts the makers that were tried, not those that failed. Open calls this
// only when none succeeded, so skipped then has one entry for each of them.
std::string EditScene::NoModelMessage(const std::string& where, size_t files, const std::vector<std::string>& skipped) {
    std::string why;
    if (files == 0) {
        why = where == "the shipped models" ? "the catalogue (Excel2Json/models_config) lists none"
                                            : "it has no .bundle, .vox or .kvox file";
    } else {
        why = files == 1 ? std::string("its one model file could not be opened")
                         : std::to_string(files) + " model files, none of which could be opened";
        constexpr size_t kShown = 3;
        for (size_t i = 0; i < skipped.size() && i < kShown; ++i) why += "\n" + skipped[i];
        // Keeps the message short enough for the screen: with five failures, three reasons are
        // followed by "(and 2 more, see the log)".
        if (skipped.size() > kShown) why += "\n(and " + std::to_string(skipped.size() - kShown) + " more, see the log)";
    }
    return where + " holds no playable model: " + why;
}

}  // namespace kubrin
