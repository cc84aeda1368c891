#pragma once
// ShareSubLayer: the finished model's share panel on the game screen. It
// takes a square, watermarked picture of the model camera and saves it to the
// gallery or hands it to another app through the host; copies the hashtag
// text; and records the model's replay to a video ("Save video").
//
// The game screen sets mVoxelGameScene, mHasVoxelAnimation, mId (or calls
// SetGameScreen) and the hooks below; every button of the panel goes to
// OnClick (AttachButtons wires them).
//
// One thing at a time (mIsCapturing): a capture, a share until its flash has
// faded, or a recording; nothing starts in the panel's first half second.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/runtime/Multicast.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Camera;
class Image;
class LinkImageText;
class RenderTexture;
class Watermark;
template <class T> class ComponentType;

class ShareSubLayer : public Script {
public:
    static constexpr int VIDEO_SIZE = 720;
    static constexpr const char* PackageInstagram = "com.instagram.android";
    static constexpr const char* PackageFacebook = "com.facebook.katana";
    static constexpr const char* ShareMoreTitle = "Share via";
    static constexpr const char* HashTag = "#Kubrin";
    static constexpr const char* HashTagLink = "hash_tag";
    static constexpr const char* TEMPLATE = "VoxelGame/ShareSubLayer";
    // The slogan comes from the sheets (key "share_tips"); this is its English text.
    static constexpr const char* ShareTipsKey = "share_tips";
    static constexpr const char* ShareTips = "Colour every cube, one number at a time.";
    static constexpr const char* HashtagToastKey = "share_toast_hashtag_copied";
    static constexpr const char* ShareMoreTitleKey = "share_via";
    static constexpr const char* HashtagToast = "Hashtag copied to clipboard.";
    static constexpr const char* TagTipKey = "share_tag_tip";
    static constexpr const char* TagTip = "Tap <a href=hash_tag>#Kubrin</a> to copy the hashtag";
    static std::string DownloadLink;   // the store-page link the hashtag text carries

    // [SECTION] Template fields
    Ref<Node> m_WatermarkFrame;        // the on-screen frame the picture covers (a UI rectangle)
    Ref<Image> m_WatermarkImage;       // the watermark, inside the frame
    Ref<LinkImageText> m_TagTip;       // the hashtag line, its link named "hash_tag"

    // [SECTION] Set by the game screen
    Ref<Node> mVoxelGameScene;
    bool mHasVoxelAnimation = false;
    int32_t mId = 0;
    std::function<void()> onHome;      // the game screen's "home"
    // "Save video": rebuild the game from the record and start the animated
    // replay, calling `done` when it completes; false when there is nothing to replay.
    std::function<bool(std::function<void()> done)> startReplayForVideo;
    float mAnimationSeconds = 0.0f;    // on the animation path, the length to record (game seconds)

    // [SECTION] State
    Ref<Node> mFlashEffect;
    std::string mScreenshotPath;
    std::string mRawScreenshotPath;
    bool mIsCapturing = false;
    Ref<Camera> mCamera;
    bool mIsMotionBlurEnabled = false;
    int32_t mTargetFrameRate = -1;

    static void Describe(ComponentType<ShareSubLayer>& type);
    ShareSubLayer();

    // The game screen's part, in one call: also right after the panel was
    // made and shown (its first activation waits for the scene). `drawing`:
    // the camera the game draws with, captured when the scene has no camera
    // of its own where the panel looks ("PlaybackCamera", or the animation's).
    void SetGameScreen(Node* voxelGameScene, bool hasVoxelAnimation, int32_t id, Camera* drawing = nullptr);
    void AttachButtons();
    void OnClick(Node* button);
    void StartScreenshot(const std::string& shareTargetPackage, bool square);
    void StartRecordingVideo();
    void StopRecordingVideo();
    // The "Save video" control: records the replay (or the turning animation) from start to end.
    void OnSaveVideo();
    void OnFlashEffectEnd(Node* node);
    void OnHrefClick(const std::string& linkName);
    Watermark* SetWatermarkEnabled(Camera* camera, bool enabled);

    // The recording size for a screen: the short side at most VIDEO_SIZE, the other scaled and even.
    static Vector2Int VideoSize(int screenWidth, int screenHeight);
    // "#Kubrin <slogan> <link> "
    static std::string HashtagText();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine SaveRoutine(std::shared_ptr<RenderTexture> captured, std::string target);
    void FirstActivation();

    bool mActivated = false;
    Ref<Camera> mDrawingCamera;
    ListenerId mHrefListener;
};

}  // namespace kubrin
