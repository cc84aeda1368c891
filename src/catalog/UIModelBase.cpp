/*
 * Drives the catalog's model tiles and previews: what they show and what a tap leads to. SetData
 * stores the item, finds its colouring record and works out mIsUnlocked, and the Refresh methods
 * draw from these three. A tap on a locked tile goes through the unlock dialog to PreloadModel,
 * which an unlocked tile reaches directly; from there the path runs through the MD5 check or a
 * bundle download where needed and ends in Go2Game. Notices from DataController recompute the lock
 * and redraw. The tiles' Create functions share Wire, which sets the data and attaches the
 * buttons.
 */
#include "catalog/UIModelBase.h"

#include <charconv>
#include <utility>

#include "catalog/BundleUtils.h"
#include "catalog/ResCenter.h"
#include "catalog/UnlockDialog.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Image.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "player/DataController.h"
#include "ui/LayerManager.h"
#include "ui/LoadingDialog.h"
#include "ui/Message.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/NetworkErrorDialog.h"

namespace kubrin {

namespace {

void SetShown(const Ref<Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}

// A price that is not a whole number ("Coming") costs nothing.
int32_t ParsePrice(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12.5" stops at the "." and gives 0, as does a number too
    // large for int32_t. "-5" passes as -5, and OnClickItem then ignores the tap.
    return ec == std::errc() && ptr == end ? value : 0;
}

}  // namespace

// [SECTION] Data and state

void UIModelBase::Awake() {
    ThumbDisplayer::Awake();
    mModelObserved = DataController::Instance().Register(DataController::OBSERVER_MODEL, this);
}

void UIModelBase::OnDestroy() {
    if (mModelObserved) DataController::Instance().Unregister(DataController::OBSERVER_MODEL, this);
    mModelObserved = false;
    // The download's callback returns early once the tile is gone and would not close this dialog,
    // so it is closed here.
    if (mLoadingDialog) mLoadingDialog->Dismiss();
    ThumbDisplayer::OnDestroy();
}

void UIModelBase::SetData(std::shared_ptr<ResItem> item) {
    mData = std::move(item);
    // Dropped first, so a null item or one without a numeric id does not keep the previous item's
    // record.
    mRecord.reset();
    if (mData) {
        const int32_t numericId = ResItem::NumericId(mData->id);
        if (numericId > 0) mRecord = ModelRecordManager::GetInstance().GetRecord(numericId);
    }
    // The base skips a bean it already has, but the lock, labels and counts below are still
    // redrawn, so setting the same item again refreshes the tile.
    ThumbDisplayer::SetData(mData);
    mIsUnlocked = ComputeUnlocked();
    SetShown(m_LabelAnim, mData && mData->hasAnim);
    RefreshState();
    RefreshCollect();
}

bool UIModelBase::ComputeUnlocked() const {
    if (!mData) return false;
    // Any type other than coins (0) or video (1) needs no unlocking: type 2 is open without asking
    // DataController.
    if (mData->unlockType != ResItem::UNLOCK_BY_COINS && mData->unlockType != ResItem::UNLOCK_BY_VIDEO) return true;
    return DataController::Instance().isModelUnlocked(mData->id);
}

void UIModelBase::RefreshState() {
    if (!mData) return;
    SetShown(m_CoinsObj, !mIsUnlocked && mData->unlockType == ResItem::UNLOCK_BY_COINS);
    if (m_PriceText) SceneUtil::SetText(m_PriceText.Get(), mData->price);
    SetShown(m_VideoObj, !mIsUnlocked && mData->unlockType == ResItem::UNLOCK_BY_VIDEO);
    SetShown(m_LabelNew, mData->isNew && !mIsUnlocked);

    const bool completed = mRecord && mRecord->IsCompleted();
    // A model never opened has no voxel total yet: no percent rather than the template's text.
    int32_t percent = 0;
    // The cast drops the fraction: 399 of 400 voxels gives 99, and 3 of 400 gives 0.75, cut to 0,
    // which hides the label below.
    if (mRecord && mRecord->voxelTotal > 0)
        percent = int32_t(double(mRecord->voxelFilled) / double(mRecord->voxelTotal) * 100.0);
    const bool showPercent = mIsUnlocked && percent != 0 && !completed;
    SetShown(m_Progress, showPercent);
    if (showPercent) SceneUtil::SetText(m_Progress.Get(), std::to_string(percent) + "%");
    // Colour is shown only for an unlocked and completed model; an unlocked one still in progress
    // stays greyscale.
    UpdateThumbMask(!(mIsUnlocked && completed));
}

void UIModelBase::RefreshCollect() {
    if (!mData) return;
    if (m_CollectState)
        SceneUtil::SetImage(m_CollectState.Get(), ResourceManager::LoadSprite(mData->collectState == 1 ? SPRITE_ON : SPRITE_OFF, true));
    if (m_CollectCount) SceneUtil::SetText(m_CollectCount.Get(), std::to_string(mData->collectCount));
}

void UIModelBase::OnUpdate(Observable& source, const std::any& arg) {
    // The payload's type picks the path: a model notice carries the id as a string, while a bean
    // from ThumbLoader fails this cast and goes to the base.
    if (const auto* id = std::any_cast<std::string>(&arg)) {
        if (source.ID() != DataController::OBSERVER_MODEL || !mData || *id != mData->id) return;
        mIsUnlocked = ComputeUnlocked();
        RefreshState();
        RefreshCollect();
        return;
    }
    ThumbDisplayer::OnUpdate(source, arg);
}

// [SECTION] Taps

void UIModelBase::OnClickItem(Node*) {
    if (!mData) return;
    if (mIsUnlocked) {
        PreloadModel();
        return;
    }
    const int32_t price = ParsePrice(mData->price);
    if (price < 0) return;
    // May run long after the tap, so the tile is tested first. The lock is read again from
    // DataController instead of being assumed open.
    UnlockedAction unlocked = [self = Ref<UIModelBase>(this)] {
        if (!self) return;
        self->mIsUnlocked = self->ComputeUnlocked();
        self->RefreshState();
        self->PreloadModel();
    };
    if (sShowUnlockDialog) {
        sShowUnlockDialog(mData, price, std::move(unlocked));
        return;
    }
    UnlockDialog::Show(mData, [unlocked = std::move(unlocked)](bool ok) {
        if (ok) unlocked();
    });
}

void UIModelBase::PreloadModel() {
    if (!mData) return;
    // A model without a record counts as unfinished. A shipped one enters without an MD5 check
    // here, a downloaded one is checked, the rest are fetched first.
    if (!(mRecord && mRecord->IsCompleted())) {
        if (mData->mSourceType == ThumbBean::TYPE_SOURCE_LOCAL) {
            Go2Game(MODE_NORMAL);
        } else if (BundleUtils::isBundleDownloaded(mData->id, mData->mSourceType)) {
            EnterWithMd5Check(MODE_NORMAL);
        } else {
            DownloadBundle(MODE_NORMAL);
        }
        return;
    }
    const bool hasAnim = mRecord->HasAnimation();
    std::function<void()> first = [self = Ref<UIModelBase>(this), hasAnim] {
        if (self) self->EnterWithMd5Check(hasAnim ? MODE_ANIMATION : MODE_CONTINUE);
    };
    // Without the dialog hook a finished model opens straight in animation or continue mode;
    // replay is offered only through the dialog.
    if (!sShowActionDialog) {
        first();
        return;
    }
    std::function<void()> replay = [self = Ref<UIModelBase>(this)] {
        if (self) self->EnterWithMd5Check(MODE_REPLAY);
    };
    sShowActionDialog(mRecord->Id(), mStatEntrance, hasAnim, std::move(first), std::move(replay));
}

void UIModelBase::EnterWithMd5Check(int32_t mode) {
    if (!mData) return;
    if (mData->mSourceType == ThumbBean::TYPE_SOURCE_LOCAL && mData->md5Str.empty()) {
        Go2Game(mode);
        return;
    }
    const std::string md5 = BundleUtils::GetBundleMD5(mData->id, mData->mSourceType);
    // No expected MD5 accepts the bundle as it is. Otherwise the two texts must match exactly,
    // letter case included, and an empty digest counts as a mismatch, so the bundle is downloaded
    // again.
    if (mData->md5Str.empty() || (!md5.empty() && md5 == mData->md5Str)) {
        Go2Game(mode);
    } else {
        DownloadBundle(mode);
    }
}

void UIModelBase::DownloadBundle(int32_t mode) {
    if (!mData) return;
    mLoadingDialog = LoadingDialog::Show(nullptr, false);
    // Remembers whether a dialog came up at all. Without this, an empty mLoadingDialog in the
    // callback could mean either that the player closed it or that none was shown, and the second
    // case must still enter the game.
    const bool hadDialog = bool(mLoadingDialog);
    Ref<UIModelBase> self(this);
    BundleUtils::DownloadModelBundle(mData, nullptr, [self, mode, hadDialog](bool ok) {
        if (!self) return;
        // The player closed the loading dialog: the download's result is not wanted.
        if (hadDialog && !self->mLoadingDialog) return;
        if (self->mLoadingDialog) self->mLoadingDialog->Dismiss();
        self->mLoadingDialog.Reset();
        const std::string recordId = self->mRecord ? std::to_string(self->mRecord->Id()) : "";
        AppUtils::Upload101(StatCode::VOXEL_MODEL_DOWNLOAD, "", recordId, ok ? "1" : "0");
        if (ok) {
            self->Go2Game(mode);
            return;
        }
        // The mode travels with the retry, so a download begun for a replay still ends in one.
        NetworkErrorDialog::Show(
            [self, mode] {
                if (self) self->DownloadBundle(mode);
            },
            nullptr);
    });
}

// The last step of each way into the game. It checks neither the lock nor the bundle, so callers
// must have settled both before.
void UIModelBase::Go2Game(int32_t mode) {
    if (!mData) return;
    AdManager::OnEnterVoxelGame();
    AdManager::ShowFullScreenAd(AdManager::AD_CHANGE_LAYER_FULL_SCREEN, FULLSCREEN_ENTRANCE::CHANGE_LAYER_START_COLOR);
    AppUtils::Upload101(StatCode::VOXEL_GAME_OPEN, "", mStatEntrance, int64_t(ResItem::NumericId(mData->id)));
    Message msg;
    msg.what = MsgCode::GAME_MODEL_ID;
    msg.extra = mData->id;
    msg.arg1 = mData->mSourceType;
    msg.arg2 = mode;
    LayerManager* manager = LayerManager::sInstance;
    if (!manager) {
        Log::Warning("UIModelBase", "no layer manager to open " + mData->id);
        return;
    }
    manager->TryPushLayer("VoxelGame", true, &msg);
}

void UIModelBase::OnClickCollect(Node*) {
    // A shipped model's entry has no mapid, so its tap ends here. The flag holds off further taps
    // on this tile until the running request is answered.
    if (mIsRequestingCollect || !mData || mData->mapid.empty()) return;
    const bool wasFavourite = mData->collectState == 1;
    mIsRequestingCollect = true;
    ResCenter* center = ResCenter::Instance();
    if (!center) {
        mIsRequestingCollect = false;
        return;
    }
    Ref<UIModelBase> self(this);
    std::shared_ptr<ResItem> item = mData;
    // The callback holds the item itself, because the tile may show another one, or be gone, when
    // the answer comes. Count and state move only on success: a favourite with count 5 goes to 4
    // and state 0, while a failure leaves both.
    center->CollectResItem(item, !wasFavourite, [self, item, wasFavourite](bool ok) {
        if (ok) {
            if (wasFavourite) {
                item->collectCount -= 1;
                item->collectState = 0;
            } else {
                item->collectCount += 1;
                item->collectState = 1;
                AppUtils::Upload101(StatCode::VOXEL_FAVORITE, "", "", int64_t(ResItem::NumericId(item->id)));
            }
            DataController::Instance().UpdateModelState(item->id);
        }
        if (self) self->mIsRequestingCollect = false;
    });
}

// [SECTION] Creation

template <class Tile>
Tile* UIModelBase::Wire(Node* node, std::shared_ptr<ResItem> item, std::string entrance) {
    if (!node) return nullptr;
    SceneUtil::RemovePostfixCloneOfName(node);
    Tile* tile = node->GetComponent<Tile>();
    if (!tile) {
        Log::Warning("UIModelBase", "the tile template has no tile script");
        return nullptr;
    }
    tile->mStatEntrance = std::move(entrance);
    tile->SetData(std::move(item));
    if (tile->m_CollectCount) tile->m_CollectCount->SetActive(false);
    if (tile->m_CollectState)
        SceneUtil::AttachButton(tile->m_CollectState.Get(), [ref = Ref<Tile>(tile)](Node* n) {
            if (ref) ref->OnClickCollect(n);
        });
    SceneUtil::AttachButton(node, [ref = Ref<Tile>(tile)](Node* n) {
        if (ref) ref->OnClickItem(n);
    });
    return tile;
}

UIRecommendModel* UIRecommendModel::Create(Node* parent, std::shared_ptr<ResItem> item) {
    auto tileTemplate = ResourceManager::LoadTemplate(TEMPLATE, true);
    return Create(parent, std::move(item), *tileTemplate);
}

// Lets a caller that builds many tiles load the template once and pass it in.
UIRecommendModel* UIRecommendModel::Create(Node* parent, std::shared_ptr<ResItem> item,
                                           const NodeTemplate& tileTemplate) {
    return Wire<UIRecommendModel>(tileTemplate.Instantiate(parent), std::move(item), StatCode::ENTRANCE_RECOMMEND);
}

UICommonModel* UICommonModel::Create(Node* parent, std::shared_ptr<ResItem> item, std::string entrance) {
    auto tileTemplate = ResourceManager::LoadTemplate(TEMPLATE, true);
    return Create(parent, std::move(item), std::move(entrance), *tileTemplate);
}

UICommonModel* UICommonModel::Create(Node* parent, std::shared_ptr<ResItem> item, std::string entrance,
                                     const NodeTemplate& tileTemplate) {
    return Wire<UICommonModel>(tileTemplate.Instantiate(parent), std::move(item), std::move(entrance));
}

// [SECTION] Previews

void UICommonPreview::Awake() {
    ThumbDisplayer::Awake();
    // No texture has been delivered yet, so this only sets the flag; the picture turns grey when
    // OnTexture brings it.
    UpdateThumbMask(true);
}

UIModelPreviewWithLabel* UIModelPreviewWithLabel::Create(Node* parent, std::shared_ptr<ResItem> item) {
    Node* node = ResourceManager::LoadTemplate(TEMPLATE, true)->Instantiate(parent);
    auto* preview = node ? node->GetComponent<UIModelPreviewWithLabel>() : nullptr;
    if (preview) preview->SetData(std::move(item));
    return preview;
}

void UIModelPreviewWithLabel::SetData(std::shared_ptr<ResItem> item) {
    mData = std::move(item);
    ThumbDisplayer::SetData(mData);
    SetShown(m_LabelAnim, mData && mData->hasAnim);
    // The lock is not looked at here, so unlike on the tiles a new model keeps its label even when
    // unlocked.
    SetShown(m_LabelNew, mData && mData->isNew);
}

// [SECTION] Registration

namespace {
// Both tile types take these fields from UIModelBase, so one list serves them and a field added
// here reaches both.
template <class Tile>
void DescribeTileFields(ComponentType<Tile>& type) {
    type.Field("m_Preview", &UIModelBase::m_Preview)
        .Field("m_CoinsObj", &UIModelBase::m_CoinsObj)
        .Field("m_VideoObj", &UIModelBase::m_VideoObj)
        .Field("m_LabelAnim", &UIModelBase::m_LabelAnim)
        .Field("m_LabelNew", &UIModelBase::m_LabelNew)
        .Field("m_PriceText", &UIModelBase::m_PriceText)
        .Field("m_CollectCount", &UIModelBase::m_CollectCount)
        .Field("m_CollectState", &UIModelBase::m_CollectState)
        .Field("m_Progress", &UIModelBase::m_Progress);
}
}  // namespace

void UIRecommendModel::Describe(ComponentType<UIRecommendModel>& type) { DescribeTileFields(type); }
void UICommonModel::Describe(ComponentType<UICommonModel>& type) { DescribeTileFields(type); }

void UICommonPreview::Describe(ComponentType<UICommonPreview>& type) {
    type.Field("m_Preview", &ThumbDisplayer::m_Preview);
}

void UIModelPreviewWithLabel::Describe(ComponentType<UIModelPreviewWithLabel>& type) {
    type.Field("m_Preview", &ThumbDisplayer::m_Preview)
        .Field("m_LabelAnim", &UIModelPreviewWithLabel::m_LabelAnim)
        .Field("m_LabelNew", &UIModelPreviewWithLabel::m_LabelNew);
}

void RegisterModelTiles() {
    ComponentRegistry::Register<UIRecommendModel>("UIRecommendModel");
    ComponentRegistry::Register<UICommonModel>("UICommonModel");
    ComponentRegistry::Register<UICommonPreview>("UICommonPreview");
    ComponentRegistry::Register<UIModelPreviewWithLabel>("UIModelPreviewWithLabel");
}

}  // namespace kubrin
