#pragma once
// HouseAdScreens: the house ads drawn over the game, each from its template
// under data/Ads/ on a canvas of its own above every layer (below the
// splash): the top banner strip, the full-screen card, and the rewarded
// video with its count-down, showing the app's live picture of the model
// when it gives one (the still picture, coming closer, when not). Their
// close buttons answer the service.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "host/HouseAdService.h"

namespace kubrin {

class Engine;
class Node;
class Texture2D;

class HouseAdScreens final : public HouseAdView {
public:
    static constexpr const char* BANNER_TEMPLATE = "Ads/HouseBanner";
    static constexpr const char* CARD_TEMPLATE = "Ads/HouseCard";
    static constexpr const char* VIDEO_TEMPLATE = "Ads/HouseVideo";

    HouseAdScreens(Engine& engine, HouseAdService& service);
    ~HouseAdScreens() override;

    int32_t ShowBanner(const HouseAdContent& content) override;
    void HideBanner() override;
    void ShowFullScreen(const HouseAdContent& content) override;
    void SetFullScreenCloseShown(bool shown) override;
    void HideFullScreen() override;
    void ShowVideo(const HouseAdContent& content, int32_t entrance) override;
    void SetVideoSecondsLeft(int32_t seconds) override;
    void StepVideo(float done) override;   // the progress bar fills; the live picture plays on
                                           // (a still one comes closer)
    void HideVideo() override;

    Node* Banner() const { return mBanner.Get(); }
    Node* Card() const { return mCard.Get(); }
    Node* Video() const { return mVideo.Get(); }
    HouseAdStage* VideoStage() const { return mStage.get(); }   // null: the still picture

private:
    // The template made into a root that outlives scene loads, its content
    // filled in and its close button wired to `onClose`; null when it cannot be made.
    Node* Make(const char* path, const HouseAdContent& content, void (HouseAdService::*onClose)());

    Engine& mEngine;
    HouseAdService& mService;
    Ref<Node> mBanner, mCard, mVideo;
    std::unique_ptr<HouseAdStage> mStage;   // the shown video's live picture
    std::string mCountdown;   // the shown video's count-down pattern
};

}  // namespace kubrin
