/*
 * Turns the panel's button clicks into shared pictures and recorded videos, with mIsCapturing as
 * the lock both paths take. FirstActivation finds the camera and sets the file paths once the
 * scene is known. A picture goes from StartScreenshot through the watermark's callback into
 * SaveRoutine, which reads the pixels, writes them and calls the host, while the end of the flash
 * frees the lock. A video goes from OnSaveVideo through StartRecordingVideo to StopRecordingVideo,
 * which puts the clock back. Deferred callbacks hold a Ref to the panel and check it, since the
 * panel may be gone by then.
 */
#include "game/share/ShareSubLayer.h"

#include <algorithm>

#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "game/share/AsyncFileSaver.h"
#include "game/share/RecorderHelper.h"
#include "game/share/ScreenshotSwitch.h"
#include "game/share/Watermark.h"
#include "net/AppUtils.h"
#include "net/AsyncTaskScheduler.h"
#include "net/StatCode.h"
#include "ui/LinkImageText.h"
#include "ui/SceneUtil.h"
#include "ui/shell/Localization.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "Share";

// Null when no engine is current; the callers then leave the game's pace alone.
Clock* EngineClock() {
    Engine* engine = Engine::Current();
    return engine ? &engine->GetClock() : nullptr;
}
}  // namespace

std::string ShareSubLayer::DownloadLink = "https://kubrin.app/download";

void ShareSubLayer::Describe(ComponentType<ShareSubLayer>& type) {
    type.Field("m_WatermarkFrame", &ShareSubLayer::m_WatermarkFrame)
        .Field("m_WatermarkImage", &ShareSubLayer::m_WatermarkImage)
        .Field("m_TagTip", &ShareSubLayer::m_TagTip);
}

ShareSubLayer::ShareSubLayer() = default;

// Example: 1125 x 2436 is portrait, so the width becomes 720 and the height 2436 * 720 / 1125 =
// 1559, and clearing the lowest bit makes it 1558. A screen whose short side is already 720 or
// less comes back unchanged.
Vector2Int ShareSubLayer::VideoSize(int width, int height) {
    if (width < height) {
        if (width > VIDEO_SIZE) {
            height = (height * VIDEO_SIZE / width) & ~1;
            width = VIDEO_SIZE;
        }
    } else if (height > VIDEO_SIZE) {
        width = (width * VIDEO_SIZE / height) & ~1;
        height = VIDEO_SIZE;
    }
    return Vector2Int(width, height);
}

std::string ShareSubLayer::HashtagText() {
    const std::string slogan = Localization::Instance().GetText(ShareTipsKey, ShareTips);
    return std::string(HashTag) + " " + slogan + " " + DownloadLink + " ";
}

void ShareSubLayer::SetGameScreen(Node* voxelGameScene, bool hasVoxelAnimation, int32_t id, Camera* drawing) {
    mVoxelGameScene = voxelGameScene;
    mDrawingCamera = drawing;
    mHasVoxelAnimation = hasVoxelAnimation;
    mId = id;
    // If the panel was enabled before it had a scene, OnEnable's attempt gave up, so the
    // activation is made up for here.
    if (!mActivated && IsActiveAndEnabled()) FirstActivation();
}

void ShareSubLayer::AttachButtons() {
    SceneUtil::AttachButtonsInViewTree(&GetNode(), [self = Ref<ShareSubLayer>(this)](Node* button) {
        if (ShareSubLayer* share = self.Get()) share->OnClick(button);
    });
}

void ShareSubLayer::OnEnable() {
    if (!mActivated) FirstActivation();
    if (LinkImageText* tip = m_TagTip.Get()) {
        // The link's markup lives in the sheets with the text around it.
        tip->SetLinkText(Localization::Instance().GetText(TagTipKey, TagTip));
        mHrefListener = tip->onHrefClick.Add([self = Ref<ShareSubLayer>(this)](const std::string& name) {
            if (ShareSubLayer* share = self.Get()) share->OnHrefClick(name);
        });
    }
}

void ShareSubLayer::OnDisable() {
    // Pairs with the Add in OnEnable; without it each hide and show would add another listener and
    // one tap would copy the text several times.
    if (LinkImageText* tip = m_TagTip.Get()) tip->onHrefClick.Remove(mHrefListener);
    mHrefListener = {};
}

// A panel taken away mid-recording must not leave the game at a quarter of its speed.
void ShareSubLayer::OnDestroy() {
    // mIsCapturing is also set while a picture is taken, which never touched the clock, so the
    // recorder is asked as well.
    if (mIsCapturing && RecorderHelper::IsRecording()) StopRecordingVideo();
}

void ShareSubLayer::FirstActivation() {
    Node* scene = mVoxelGameScene.Get();
    if (scene == nullptr) return;
    // Set only once a scene is there, so an attempt without one can be repeated later.
    mActivated = true;
    mIsCapturing = true;
    AsyncTaskScheduler::PostDelayed([self = Ref<ShareSubLayer>(this)] {
        if (ShareSubLayer* share = self.Get()) share->mIsCapturing = false;
    }, 0.5f);
    mFlashEffect = SceneUtil::FindChild(&GetNode(), "flash_effect");
    if (Node* flash = mFlashEffect.Get()) {
        // The flash's own fade ends the share's wait.
        ScreenshotSwitch* fade = flash->GetComponent<ScreenshotSwitch>();
        if (fade == nullptr) fade = flash->AddComponent<ScreenshotSwitch>();
        fade->m_DestroyAtEnd = false;
        // This is what frees the lock after a picture: the flash hides its node, then
        // OnFlashEffectEnd clears mIsCapturing.
        fade->onAnimationEnd = [self = Ref<ShareSubLayer>(this), flashRef = Ref<Node>(flash)] {
            if (ShareSubLayer* share = self.Get()) share->OnFlashEffectEnd(flashRef.Get());
        };
    }
    const std::string pdd = Paths::PersistentDataPath().string();
    mScreenshotPath = pdd + "/share.jpg";
    mRawScreenshotPath = pdd + "/share[raw].jpg";
    Camera* camera = nullptr;
    if (mHasVoxelAnimation) {
        if (Node* animation = SceneUtil::FindChild(scene, "VoxelAnimation"))
            camera = SceneUtil::GetComponentInViewTree<Camera>(animation);
    } else if (Node* playback = SceneUtil::FindChild(scene, "PlaybackCamera")) {
        camera = playback->GetComponent<Camera>();
    }
    // Also reached when the expected child exists but carries no camera.
    if (camera == nullptr) camera = mDrawingCamera.Get();
    mCamera = camera;
    // No camera effect here blurs motion; the flag stays for a scene that adds one.
    mIsMotionBlurEnabled = false;
    if (camera == nullptr) Log::Warning(kLabel, "no camera to capture in " + scene->Name());
}

void ShareSubLayer::OnClick(Node* button) {
    if (button == nullptr) return;
    // Buttons are told apart by node name, so renaming one in the template disconnects it; an
    // unknown name does nothing.
    const std::string& name = button->Name();
    if (name == "home") {
        if (onHome) onHome();
        return;
    }
    if (name == "save_video") {
        OnSaveVideo();
        return;
    }
    struct Target {
        const char* button;
        const char* target;
        const char* operation;
    };
    // An empty target means the gallery. The later test against ShareMoreTitle compares pointers,
    // not text, and works because the last row stores that very constant.
    static const Target targets[] = {
        {"share_download", "", StatCode::VOXEL_SAVE},
        {"share_instagram", PackageInstagram, StatCode::VOXEL_SAVE_INS},
        {"share_facebook", PackageFacebook, StatCode::VOXEL_SAVE_FB},
        {"share_other", ShareMoreTitle, StatCode::VOXEL_SAVE_OTHER},
    };
    for (const Target& t : targets) {
        if (name != t.button) continue;
        // The chooser's title is shown to the player: in their language.
        const std::string target = t.target == ShareMoreTitle
                                       ? Localization::Instance().GetText(ShareMoreTitleKey, ShareMoreTitle)
                                       : std::string(t.target);
        StartScreenshot(target, true);
        AppUtils::Upload101(t.operation, "", "2", int64_t(mId), true);
        return;
    }
}

Watermark* ShareSubLayer::SetWatermarkEnabled(Camera* camera, bool enabled) {
    if (camera == nullptr) return nullptr;
    Watermark* watermark = camera->GetNode().GetComponent<Watermark>();
    // Added on first use and found again afterwards, so repeated captures share one watermark per
    // camera.
    if (watermark == nullptr) watermark = camera->GetNode().AddComponent<Watermark>();
    watermark->SetEnabled(enabled);
    return watermark;
}

void ShareSubLayer::StartScreenshot(const std::string& target, bool square) {
    Camera* camera = mCamera.Get();
    if (camera == nullptr || mIsCapturing) return;
    mIsCapturing = true;
    Watermark* watermark = SetWatermarkEnabled(camera, true);
    watermark->CreateMaterial(RectTransform::Of(m_WatermarkFrame.Get()), m_WatermarkImage.Get(), false);
    watermark->Screenshot(Screen::Width(), Screen::Height(), square, 1,
                          [self = Ref<ShareSubLayer>(this), target](std::shared_ptr<RenderTexture> captured) {
                              ShareSubLayer* share = self.Get();
                              if (share == nullptr) {
                                  // With the panel gone no SaveRoutine will run, so the temporary
                                  // texture has to be given back here.
                                  RenderTexture::ReleaseTemporary(captured);
                                  return;
                              }
                              share->StartRoutine(share->SaveRoutine(std::move(captured), target));
                          });
}

Routine ShareSubLayer::SaveRoutine(std::shared_ptr<RenderTexture> captured, std::string target) {
    // Nothing was captured, so no flash will play to free the lock; it is freed here.
    if (!captured) {
        mIsCapturing = false;
        co_return;
    }
    co_await WaitForEndOfFrame();
    const int width = captured->Width(), height = captured->Height();
    auto picture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24, false);
    // The previous target is put back before the captured texture is released, so the active
    // target is not left pointing at a returned one.
    const std::shared_ptr<RenderTexture> previous = RenderTexture::Active();
    RenderTexture::SetActive(captured);
    const bool read = picture->ReadPixels(Rect(0, 0, float(width), float(height)), 0, 0);
    picture->Apply();
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(captured);
    // The camera may have gone during the wait; SetWatermarkEnabled accepts null.
    SetWatermarkEnabled(mCamera.Get(), false);
    // Activating the node restarts ScreenshotSwitch through its OnEnable, and the end of that fade
    // frees the lock.
    if (Node* flash = mFlashEffect.Get()) flash->SetActive(true);
    else mIsCapturing = false;   // no flash to wait for
    co_await WaitForNextFrame();

    // Checked only now, so a failed read has still released the texture and switched the watermark
    // off.
    if (!read) {
        Log::Warning(kLabel, "could not read the captured picture back");
        mIsCapturing = false;
        co_return;
    }
    // The file gets the texture's raw data, so the host calls below pass the width and height
    // along with the path. The saver holds its own bytes, which lets the picture be freed before
    // the wait.
    AsyncFileSaver saver(mRawScreenshotPath, picture->GetRawTextureData());
    picture.reset();
    co_await saver;
    // A picture that did not reach the disk is not handed on: the host would
    // share the previous capture's file, or report a missing one as saved.
    if (!saver.saved()) {
        Log::Warning(kLabel, "cannot write " + mRawScreenshotPath + ": " + saver.Error());
        mIsCapturing = false;
        co_return;
    }
    // Saving to the gallery does not wait for the flash; the lock is still freed when the fade
    // ends.
    if (target.empty()) {
        AppUtils::SaveImageToGallery(mRawScreenshotPath, width, height, false, "Save Screenshot", "", "");
        co_return;
    }
    // Sharing to another app is held back until the lock is free, normally when the flash has
    // faded.
    co_await WaitWhile([this] { return mIsCapturing; });
    AppUtils::ShareImage(mRawScreenshotPath, width, height, false, target);
}

void ShareSubLayer::OnFlashEffectEnd(Node* node) {
    if (node != nullptr) node->SetActive(false);
    mIsCapturing = false;
}

void ShareSubLayer::OnHrefClick(const std::string& linkName) {
    if (linkName != HashTagLink) return;
    AppUtils::CopyToClipboard(HashtagText(), Localization::Instance().GetText(HashtagToastKey, HashtagToast));
}

void ShareSubLayer::StartRecordingVideo() {
    Camera* camera = mCamera.Get();
    if (camera == nullptr || mIsCapturing) return;
    mIsCapturing = true;
    const Vector2Int size = VideoSize(Screen::Width(), Screen::Height());
    // The watermark is switched off for video, though its material is still prepared. The pointer
    // cannot be null here, as the camera was checked above.
    Watermark* watermark = SetWatermarkEnabled(camera, false);
    watermark->CreateMaterial(RectTransform::Of(m_WatermarkFrame.Get()), m_WatermarkImage.Get(), false);
    RecorderConfiguration config;
    config.width = size.x;
    config.height = size.y;
    config.frameRate = 30;
    config.frameTimeScale = 0.25f;
    Clock* clock = EngineClock();
    if (clock != nullptr) {
        // Saved before it is overwritten, because StopRecordingVideo restores this value. At a
        // quarter of the speed one game second lasts four real ones, so 15 frames a second give up
        // to 60 frames per game second.
        mTargetFrameRate = clock->TargetFrameRate();
        clock->SetTargetFrameRate(15);
        clock->SetTimeScale(0.25f);
    }
    if (!RecorderHelper::StartRecording(*camera, config, [](const std::string&) {})) {
        // Nothing records: the game goes back to its pace at once.
        StopRecordingVideo();
    }
}

void ShareSubLayer::StopRecordingVideo() {
    // Makes a repeated stop harmless, such as the delayed one arriving after the recording has
    // already ended. It also serves a failed start, where the recorder is idle but the clock was
    // already slowed.
    if (!mIsCapturing) return;
    RecorderHelper::StopRecording();
    mIsCapturing = false;
    if (Clock* clock = EngineClock()) {
        clock->SetTimeScale(1.0f);
        clock->SetTargetFrameRate(mTargetFrameRate);
    }
}

void ShareSubLayer::OnSaveVideo() {
    if (mCamera.Get() == nullptr || mIsCapturing) return;
    if (mHasVoxelAnimation) {
        // The turning animation has no end of its own: record one replay's length of it.
        StartRecordingVideo();
        // StartRecordingVideo returns nothing; a failed start shows only as the lock being free
        // again, and then no stop is scheduled.
        if (!mIsCapturing) return;
        AsyncTaskScheduler::PostDelayed([self = Ref<ShareSubLayer>(this)] {
            if (ShareSubLayer* share = self.Get()) share->StopRecordingVideo();
        }, std::max(mAnimationSeconds, 1.0f));
        return;
    }
    // The replay first, then the recorder: the replay refuses to start while a recording runs.
    if (!startReplayForVideo || !startReplayForVideo([self = Ref<ShareSubLayer>(this)] {
            if (ShareSubLayer* share = self.Get()) share->StopRecordingVideo();
        }))
        return;
    // No timer is set on this path: the replay's done callback stops the recording, so its length
    // follows the replay.
    StartRecordingVideo();
}

}  // namespace kubrin
