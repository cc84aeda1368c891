#pragma once
// The model tiles of the browse screens: a catalog item's thumbnail with its
// lock badges, labels, colouring progress and favourite toggle. A tap
// unlocks, downloads (checked by MD5) or opens the model on the game screen.
//
//   UIRecommendModel::Create(groupContainer, item);                 // home rows, entrance "1"
//   UICommonModel::Create(container, item, StatCode::ENTRANCE_DISCOVER);
//
// A tile follows the data controller's model channel (3): a notice with its
// item's id refreshes it, so an unlock or a favourite shows on every tile of
// that model.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "catalog/ThumbDisplayer.h"

namespace kubrin {

class ModelRecord;
class LoadingDialog;
class NodeTemplate;

class UIModelBase : public ThumbDisplayer {
public:
    static constexpr const char* SPRITE_ON = "Common/Sprite/ic_collect_on";
    static constexpr const char* SPRITE_OFF = "Common/Sprite/ic_collect_off";
    static constexpr int32_t MODE_NORMAL = 0;
    static constexpr int32_t MODE_CONTINUE = 1;
    static constexpr int32_t MODE_ANIMATION = 2;
    static constexpr int32_t MODE_REPLAY = 3;

    // The dialogs a tile opens that other screens own (tests put their own in):
    // unset, a locked model opens the UnlockDialog, and with no action dialog
    // a finished model reopens to continue.
    using UnlockedAction = std::function<void()>;
    static inline std::function<void(const std::shared_ptr<ResItem>& item, int32_t price, UnlockedAction unlocked)>
        sShowUnlockDialog;
    static inline std::function<void(int32_t recordId, const std::string& entrance, bool hasAnim,
                                     std::function<void()> action1, std::function<void()> action2)>
        sShowActionDialog;

    // [SECTION] Elements of the template (each may be missing)
    Ref<Node> m_CoinsObj, m_VideoObj, m_LabelAnim, m_LabelNew, m_PriceText, m_CollectCount, m_CollectState,
        m_Progress;

    // [SECTION] State
    std::shared_ptr<ResItem> mData;
    std::shared_ptr<ModelRecord> mRecord;
    std::string mStatEntrance = "-1";
    bool mIsRequestingCollect = false;
    bool mIsUnlocked = false;

    void SetData(std::shared_ptr<ResItem> item);
    void OnClickItem(Node* clicked);
    void OnClickCollect(Node* clicked);
    void RefreshState();

    void OnUpdate(Observable& source, const std::any& arg) override;
    void Awake() override;
    void OnDestroy() override;

protected:
    // Wires a freshly made tile node: its script's data, entrance and taps.
    template <class Tile>
    static Tile* Wire(Node* node, std::shared_ptr<ResItem> item, std::string entrance);
    bool ComputeUnlocked() const;
    void PreloadModel();
    void EnterWithMd5Check(int32_t mode);
    void DownloadBundle(int32_t mode);
    void Go2Game(int32_t mode);
    void RefreshCollect();

private:
    Ref<LoadingDialog> mLoadingDialog;
    bool mModelObserved = false;
};

class UIRecommendModel : public UIModelBase {
public:
    static constexpr const char* TEMPLATE = "Recommend/Prefabs/ModelItem";
    static UIRecommendModel* Create(Node* parent, std::shared_ptr<ResItem> item);
    // The same from a given template (a screen's own, or a test's).
    static UIRecommendModel* Create(Node* parent, std::shared_ptr<ResItem> item, const NodeTemplate& tileTemplate);
    static void Describe(ComponentType<UIRecommendModel>& type);
};

class UICommonModel : public UIModelBase {
public:
    static constexpr const char* TEMPLATE = "Common/Prefabs/ModelItem";
    static UICommonModel* Create(Node* parent, std::shared_ptr<ResItem> item, std::string entrance);
    static UICommonModel* Create(Node* parent, std::shared_ptr<ResItem> item, std::string entrance,
                                 const NodeTemplate& tileTemplate);
    static void Describe(ComponentType<UICommonModel>& type);
};

// A model's picture without any action (dialogs, the update notice); greyscale from the start.
class UICommonPreview : public ThumbDisplayer {
public:
    void Awake() override;
    static void Describe(ComponentType<UICommonPreview>& type);
};

class UIModelPreviewWithLabel : public UICommonPreview {
public:
    static constexpr const char* TEMPLATE = "Dialogs/CheckUpdate/ContentUpdate/UpdateItem";
    Ref<Node> m_LabelAnim, m_LabelNew;
    std::shared_ptr<ResItem> mData;

    static UIModelPreviewWithLabel* Create(Node* parent, std::shared_ptr<ResItem> item);
    void SetData(std::shared_ptr<ResItem> item);
    static void Describe(ComponentType<UIModelPreviewWithLabel>& type);
};

// Registers the tiles for node templates.
void RegisterModelTiles();

}  // namespace kubrin
