#pragma once
// ResCenter: the catalog service, a script on a kept node "ResCenter" made on
// first use. Every answer arrives on the main thread.
//
//   ResCenter::Instance()->GetRecommendData(
//       [](const std::vector<std::shared_ptr<ResModuleData>>& modules) { ... },   // twice on success
//       retryClick, cancel);
//   ResCenter::Instance()->GetDiscoverData(onInfos, retryClick, cancel);
//   ResCenter::Instance()->GetModuleByCategoryID("103970");
//
// A recommend or discover request that fails, or whose answer is not
// accepted, shows the network error dialog: its retry runs `retryClick` and
// requests again, its cancel runs `cancel`. The recommend action first gets
// the shipped module alone, at once, then the server's modules.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/ResApiService.h"
#include "catalog/ResConfig.h"
#include "catalog/ResItem.h"
#include "engine/scene/Script.h"

namespace kubrin {

class ResCenter : public Script {
public:
    static constexpr const char* OBJ_NAME = "ResCenter";
    using ModulesAction = std::function<void(const std::vector<std::shared_ptr<ResModuleData>>& modules)>;
    using InfosAction = std::function<void(const std::vector<std::shared_ptr<ResModuleInfo>>& infos)>;
    using ModuleAction = std::function<void(std::shared_ptr<ResModuleData> module)>;   // null: none
    using ItemsAction = std::function<void(const std::vector<std::shared_ptr<ResItem>>& items)>;
    using BoolAction = std::function<void(bool ok)>;

    static ResCenter* Instance();   // null without an engine
    static ResCenter* sInstance;

    void GetRecommendData(ModulesAction action, std::function<void()> retryClick, std::function<void()> cancel);
    void GetDiscoverData(InfosAction action, std::function<void()> retryClick, std::function<void()> cancel);
    std::shared_ptr<ResModuleData> GetModuleByCategoryID(const std::string& id) const;
    void GetUpdateModelInfo(ModuleAction action);
    void GetCollectedList(ItemsAction action);
    void CollectResItem(const std::shared_ptr<ResItem>& item, bool isCollect, BoolAction action);
    // A host message for the catalog: read and dropped.
    void HandleResMessage(std::string_view text);

    const ResConfig& Config() const { return mConfig; }
    const ResSummary& RecommendData() const { return mRecommendData; }
    const ResSummary& DiscoverData() const { return mDiscoverData; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Init();
    void RequestRecommend(ModulesAction action, std::function<void()> retryClick, std::function<void()> cancel);
    using SummaryAction = std::function<void(ResSummary summary)>;
    // A module request whose failure offers the network error dialog; its
    // retry runs retryClick and asks again.
    void RequestWithRetry(const std::string& moduleId, SummaryAction onSummary, std::function<void()> retryClick,
                          std::function<void()> cancel);
    // The network error dialog; retry runs retryClick, then `again`.
    static void ShowRetry(std::function<void()> retryClick, std::function<void()> again, std::function<void()> cancel);
    static void LoadThumbs(const ResSummary& summary);

    ResApiService mService;
    ResConfig mConfig;
    ResSummary mRecommendData;
    ResSummary mDiscoverData;
};

}  // namespace kubrin
