#pragma once
// Node templates and scene files: JSON trees of nodes with their components.
//
//   auto t = NodeTemplate::Load("Dialogs/Quit/QuitDialog");   // data/.../QuitDialog.prefab; throws
//   Node* dialog = t->Instantiate(parentNode);                  // named "QuitDialog(Clone)"
//   NodeTemplate::LoadScene(scene, "Main");                     // data/Main.scene replaces the scene
//
// Format (one node; a scene file is {"name": ..., "nodes": [node, ...]}):
//   { "name": "Button", "tag": "Button", "layer": 5, "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//     "rect": { "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//               "anchoredPosition": [x, y], "sizeDelta": [x, y],
//               "offsetMin": [x, y], "offsetMax": [x, y] },        // offsets applied last
//     "components": [ { "component": "Image", "sprite": "UIRes/Common/button", ... } ],
//     "children": [ node, ... ] }
// A node may instead be { "template": "Path/Of/Other", ...overrides }: that
// template's tree, with this entry's name, tag, active flag, transform and rect.
// Field values: see ComponentRegistry.h. References to nodes and components
// are paths relative to the template's root; resources are resource paths.
// Materials: { "shader": "UI/GreyScale", "properties": { "_Color": "#FF000080",
// "_Amount": 0.5, "_Offset": [0, 1, 0, 0], "_MainTex": "Textures/Noise" },
// "keywords": ["UI_CLIP_RECT"], "renderQueue": 3000 }.
//
// Instantiation builds the whole tree inactive, binds every field, then
// activates it, so each component's Awake sees its fields set. Resources come
// from a TemplateResources: data/ by default; a content bundle passes its own.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kubrin {

class Font;
class Material;
class Mesh;
class Node;
class Scene;
class Sprite;
class Texture2D;

class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a template's resource paths lead.
class TemplateResources {
public:
    virtual ~TemplateResources() = default;
    virtual std::shared_ptr<Sprite> LoadSprite(std::string_view path) = 0;      // throws when missing
    virtual std::shared_ptr<Texture2D> LoadTexture(std::string_view path) = 0;  // throws when missing
    virtual std::shared_ptr<Font> LoadFont(std::string_view path) = 0;          // throws when missing
    virtual std::shared_ptr<const class NodeTemplate> LoadTemplate(std::string_view path) = 0;
    // Meshes come from content bundles; data/ has only the built-in
    // "Builtin/Quad" (anything else throws).
    virtual std::shared_ptr<Mesh> LoadMesh(std::string_view path);
    // The data/ folder through Resources (shared by every template from there).
    static std::shared_ptr<TemplateResources> Default();
};

class NodeTemplate : public std::enable_shared_from_this<NodeTemplate> {
public:
    struct Data;   // the parsed JSON (NodeTemplate.cpp)

    // Throws ResourceNotFound (no such template) or TemplateError (not valid JSON, not a node).
    static std::shared_ptr<const NodeTemplate> Load(std::string_view path);
    static std::shared_ptr<const NodeTemplate> Parse(std::string name, std::string_view json,
                                                     std::shared_ptr<TemplateResources> resources = nullptr);

    const std::string& Name() const { return mName; }   // resource path or given name

    // A new instance under `parent` (a scene root when null), named "<name>(Clone)".
    Node* Instantiate(Node* parent) const;
    Node* Instantiate(Scene& scene, Node* parent = nullptr) const;

    // Scene files: Load replaces every node of the scene not marked to survive
    // (at the end of the frame when called inside one).
    static void LoadScene(Scene& scene, std::string_view path);
    static void LoadSceneFromText(Scene& scene, std::string name, std::string_view json,
                                  std::shared_ptr<TemplateResources> resources = nullptr);

    const Data& GetData() const { return *mData; }
    const std::shared_ptr<TemplateResources>& GetResources() const { return mResources; }

    ~NodeTemplate();
    NodeTemplate(std::string name, std::unique_ptr<Data> data, std::shared_ptr<TemplateResources> resources);

private:
    std::string mName;
    std::unique_ptr<Data> mData;
    std::shared_ptr<TemplateResources> mResources;
};

}  // namespace kubrin
