/*
 * Turns JSON templates into live nodes in two passes. Builder::Build creates nodes and components
 * under an inactive root and queues one Pending record per component; BindAll then sets the
 * fields, when the nodes they may refer to exist. The root is activated last, so its components
 * wake up with their fields set. Pending records point into the parsed JSON, which therefore has
 * to outlive binding: mKeepAlive holds nested templates, and the scene callback holds its own
 * document. Unparsable documents throw, while a bad entry or field inside one is logged and
 * skipped.
 */
#include "engine/scene/NodeTemplate.h"

#include "engine/render/Mesh.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/io/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "engine/ui/RectTransform.h"

namespace kubrin {

// Stays as parsed for the template's whole life. Instances are bound straight from it, so it must
// not change while a Builder holds pointers into it.
struct NodeTemplate::Data {
    nlohmann::json root;
};

namespace {

// The outermost template has depth 0, so a reference met at depth 15 is still followed and one at
// depth 16 is refused.
constexpr int kMaxNesting = 16;   // templates inside templates; deeper means a cycle

class DataResources final : public TemplateResources {
public:
    // Instances of one template share their pictures: a list of 240 tiles would
    // otherwise decode and upload the same badges 240 times. The cache holds
    // them weakly, so a picture no instance shows any more is freed as before.
    std::shared_ptr<Sprite> LoadSprite(std::string_view path) override {
        return Shared(mSprites, path, [](std::string_view p) { return Resources::LoadSprite(p); });
    }
    std::shared_ptr<Texture2D> LoadTexture(std::string_view path) override {
        return Shared(mTextures, path, [](std::string_view p) { return Resources::LoadTexture(p); });
    }
    std::shared_ptr<Font> LoadFont(std::string_view path) override { return Font::Load(path); }
    std::shared_ptr<const NodeTemplate> LoadTemplate(std::string_view path) override {
        return NodeTemplate::Load(path);
    }

private:
    // Returns the cached object while someone still holds it, otherwise loads it and replaces the
    // expired entry. The map's std::less<> lets find() take the string_view without building a
    // string. If load throws, the cache is left as it was.
    template <typename T, typename Load>
    static std::shared_ptr<T> Shared(std::map<std::string, std::weak_ptr<T>, std::less<>>& cache, std::string_view path,
                                     Load load) {
        auto it = cache.find(path);
        if (it != cache.end())
            if (std::shared_ptr<T> alive = it->second.lock()) return alive;
        std::shared_ptr<T> loaded = load(path);
        cache.insert_or_assign(std::string(path), loaded);
        return loaded;
    }
    std::map<std::string, std::weak_ptr<Sprite>, std::less<>> mSprites;
    std::map<std::string, std::weak_ptr<Texture2D>, std::less<>> mTextures;
};

// Accepts only an array of exactly `count` numbers: [1, 2] read as a position gives false, and the
// caller keeps its old value without a warning. `out` may be partly written when a later element
// is not a number, so use it only after true.
bool ReadVector(const nlohmann::json& j, const char* key, float* out, size_t count) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_array() || it->size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!(*it)[i].is_number()) return false;
        out[i] = (*it)[i].get<float>();
    }
    return true;
}

// Builds one instance: nodes first, then every field once all nodes exist.
class Builder final : public TemplateBinder {
public:
    Builder(Scene& scene, std::string templateName) : mScene(scene), mTemplateName(std::move(templateName)) {}

    // Creates the node for one JSON entry and, by recursion, its subtree, without setting
    // component fields. A "template" entry is built from the inner template's JSON; "components"
    // and "children" are read only from an entry without "template". `root` is the node that paths
    // in this template start from; null makes the first node created take that part. Null is
    // returned when the entry cannot be built, and a parent entry then carries on with its other
    // children.
    Node* Build(const nlohmann::json& j, Node* parent, const std::shared_ptr<TemplateResources>& resources,
                const std::string& templateName, Node* root, int depth) {
        if (!j.is_object()) {
            ProblemAt(templateName, "a node entry is not a JSON object");
            return nullptr;
        }
        Node* node = nullptr;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string() || depth >= kMaxNesting) {
                ProblemAt(templateName, depth >= kMaxNesting ? "templates nest too deep (a cycle?)"
                                                             : "\"template\" is not a resource path");
                return nullptr;
            }
            std::shared_ptr<const NodeTemplate> inner;
            // Caught here and not through Guard(), because Guard() reports the component and field
            // being bound, and during this pass there is none yet.
            try {
                inner = resources->LoadTemplate(t->get<std::string>());
            } catch (const std::exception& e) {
                ProblemAt(templateName, e.what());
                return nullptr;
            }
            mKeepAlive.push_back(inner);   // its JSON is read again when fields are bound
            // The null root gives the inner template a root of its own, so its field paths do not
            // depend on where it is placed. Its own resources come first, and those of the outer
            // template serve when it has none.
            node = Build(inner->GetData().root, parent, inner->GetResources() ? inner->GetResources() : resources,
                         inner->Name(), nullptr, depth + 1);
            if (!node) return nullptr;
        } else {
            node = mScene.CreateNode(j.value("name", std::string("Node")), parent);
            // Children and components added below an inactive root stay inactive as well, so their
            // hooks wait for the final SetActive().
            if (!parent) node->SetActive(false);   // the instance stays inactive until bound
            if (!root) root = node;
            auto components = j.find("components");
            if (components != j.end() && components->is_array()) {
                for (const nlohmann::json& c : *components) AddComponent(*node, c, resources, templateName, root);
            }
            if (auto children = j.find("children"); children != j.end() && children->is_array()) {
                for (const nlohmann::json& child : *children) Build(child, node, resources, templateName, root, depth);
            }
        }
        // For a "template" entry this comes after the inner template's own settings, so the outer
        // values win: inner position [0, 0, 0] with outer [5, 0, 0] ends at 5. Keys the outer
        // entry leaves out keep the inner values.
        ApplyNodeSettings(*node, j, parent);
        return node;
    }

    // The fields, once every node of the instance exists.
    void BindAll() {
        for (Pending& p : mPending) {
            // The Ref reads null once its component has been destroyed, which code run by an
            // earlier setter may have caused.
            if (!p.component) continue;
            mRoot = p.root;
            mCurrentTemplate = p.templateName;
            mCurrentResources = p.resources;
            mCurrentPlace = p.component->GetNode().Name() + "/" + p.info->name;
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                // These two keys are not fields: the first named the type in AddComponent(), the
                // second is handled after the loop.
                if (it.key() == "component" || it.key() == "enabled") continue;
                mCurrentField = it.key();
                const ComponentTypeInfo::FieldInfo* f = p.info->FindField(it.key());
                if (!f) {
                    Problem("no such field");
                    continue;
                }
                f->set(*p.component, it.value(), *this);
            }
            // Comes after all fields, so switching a behaviour on or off happens with its values
            // in place. Components that are not a Behaviour ignore the key.
            if (auto e = p.json->find("enabled"); e != p.json->end() && e->is_boolean()) {
                if (auto* b = dynamic_cast<Behaviour*>(p.component.Get())) b->SetEnabled(e->get<bool>());
            }
        }
        mCurrentField.clear();
    }

    // [SECTION] TemplateBinder
    Node* FindNode(std::string_view path) override {
        if (!mRoot) return nullptr;
        return path.empty() || path == "." ? mRoot : mRoot->Find(path);
    }
    std::shared_ptr<Sprite> LoadSprite(std::string_view path) override {
        return Guard([&] { return mCurrentResources->LoadSprite(path); });
    }
    std::shared_ptr<Texture2D> LoadTexture(std::string_view path) override {
        return Guard([&] { return mCurrentResources->LoadTexture(path); });
    }
    std::shared_ptr<Font> LoadFont(std::string_view path) override {
        return Guard([&] { return mCurrentResources->LoadFont(path); });
    }
    std::shared_ptr<const NodeTemplate> LoadTemplate(std::string_view path) override {
        return Guard([&] { return mCurrentResources->LoadTemplate(path); });
    }
    std::shared_ptr<Mesh> LoadMesh(std::string_view path) override {
        return Guard([&] { return mCurrentResources->LoadMesh(path); });
    }
    std::shared_ptr<Material> LoadMaterial(const nlohmann::json& v) override;
    // Builds the place from the binding context, for example "Button/Image.sprite: no such field",
    // with the template's name in front.
    void Problem(const std::string& message) override {
        std::string where = mCurrentPlace;
        if (!mCurrentField.empty()) where += "." + mCurrentField;
        ProblemAt(mCurrentTemplate, where + ": " + message);
    }

private:
    // One component waiting for its fields, with the context it was declared in, since one Builder
    // may handle several nested templates. `json` points into a template's document and does not
    // own it.
    struct Pending {
        Ref<Component> component;
        const ComponentTypeInfo* info;
        const nlohmann::json* json;
        Node* root;
        std::string templateName;
        std::shared_ptr<TemplateResources> resources;
    };

    // Turns a failed load into a warning and a null pointer, so one missing resource costs a field
    // and not the whole instance. Exceptions not derived from std::exception pass through.
    template <class F>
    auto Guard(F&& load) -> decltype(load()) {
        try {
            return load();
        } catch (const std::exception& e) {
            Problem(e.what());
            return nullptr;
        }
    }

    void ProblemAt(const std::string& templateName, const std::string& message) {
        Log::Warning("NodeTemplate", templateName + ": " + message);
    }

    void AddComponent(Node& node, const nlohmann::json& c, const std::shared_ptr<TemplateResources>& resources,
                      const std::string& templateName, Node* root) {
        auto type = c.find("component");
        // find() on a JSON value that is not an object returns end(), so looking up "component"
        // before this test is harmless.
        if (!c.is_object() || type == c.end() || !type->is_string()) {
            ProblemAt(templateName, node.Name() + ": a component entry needs \"component\": type name");
            return;
        }
        const ComponentTypeInfo* info = ComponentRegistry::Find(type->get<std::string>());
        if (!info) {
            ProblemAt(templateName, node.Name() + ": unknown component type \"" + type->get<std::string>() + "\"");
            return;
        }
        // The node is under the inactive root here, so attaching the component does not wake it.
        // `&c` stays valid because the loop in Build() goes over the stored JSON by reference.
        Component* component = node.AddComponent(info->create());
        mPending.push_back({component, info, &c, root, templateName, resources});
    }

    // Values that are missing or of the wrong type are passed over without a message. This also
    // serves "template" entries, where the node already has settings of its own.
    void ApplyNodeSettings(Node& node, const nlohmann::json& j, Node* parent) {
        if (auto v = j.find("name"); v != j.end() && v->is_string()) node.SetName(v->get<std::string>());
        if (auto v = j.find("tag"); v != j.end() && v->is_string()) node.SetTag(v->get<std::string>());
        if (auto v = j.find("layer"); v != j.end() && v->is_number_integer()) node.SetLayer(v->get<int>());
        float f[3];
        if (ReadVector(j, "position", f, 3)) node.SetLocalPosition({f[0], f[1], f[2]});
        if (ReadVector(j, "rotation", f, 3)) node.SetLocalEulerAngles({f[0], f[1], f[2]});
        if (ReadVector(j, "scale", f, 3)) node.SetLocalScale({f[0], f[1], f[2]});
        auto rect = j.find("rect");
        const bool uiParent = parent && RectTransform::Of(*parent);
        if ((rect != j.end() && rect->is_object()) || uiParent || RectTransform::Of(node)) {
            RectTransform& rt = RectTransform::Add(node);
            if (rect != j.end() && rect->is_object()) {
                // Starts from the present values, so a "rect" that gives only "pivot" leaves the
                // anchors and size alone.
                UiRect v = rt.Values();
                float p[2];
                if (ReadVector(*rect, "anchorMin", p, 2)) v.anchorMin = {p[0], p[1]};
                if (ReadVector(*rect, "anchorMax", p, 2)) v.anchorMax = {p[0], p[1]};
                if (ReadVector(*rect, "pivot", p, 2)) v.pivot = {p[0], p[1]};
                if (ReadVector(*rect, "anchoredPosition", p, 2)) v.anchoredPosition = {p[0], p[1]};
                if (ReadVector(*rect, "sizeDelta", p, 2)) v.sizeDelta = {p[0], p[1]};
                // The offsets are set after anchors, pivot and size, so they work on the values
                // read above and have the last word.
                if (ReadVector(*rect, "offsetMin", p, 2)) v.SetOffsetMin({p[0], p[1]});
                if (ReadVector(*rect, "offsetMax", p, 2)) v.SetOffsetMax({p[0], p[1]});
                rt.SetValues(v);
            } else {
                rt.Apply();
            }
        }
        // The root has no parent during Build(), so its "active" is left to the caller. Applying
        // it here would wake the instance before BindAll().
        if (auto v = j.find("active"); v != j.end() && v->is_boolean() && parent) node.SetActive(v->get<bool>());
    }

    Scene& mScene;
    std::string mTemplateName;
    std::vector<Pending> mPending;
    std::vector<std::shared_ptr<const NodeTemplate>> mKeepAlive;
    // Binding context
    Node* mRoot = nullptr;
    std::string mCurrentTemplate;
    std::string mCurrentPlace;
    std::string mCurrentField;
    std::shared_ptr<TemplateResources> mCurrentResources;
};

// Builds a new Material on each call, so two fields with the same JSON do not share one. Without a
// known shader the result is null. A bad property is reported and the others are still set.
std::shared_ptr<Material> Builder::LoadMaterial(const nlohmann::json& v) {
    if (!v.is_object()) {
        Problem("a material is { \"shader\": name, \"properties\": {...} }");
        return nullptr;
    }
    auto shaderName = v.find("shader");
    if (shaderName == v.end() || !shaderName->is_string()) {
        Problem("a material needs \"shader\"");
        return nullptr;
    }
    std::shared_ptr<Shader> shader = Shader::Find(shaderName->get<std::string>());
    if (!shader) {
        Problem("unknown shader \"" + shaderName->get<std::string>() + "\"");
        return nullptr;
    }
    auto material = std::make_shared<Material>(shader);
    material->SetName(v.value("name", shaderName->get<std::string>()));
    if (auto props = v.find("properties"); props != v.end() && props->is_object()) {
        for (auto it = props->begin(); it != props->end(); ++it) {
            const nlohmann::json& p = it.value();
            // The order of the tests matters, because colours and texture paths are both strings.
            // A string starting with '#' is tried as a colour first; if that fails it goes on to
            // the next branch as a texture path.
            Color color;
            Vector4 vector;
            if (p.is_number()) {
                material->SetFloat(it.key(), p.get<float>());
            } else if (p.is_string() && !p.get<std::string>().empty() && p.get<std::string>()[0] == '#' &&
                       field::Read(p, *this, color)) {
                material->SetColor(it.key(), color);
            } else if (p.is_string()) {
                // LoadTexture() has already reported a failed load, so the property is just left
                // unset.
                if (auto texture = LoadTexture(p.get<std::string>())) material->SetTexture(it.key(), texture);
            } else if (field::Read(p, *this, vector)) {
                material->SetVector(it.key(), vector);
            } else {
                Problem("material property " + it.key() + " is not a number, colour, vector or texture path");
            }
        }
    }
    if (auto k = v.find("keywords"); k != v.end() && k->is_array()) {
        for (const auto& word : *k)
            if (word.is_string()) material->EnableKeyword(word.get<std::string>());
    }
    if (auto q = v.find("renderQueue"); q != v.end() && q->is_number_integer()) material->SetRenderQueue(q->get<int>());
    return material;
}

// A parent decides the scene; without one the current engine's scene is used, and having no engine
// is an error.
Scene& SceneFor(Node* parent) {
    if (parent) return parent->GetScene();
    Engine* engine = Engine::Current();
    if (!engine) throw TemplateError("NodeTemplate: no engine to instantiate into");
    return engine->GetScene();
}

// Rethrows the parser's error as TemplateError with the template's name, which the parser does not
// know.
nlohmann::json ParseJson(const std::string& name, std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw TemplateError("Template \"" + name + "\" is not valid JSON: " + e.what());
    }
}

}  // namespace

// The quad is built on the first request and the same Mesh is handed to all callers, so a change
// made through one pointer shows everywhere it is used. Other paths throw, which
// Builder::LoadMesh() turns into a warning.
std::shared_ptr<Mesh> TemplateResources::LoadMesh(std::string_view path) {
    if (path == "Builtin/Quad") {
        // A unit square around the origin in the xy plane, its front towards
        // -z (a camera looking along +z sees it), UV (0, 0) at the bottom left.
        static const std::shared_ptr<Mesh> quad = [] {
            auto mesh = std::make_shared<Mesh>();
            mesh->SetName("Builtin/Quad");
            mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
            mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
            mesh->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
            // Two triangles share the diagonal from bottom left (0) to top right (2). Both list
            // their corners in the same turning direction, so they face the same way.
            mesh->SetTriangles({0, 1, 2, 0, 2, 3});
            return mesh;
        }();
        return quad;
    }
    throw ResourceNotFound(std::string(path), "mesh \"" + std::string(path) +
                                                  "\": meshes are loaded from content bundles (data/ has Builtin/Quad)");
}

// One instance for the whole program, so templates loaded separately also share its picture cache.
std::shared_ptr<TemplateResources> TemplateResources::Default() {
    static std::shared_ptr<TemplateResources> data = std::make_shared<DataResources>();
    return data;
}

NodeTemplate::NodeTemplate(std::string name, std::unique_ptr<Data> data, std::shared_ptr<TemplateResources> resources)
    : mName(std::move(name)), mData(std::move(data)), mResources(std::move(resources)) {}

NodeTemplate::~NodeTemplate() = default;

// Throws TemplateError for text that is not JSON or whose top level is not an object. Entries
// further down are checked only when an instance is built.
std::shared_ptr<const NodeTemplate> NodeTemplate::Parse(std::string name, std::string_view json,
                                                        std::shared_ptr<TemplateResources> resources) {
    auto data = std::make_unique<Data>();
    data->root = ParseJson(name, json);
    if (!data->root.is_object()) throw TemplateError("Template \"" + name + "\" is not a JSON object (a node)");
    if (!resources) resources = TemplateResources::Default();
    return std::make_shared<NodeTemplate>(std::move(name), std::move(data), std::move(resources));
}

// The path becomes the template's name in messages. Each call parses into a new NodeTemplate, so
// hold on to the result when making many instances.
std::shared_ptr<const NodeTemplate> NodeTemplate::Load(std::string_view path) {
    const std::vector<uint8_t> bytes = Resources::ReadBytes(path, ResourceKind::Template);
    return Parse(std::string(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Node* NodeTemplate::Instantiate(Node* parent) const { return Instantiate(SceneFor(parent), parent); }

// Returns null when the root entry cannot be built, or when the node is destroyed by code that
// runs during binding or activation.
Node* NodeTemplate::Instantiate(Scene& scene, Node* parent) const {
    Builder builder(scene, mName);
    // Built under no parent first, so nothing wakes up before its fields are bound.
    Node* node = builder.Build(mData->root, nullptr, mResources, mName, nullptr, 0);
    if (!node) return nullptr;
    Ref<Node> self(node);
    // Passing false keeps the local values from the JSON: position [1, 0, 0] under an unrotated,
    // unscaled parent at (10, 0, 0) ends at world (11, 0, 0). The node is still inactive, so the
    // move does not wake it.
    if (parent) node->SetParent(parent, false);
    // The rectangle was set up while the node had no parent, so it is applied again under the real
    // one.
    if (RectTransform* rt = RectTransform::Of(*node)) rt->Apply();
    builder.BindAll();
    if (!self) return nullptr;
    node->SetName(node->Name() + "(Clone)");
    // The step that wakes the instance, so it comes after everything else. A missing "active"
    // counts as true. Hooks may destroy the node, which is why the Ref and not the raw pointer is
    // returned.
    node->SetActive(mData->root.value("active", true));
    return self.Get();
}

void NodeTemplate::LoadSceneFromText(Scene& scene, std::string name, std::string_view json,
                                     std::shared_ptr<TemplateResources> resources) {
    // Shared and captured by value in the callback, so the JSON lives as long as the callback
    // does.
    auto data = std::make_shared<nlohmann::json>(ParseJson(name, json));
    if (!data->is_object() || !data->contains("nodes") || !(*data)["nodes"].is_array())
        throw TemplateError("Scene \"" + name + "\" needs { \"nodes\": [ ... ] }");
    if (!resources) resources = TemplateResources::Default();
    const std::string sceneName = data->value("name", name);
    scene.Load(sceneName, [data, name, resources](Scene& s) {
        for (const nlohmann::json& root : (*data)["nodes"]) {
            // Each root gets its own Builder and is bound and activated before the next is built.
            // Field paths therefore cannot reach into another root, and hooks of the first root
            // run before later roots exist.
            Builder builder(s, name);
            Node* node = builder.Build(root, nullptr, resources, name, nullptr, 0);
            if (!node) continue;
            builder.BindAll();
            node->SetActive(root.value("active", true));
        }
    });
}

// The path serves as the scene's name unless the JSON has a "name". The view into `bytes` is only
// used during the call, as parsing copies what it needs.
void NodeTemplate::LoadScene(Scene& scene, std::string_view path) {
    const std::vector<uint8_t> bytes = Resources::ReadBytes(path, ResourceKind::Scene);
    LoadSceneFromText(scene, std::string(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace kubrin
