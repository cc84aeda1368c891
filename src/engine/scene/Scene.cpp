/*
 * Owns the tree of nodes from the roots down, searches it depth first and swaps its contents on a
 * scene change. List order decides which match a search meets first. A load asked for inside a
 * frame is parked until RunPendingLoad; both ways end in DoLoad, which destroys, builds, then
 * notifies. Teardown goes through Lifecycle and can run script code that changes the root list
 * meanwhile.
 */
#include "engine/scene/Scene.h"

#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Scene";

Node* FindByName(Node& node, std::string_view name, bool includeInactive) {
    // An inactive match does not end the search; it goes on until an active one turns up.
    if (node.Name() == name && (includeInactive || node.ActiveInHierarchy())) return &node;
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (Node* found = FindByName(*node.GetChild(i), name, includeInactive)) return found;
    }
    return nullptr;
}

void CollectTagged(Node& node, std::string_view tag, bool includeInactive, std::vector<Node*>& out) {
    if (!includeInactive && !node.ActiveInHierarchy()) return;  // its subtree is inactive too
    if (node.CompareTag(tag)) out.push_back(&node);
    for (int i = 0; i < node.ChildCount(); ++i) CollectTagged(*node.GetChild(i), tag, includeInactive, out);
}

}  // namespace

Scene::Scene(Engine& engine) : mEngine(engine) {}

Scene::~Scene() {
    Clear();
}

// [SECTION] Nodes

Node* Scene::CreateNode(std::string name, Node* parent) {
    if (parent && &parent->GetScene() != this) {
        Log::Error(kLabel, "cannot create '" + name + "' under a node of another scene");
        return nullptr;
    }
    std::unique_ptr<Node> node(new Node(*this, std::move(name)));
    // Taken before the move below empties the unique_ptr; the node keeps its address on the heap.
    Node* raw = node.get();
    raw->mParent = parent;
    (parent ? parent->mChildren : mRoots).push_back(std::move(node));
    raw->UpdateActiveInHierarchy();
    if (parent) Lifecycle::ChildrenChanged(*parent);
    return raw;
}

Node* Scene::GetRoot(int index) const {
    if (index < 0 || index >= RootCount()) return nullptr;
    return mRoots[static_cast<std::size_t>(index)].get();
}

// [SECTION] Finding

Node* Scene::Find(std::string_view pathOrName, bool includeInactive) const {
    if (pathOrName.empty()) return nullptr;
    const bool isPath = pathOrName.find('/') != std::string_view::npos;
    if (!isPath) {
        for (const auto& root : mRoots) {
            if (Node* found = FindByName(*root, pathOrName, includeInactive)) return found;
        }
        return nullptr;
    }
    std::string_view path = pathOrName;
    if (path.front() == '/') path.remove_prefix(1);
    // "/Main/Canvas/Button" gives root name "Main" and rest "Canvas/Button"; "/Main" has no
    // further slash, so rest is empty and the root itself is the result.
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& root : mRoots) {
        if (root->Name() != rootName) continue;
        Node* found = rest.empty() ? root.get() : root->Find(rest);
        // Roots may share a name, so a miss or an inactive hit moves on to the next root.
        if (found && (includeInactive || found->ActiveInHierarchy())) return found;
    }
    return nullptr;
}

Node* Scene::FindWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<Node*> all = FindNodesWithTag(tag, includeInactive);
    return all.empty() ? nullptr : all.front();
}

std::vector<Node*> Scene::FindNodesWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<Node*> out;
    for (const auto& root : mRoots) CollectTagged(*root, tag, includeInactive, out);
    return out;
}

// [SECTION] Scene changes

void Scene::DontDestroyOnLoad(Node& node) {
    if (node.Parent()) {
        Log::Warning(kLabel, "DontDestroyOnLoad only works for root nodes; '" + node.Name() + "' is not one");
        return;
    }
    node.mDontDestroyOnLoad = true;
}

bool Scene::SurvivesLoad(const Node& node) const {
    // The parent is checked again here, so the mark counts only while the node is a root.
    return !node.Parent() && node.mDontDestroyOnLoad;
}

void Scene::Load(std::string name, std::function<void(Scene&)> build) {
    if (mEngine.InFrame()) {
        mLoadPending = true;
        mPendingName = std::move(name);
        mPendingBuild = std::move(build);
        return;
    }
    DoLoad(std::move(name), std::move(build));
}

void Scene::RunPendingLoad() {
    if (!mLoadPending) return;
    // Cleared, and the pending fields emptied, before the load runs: a Load called in a frame by
    // the build function or a listener then parks a new request that is not wiped afterwards.
    mLoadPending = false;
    DoLoad(std::exchange(mPendingName, {}), std::exchange(mPendingBuild, {}));
}

void Scene::DoLoad(std::string name, std::function<void(Scene&)> build) {
    // Last first, as every destruction goes.
    for (int i = RootCount() - 1; i >= 0; --i) {
        // If destroying root 4 leaves only two roots, 3 and 2 are skipped and the walk resumes at
        // 1.
        if (i >= RootCount()) continue;  // an OnDestroy took others with it
        Node* root = mRoots[static_cast<std::size_t>(i)].get();
        if (!SurvivesLoad(*root)) Lifecycle::DestroyNow(*root);
    }
    // Set after the destroys, so teardown code still reads the old name while build sees the new
    // one.
    mName = std::move(name);
    if (build) build(*this);
    mOnLoaded.Invoke(mName);
}

void Scene::Clear() {
    // Roots an OnDestroy creates meanwhile go too; the bound stops a script
    // that keeps making new ones.
    for (int guard = 0; !mRoots.empty() && guard < 1000; ++guard) {
        Lifecycle::DestroyNow(*mRoots.back());
    }
    if (!mRoots.empty()) {
        Log::Error(kLabel, "scripts kept creating nodes while the scene was cleared");
        // Frees what is left directly, without another pass through Lifecycle.
        mRoots.clear();
    }
    mStartQueue.clear();
    mUpdateList.clear();
    mPendingDestroys.clear();
}

}  // namespace kubrin
