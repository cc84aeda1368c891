/*
 * Fetches catalog modules and favourites, keeps the last recommend and discover summaries, and
 * hands the results to the caller's actions. Awake publishes the instance and loads the
 * configuration and header that requests need. Recommend and discover share RequestWithRetry,
 * which parses an accepted answer into a ResSummary or offers the error dialog; the other requests
 * judge their answers themselves, without a retry. Server callbacks first compare sInstance with
 * the script that sent the request, so an answer arriving after its destruction is dropped.
 */
#include "catalog/ResCenter.h"

#include <nlohmann/json.hpp>

#include "catalog/ThumbLoader.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/AppUtils.h"
#include "net/KeptScript.h"
#include "net/ResAnswer.h"
#include "ui/shell/NetworkErrorDialog.h"

namespace kubrin {

ResCenter* ResCenter::sInstance = nullptr;

namespace {
constexpr const char* kLabel = "ResCenter";
}

ResCenter* ResCenter::Instance() {
    // The new script sets sInstance in its own Awake, so the pointer is read again after creation
    // and stays null when no script came up.
    if (!sInstance) AddOnKeptNode<ResCenter>(OBJ_NAME);
    return sInstance;
}

void ResCenter::Awake() {
    sInstance = this;
    Singletons::Track(sInstance);
    Init();
}

void ResCenter::OnDestroy() {
    // The test keeps a script that is no longer the current one from clearing the pointer of its
    // successor.
    if (sInstance == this) sInstance = nullptr;
}

void ResCenter::Init() {
    mConfig = ResConfig::Load(AppUtils::GetUseFrom());
    mService.SetPhead(AppUtils::GetPhead());
}

void ResCenter::ShowRetry(std::function<void()> retryClick, std::function<void()> again, std::function<void()> cancel) {
    // The caller's retryClick runs before the new request, so whatever it prepares is in place
    // when the request goes out. Either function may be empty.
    auto retry = [retryClick = std::move(retryClick), again = std::move(again)] {
        if (retryClick) retryClick();
        if (again) again();
    };
    if (!NetworkErrorDialog::Show(std::move(retry), std::move(cancel)))
        Log::Warning(kLabel, "the network error dialog could not be shown");
}

void ResCenter::LoadThumbs(const ResSummary& summary) { ThumbLoader::Instance().LoadBunch(summary.ThumbBeans()); }

// [SECTION] Modules

void ResCenter::GetRecommendData(ModulesAction action, std::function<void()> retryClick,
                                 std::function<void()> cancel) {
    // This first call runs before GetRecommendData returns. It has to precede the std::move below,
    // which leaves `action` empty.
    if (action) action({ResLocalConfigReader::Instance().LocalModuleData()});
    RequestRecommend(std::move(action), std::move(retryClick), std::move(cancel));
}

// Each retry calls this method again with the same arguments, so the callbacks are captured by
// copy and a request can fail and be retried any number of times. Accepted data that does not
// parse still reaches onSummary, as an empty summary, and opens no dialog.
void ResCenter::RequestWithRetry(const std::string& moduleId, SummaryAction onSummary,
                                 std::function<void()> retryClick, std::function<void()> cancel) {
    mService.GetModuleData(moduleId, [this, moduleId, onSummary, retryClick, cancel](const RequestResult& result) {
        // Comparing the pointers does not touch the object, so the test works even when `this` has
        // been destroyed. Neither an action nor the dialog follows then.
        if (sInstance != this) return;
        ResAnswer answer = ResAnswer::Judge(result);
        if (answer.accepted) {
            onSummary(ResSummary::Parse2ResSummary(answer.data, moduleId));
            return;
        }
        ShowRetry(retryClick, [this, moduleId, onSummary, retryClick, cancel] {
            // The dialog can stay open longer than the script lives, so the instance is tested
            // again before the request is repeated.
            if (sInstance == this) RequestWithRetry(moduleId, onSummary, retryClick, cancel);
        }, cancel);
    });
}

void ResCenter::RequestRecommend(ModulesAction action, std::function<void()> retryClick,
                                 std::function<void()> cancel) {
    // The header again, as for discover: its language may have changed since.
    mService.SetPhead(AppUtils::GetPhead());
    // The summary is stored before the action runs, so the action can already read
    // RecommendData(). A failed request leaves the earlier summary in place.
    RequestWithRetry(mConfig.moduleRecommend, [this, action](ResSummary summary) {
        mRecommendData = std::move(summary);
        LoadThumbs(mRecommendData);
        if (action) action(mRecommendData.childs);
    }, std::move(retryClick), std::move(cancel));
}

void ResCenter::GetDiscoverData(InfosAction action, std::function<void()> retryClick, std::function<void()> cancel) {
    mService.SetPhead(AppUtils::GetPhead());
    // The action gets the list of child modules, whose ids GetModuleByCategoryID then resolves to
    // their contents. A module without children gives an empty list here.
    RequestWithRetry(mConfig.moduleDiscover, [this, action](ResSummary summary) {
        mDiscoverData = std::move(summary);
        LoadThumbs(mDiscoverData);
        if (action) action(mDiscoverData.modulesInfo);
    }, std::move(retryClick), std::move(cancel));
}

// Gives null for an unknown id, and for every id until a discover answer has been stored.
std::shared_ptr<ResModuleData> ResCenter::GetModuleByCategoryID(const std::string& id) const {
    auto it = mDiscoverData.moduleDic.find(id);
    return it == mDiscoverData.moduleDic.end() ? nullptr : it->second;
}

// Takes the first module of the answer. A refused or empty answer still calls the action, with
// null, and shows no dialog.
void ResCenter::GetUpdateModelInfo(ModuleAction action) {
    const std::string moduleId = mConfig.moduleUpdate;
    mService.GetModuleData(moduleId, [this, moduleId, action](const RequestResult& result) {
        if (sInstance != this || !action) return;
        ResAnswer answer = ResAnswer::Judge(result);
        std::shared_ptr<ResModuleData> first;
        if (answer.accepted) {
            ResSummary summary = ResSummary::Parse2ResSummary(answer.data, moduleId);
            if (!summary.childs.empty()) first = summary.childs.front();
        }
        action(first);
    });
}

// [SECTION] Favourites

void ResCenter::GetCollectedList(ItemsAction action) {
    mService.GetCollectList([this, action](const RequestResult& result) {
        if (sInstance != this) return;
        ResAnswer answer = ResAnswer::Judge(result);   // logs the failure
        // A refused answer ends here without calling the action. Accepted data that is not a JSON
        // array does call it, with an empty list.
        if (!answer.accepted) return;
        std::vector<std::shared_ptr<ResItem>> items;
        const nlohmann::json data = nlohmann::json::parse(answer.data, nullptr, false);
        if (data.is_array())
            for (const auto& entry : data)
                if (auto item = ResItem::CreateFromJson(entry)) items.push_back(item);
        if (action) action(items);
    });
}

// A null item is answered with false at once, the others when the server replies. The item's own
// collectState is not changed here.
void ResCenter::CollectResItem(const std::shared_ptr<ResItem>& item, bool isCollect, BoolAction action) {
    if (!item) {
        if (action) action(false);
        return;
    }
    mService.Collect(item->mapid, isCollect, [this, action](const RequestResult& result) {
        if (sInstance != this) return;
        const bool ok = ResAnswer::Judge(result).accepted;
        if (action) action(ok);
    });
}

void ResCenter::HandleResMessage(std::string_view text) {
    // Parsing without exceptions turns malformed text into a discarded value, so a bad host
    // message costs one log line and does not throw.
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded()) Log::Info(kLabel, "host message that does not read: " + std::string(text));
}

}  // namespace kubrin
