#pragma once
// Component types by name, with the fields a node template may set.
//
// Each component type registers itself once and describes its fields in one
// static function next to its class:
//
//   void Image::Describe(ComponentType<Image>& type) {
//       type.Property("sprite", &Image::SetSprite)        // a setter
//           .Field("fillAmount", &Image::mFillAmount)     // a plain field
//           .Enum("type", &Image::SetType, {"Simple", "Sliced", "Filled"});
//   }
//   ComponentRegistry::Register<Image>("Image");          // once, at start-up
//
// Field values come from JSON; what a value may be follows the field's C++
// type: bool, int, float, string, Vector2/3/4 ([x, y, ...]), Color ("#RRGGBBAA"
// or [r, g, b, a]), enums (an index or one of the given names), resources
// (Sprite, Texture2D, Texture, Material, Font, NodeTemplate, Mesh: a resource path;
// a material may also be written out, see NodeTemplate.h), Ref<Node> and
// Ref<T> of a component (a path relative to the template's root node, "" the
// root itself), and std::vector of any of these (a JSON array).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace kubrin {

class Font;
class Material;
class Mesh;
class NodeTemplate;
class Sprite;
class Texture;
class Texture2D;

// What a field reader may ask while a template is being instantiated.
class TemplateBinder {
public:
    virtual ~TemplateBinder() = default;
    // A node of the instance by a path relative to its root ("" = the root).
    virtual Node* FindNode(std::string_view path) = 0;
    virtual std::shared_ptr<Sprite> LoadSprite(std::string_view path) = 0;
    virtual std::shared_ptr<Texture2D> LoadTexture(std::string_view path) = 0;
    virtual std::shared_ptr<Material> LoadMaterial(const nlohmann::json& value) = 0;
    virtual std::shared_ptr<Font> LoadFont(std::string_view path) = 0;
    virtual std::shared_ptr<const NodeTemplate> LoadTemplate(std::string_view path) = 0;
    virtual std::shared_ptr<Mesh> LoadMesh(std::string_view path) { return nullptr; }
    // A value that does not fit its field: logged with the template and field names.
    virtual void Problem(const std::string& message) = 0;
};

// [SECTION] Value readers: false (and out untouched) when the value does not fit.
namespace field {
bool Read(const nlohmann::json& v, TemplateBinder& b, bool& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, int& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, float& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::string& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, Vector2& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, Vector3& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, Vector4& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, Color& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Sprite>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Texture2D>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Texture>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Material>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Font>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<const NodeTemplate>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, std::shared_ptr<Mesh>& out);
bool Read(const nlohmann::json& v, TemplateBinder& b, Ref<Node>& out);
// The parts templates need without including the JSON library.
bool ReadNodePath(const nlohmann::json& v, TemplateBinder& b, Node*& out);
std::vector<const nlohmann::json*> ArrayItems(const nlohmann::json& v);   // empty when not an array
bool ReadEnumIndex(const nlohmann::json& v, const std::vector<std::string_view>& names, int& out);

template <class T>
    requires std::is_base_of_v<Component, T>
bool Read(const nlohmann::json& v, TemplateBinder& b, Ref<T>& out) {
    Node* node = nullptr;
    if (!ReadNodePath(v, b, node)) return false;
    if (!node) {
        out = nullptr;
        return true;
    }
    T* component = node->GetComponent<T>();
    if (!component) {
        b.Problem("node \"" + node->Name() + "\" has no component of the wanted type");
        return false;
    }
    out = component;
    return true;
}

template <class T>
bool Read(const nlohmann::json& v, TemplateBinder& b, std::vector<T>& out) {
    std::vector<T> items;
    for (const nlohmann::json* item : ArrayItems(v)) {
        T value{};
        if (!Read(*item, b, value)) return false;
        items.push_back(std::move(value));
    }
    out = std::move(items);
    return true;
}
}  // namespace field

// One component type: how to make it and how to set each described field.
struct ComponentTypeInfo {
    using Setter = std::function<void(Component&, const nlohmann::json&, TemplateBinder&)>;
    struct FieldInfo {
        std::string name;
        Setter set;
    };
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view field) const;
};

template <class T>
class ComponentType {
public:
    explicit ComponentType(std::string name) { mInfo.name = std::move(name); }

    // A plain field (of T or of a base class of T).
    template <class V, class B>
        requires std::is_base_of_v<B, T>
    ComponentType& Field(std::string name, V B::*member) {
        return Add(std::move(name), [member](T& self, const nlohmann::json& v, TemplateBinder& b) {
            V value = self.*member;
            if (field::Read(v, b, value)) self.*member = std::move(value);
            else b.Problem("value does not fit");
        });
    }
    // A property set through a member function taking the value.
    template <class A, class B, class R>
        requires std::is_base_of_v<B, T>
    ComponentType& Property(std::string name, R (B::*setter)(A)) {
        using V = std::remove_cvref_t<A>;
        return Add(std::move(name), [setter](T& self, const nlohmann::json& v, TemplateBinder& b) {
            V value{};
            if (field::Read(v, b, value)) (self.*setter)(std::move(value));
            else b.Problem("value does not fit");
        });
    }
    // An enumeration field, written as an index or one of `names` (in enum order).
    template <class E, class B>
        requires std::is_enum_v<E> && std::is_base_of_v<B, T>
    ComponentType& Enum(std::string name, E B::*member, std::vector<std::string_view> names) {
        return Add(std::move(name), [member, names](T& self, const nlohmann::json& v, TemplateBinder& b) {
            int index = 0;
            if (field::ReadEnumIndex(v, names, index)) self.*member = static_cast<E>(index);
            else b.Problem("not one of the allowed values");
        });
    }
    template <class E, class B, class R>
        requires std::is_enum_v<E> && std::is_base_of_v<B, T>
    ComponentType& Enum(std::string name, R (B::*setter)(E), std::vector<std::string_view> names) {
        return Add(std::move(name), [setter, names](T& self, const nlohmann::json& v, TemplateBinder& b) {
            int index = 0;
            if (field::ReadEnumIndex(v, names, index)) (self.*setter)(static_cast<E>(index));
            else b.Problem("not one of the allowed values");
        });
    }
    // Anything else: the reader gets the raw value.
    ComponentType& Custom(std::string name, std::function<void(T&, const nlohmann::json&, TemplateBinder&)> read) {
        return Add(std::move(name), std::move(read));
    }

    ComponentTypeInfo& Info() { return mInfo; }

private:
    ComponentType& Add(std::string name, std::function<void(T&, const nlohmann::json&, TemplateBinder&)> read) {
        mInfo.fields.push_back({std::move(name), [read = std::move(read)](Component& c, const nlohmann::json& v,
                                                                          TemplateBinder& b) {
                                    read(static_cast<T&>(c), v, b);
                                }});
        return *this;
    }
    ComponentTypeInfo mInfo;
};

class ComponentRegistry {
public:
    // Registers T under `name` with the fields T::Describe gives. The same
    // name again replaces the earlier entry.
    template <class T>
    static void Register(std::string name) {
        ComponentType<T> type(std::move(name));
        type.Info().create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        T::Describe(type);
        Add(std::move(type.Info()));
    }
    // For a type with no fields to describe.
    template <class T>
    static void RegisterPlain(std::string name) {
        ComponentType<T> type(std::move(name));
        type.Info().create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        Add(std::move(type.Info()));
    }
    static const ComponentTypeInfo* Find(std::string_view name);

private:
    static void Add(ComponentTypeInfo info);
};

}  // namespace kubrin
