/*
 * Keeps a process-wide table from component type names to their creation function and field
 * setters, and converts JSON values into the C++ values those setters use. The first Find
 * registers the engine's scene components before looking up a name. A described field's setter
 * calls the Read overload picked by its C++ type; a false result makes the setter report a problem
 * and leave the component's field alone. Resource and node readers go through the TemplateBinder
 * and accept JSON null as a deliberate empty reference.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/render/Texture2D.h"
#include "engine/scene/SceneComponents.h"
#include "engine/text/TextGenerator.h"

namespace kubrin {

namespace {

// Built on first use, so registration during static initialisation in another source file still
// finds a constructed map. Map entries don't move, so a pointer from Find survives later
// additions; registering the same name again overwrites the entry it points to.
std::map<std::string, ComponentTypeInfo, std::less<>>& Types() {
    static std::map<std::string, ComponentTypeInfo, std::less<>> types;
    return types;
}

void EnsureEngineTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the call, so a Find reached during registration returns here instead of
    // recursing.
    registered = true;
    RegisterSceneComponents();
}

template <class V>
bool ReadFloats(const nlohmann::json& v, float* out, size_t count) {
    // The count must match exactly, and every element is checked before the first write: [1, "a"]
    // fails without leaving a half-written vector.
    if (!v.is_array() || v.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!v[i].is_number()) return false;
    for (size_t i = 0; i < count; ++i) out[i] = v[i].get<float>();
    return true;
}

}  // namespace

// A linear search in description order; if a name was described twice, the first one wins.
const ComponentTypeInfo::FieldInfo* ComponentTypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

void ComponentRegistry::Add(ComponentTypeInfo info) {
    // Copied, not moved, because the stored entry keeps its own name besides the map key.
    std::string name = info.name;
    Types().insert_or_assign(std::move(name), std::move(info));
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) {
    EnsureEngineTypes();
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

// [SECTION] Value readers

namespace field {

bool Read(const nlohmann::json& v, TemplateBinder&, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool Read(const nlohmann::json& v, TemplateBinder&, int& out) {
    // 3 fits but 3.0 does not, as the JSON library stores it as a float; the float reader takes
    // both.
    if (!v.is_number_integer()) return false;
    out = v.get<int>();
    return true;
}

bool Read(const nlohmann::json& v, TemplateBinder&, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

bool Read(const nlohmann::json& v, TemplateBinder&, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool Read(const nlohmann::json& v, TemplateBinder&, Vector2& out) { return ReadFloats<Vector2>(v, &out.x, 2); }
bool Read(const nlohmann::json& v, TemplateBinder&, Vector3& out) { return ReadFloats<Vector3>(v, &out.x, 3); }
bool Read(const nlohmann::json& v, TemplateBinder&, Vector4& out) { return ReadFloats<Vector4>(v, &out.x, 4); }

bool Read(const nlohmann::json& v, TemplateBinder&, Color& out) {
    if (v.is_string()) return TextGenerator::ParseColor(v.get<std::string>(), out);
    float c[4];
    if (ReadFloats<Color>(v, c, 4)) {
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    // Three numbers mean an opaque colour: [1, 0, 0] gets alpha 1.
    if (ReadFloats<Color>(v, c, 3)) {
        out = Color(c[0], c[1], c[2], 1.0f);
        return true;
    }
    return false;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Sprite>& out) {
    if (v.is_null()) { out = nullptr; return true; }
    if (!v.is_string()) return false;
    out = b.LoadSprite(v.get<std::string>());
    return out != nullptr;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Texture2D>& out) {
    if (v.is_null()) { out = nullptr; return true; }
    if (!v.is_string()) return false;
    out = b.LoadTexture(v.get<std::string>());
    return out != nullptr;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Texture>& out) {
    std::shared_ptr<Texture2D> t;
    if (!Read(v, b, t)) return false;
    out = std::move(t);
    return true;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Mesh>& out) {
    if (v.is_null()) { out = nullptr; return true; }
    if (!v.is_string()) return false;
    out = b.LoadMesh(v.get<std::string>());
    return out != nullptr;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Material>& out) {
    if (v.is_null()) { out = nullptr; return true; }
    // No string check here: the binder receives the raw value, since a material need not be a
    // path.
    out = b.LoadMaterial(v);
    return out != nullptr;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Font>& out) {
    if (v.is_null()) { out = nullptr; return true; }
    if (!v.is_string()) return false;
    out = b.LoadFont(v.get<std::string>());
    return out != nullptr;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<const NodeTemplate>& out) {
    if (v.is_null()) { out = nullptr; return true; }
    if (!v.is_string()) return false;
    out = b.LoadTemplate(v.get<std::string>());
    return out != nullptr;
}

// True with a null node is a valid result (JSON null), so callers test the node before using it.
// An unknown path is reported here, where the path is still known.
bool ReadNodePath(const nlohmann::json& v, TemplateBinder& b, Node*& out) {
    if (v.is_null()) { out = nullptr; return true; }
    if (!v.is_string()) return false;
    out = b.FindNode(v.get<std::string>());
    if (!out) b.Problem("no node at \"" + v.get<std::string>() + "\"");
    return out != nullptr;
}

bool Read(const nlohmann::json& v, TemplateBinder& b, Ref<Node>& out) {
    Node* node = nullptr;
    if (!ReadNodePath(v, b, node)) return false;
    out = node;
    return true;
}

std::vector<const nlohmann::json*> ArrayItems(const nlohmann::json& v) {
    // The pointers refer into v, which must outlive them unchanged.
    std::vector<const nlohmann::json*> out;
    if (v.is_array())
        for (const nlohmann::json& item : v) out.push_back(&item);
    return out;
}

bool ReadEnumIndex(const nlohmann::json& v, const std::vector<std::string_view>& names, int& out) {
    if (v.is_number_integer()) {
        const int i = v.get<int>();
        // With three names 0 to 2 pass and 3 is refused; with no names there is no upper limit.
        if (i < 0 || (!names.empty() && i >= static_cast<int>(names.size()))) return false;
        out = i;
        return true;
    }
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
            out = static_cast<int>(i);
            return true;
        }
    return false;
}

}  // namespace field

}  // namespace kubrin
