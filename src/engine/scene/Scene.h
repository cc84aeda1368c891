#pragma once
// Scene: owns the root nodes and finds nodes by name, path and tag.
//
//   Node* n = scene.CreateNode("Main");                 a root
//   scene.Find("/Main/Canvas/Button");                  absolute path from a root
//   scene.Find("Button");                               first node of that name, pre-order
//   scene.FindNodesWithTag("Button");
//   scene.DontDestroyOnLoad(*root);                     survives Load()
//   scene.Load("Game", [](Scene& s) { ... });           replaces everything else
//
// Finding skips inactive nodes unless asked to include them, as the engines
// do. The scene also keeps the lifecycle's lists (start queue, update order,
// destroys due at the end of the frame); only Lifecycle touches them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Multicast.h"
#include "engine/scene/Object.h"

namespace kubrin {

class Engine;
class Node;
class Script;

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& GetEngine() const { return mEngine; }
    const std::string& Name() const { return mName; }

    // [SECTION] Nodes
    Node* CreateNode(std::string name, Node* parent = nullptr);  // active; under parent, or a root
    int RootCount() const { return static_cast<int>(mRoots.size()); }
    Node* GetRoot(int index) const;                               // null when out of range

    // [SECTION] Finding
    // "/A/B" or "A/B": a path from a root; "B": the first node so named, pre-order over the roots.
    Node* Find(std::string_view pathOrName, bool includeInactive = false) const;
    Node* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<Node*> FindNodesWithTag(std::string_view tag, bool includeInactive = false) const;

    // [SECTION] Scene changes
    // Marks a root to survive Load (a non-root is refused with a warning, as the engines do).
    void DontDestroyOnLoad(Node& node);
    bool SurvivesLoad(const Node& node) const;
    // Destroys every root not marked to survive, then builds the new scene.
    // Inside a frame it happens after the frame's deferred destroys; outside
    // one at once. A later request in the same frame replaces an earlier one.
    void Load(std::string name, std::function<void(Scene&)> build);
    Multicast<const std::string&>& OnLoaded() { return mOnLoaded; }
    // Destroys every root now, survivors too (shutdown).
    void Clear();

private:
    friend class Node;
    friend class Lifecycle;
    friend class Engine;

    void RunPendingLoad();   // the engine's end of frame
    void DoLoad(std::string name, std::function<void(Scene&)> build);

    Engine& mEngine;
    std::string mName;
    // Roots
    std::vector<std::unique_ptr<Node>> mRoots;
    int mRootWalks = 0;                              // walk guard of mRoots
    // Lifecycle lists (Lifecycle.cpp)
    std::vector<Ref<Script>> mStartQueue;            // enabled scripts whose Start is due
    std::vector<Ref<Script>> mUpdateList;            // started scripts, in update order
    int mUpdateWalks = 0;                            // the update list is only compacted outside walks
    std::vector<Ref<Object>> mPendingDestroys;       // in the order Destroy was called
    // Scene changes
    bool mLoadPending = false;
    std::string mPendingName;
    std::function<void(Scene&)> mPendingBuild;
    Multicast<const std::string&> mOnLoaded;
};

}  // namespace kubrin
