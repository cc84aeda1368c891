#pragma once
// Node tags with a meaning to the app.
namespace kubrin {

struct TagDef {
    static constexpr const char* TAG_EDITOR_ONLY = "EditorOnly";
    static constexpr const char* TAG_DYNAMIC_ATTACH = "DynamicAttach";
};

}  // namespace kubrin
