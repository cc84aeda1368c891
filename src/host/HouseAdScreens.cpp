/*
 * Draws what the ad service decides: each show call builds a node tree from a template, keeps a
 * reference to its root and replaces the tree shown before it. Control runs both ways: the service
 * calls the show, step and hide methods, while a close button calls the service, which then calls
 * the matching hide. The object registers itself with the service when built and withdraws when
 * destroyed, so the service has to outlive it. A template, node or component that is missing
 * leaves out that piece of the display, and the service's timing goes on regardless.
 */
#include "host/HouseAdScreens.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasScaling.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "HouseAds";
constexpr float kBannerUnits = 150.0f;   // the strip's height in the templates' canvas units

// A file that cannot be opened yields no bytes, so missing, empty and undecodable files all end in
// the one warning and a null result. An empty path means no picture was wanted and stays silent.
std::shared_ptr<Texture2D> LoadPicture(const std::filesystem::path& path) {
    if (path.empty()) return nullptr;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto texture = std::make_shared<Texture2D>(2, 2);
    std::string error;
    if (bytes.empty() || !texture->LoadImage(bytes, false, &error)) {
        Log::Warning(kLabel, "no picture " + path.string() + (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    return texture;
}

void SetText(Node& root, std::string_view name, const std::string& text) {
    Node* node = root.FindDescendant(name);
    if (Text* label = node ? node->GetComponent<Text>() : nullptr) label->SetText(text);
}

// Clearing the reference makes a second removal harmless, which the show methods count on when
// nothing is up yet.
void Remove(Ref<Node>& node) {
    if (Node* n = node.Get()) Destroy(n);
    node = nullptr;
}
}  // namespace

HouseAdScreens::HouseAdScreens(Engine& engine, HouseAdService& service) : mEngine(engine), mService(service) {
    mService.SetView(this);
}

HouseAdScreens::~HouseAdScreens() {
    // Withdrawn first, so the service holds no pointer to a view that is going away.
    mService.SetView(nullptr);
    mStage.reset();   // while the engine it draws in is still there
}

Node* HouseAdScreens::Make(const char* path, const HouseAdContent& content, void (HouseAdService::*onClose)()) {
    Scene& scene = mEngine.GetScene();
    Node* root = nullptr;
    try {
        // A template that cannot be loaded or instantiated costs only the drawing: the caller
        // stores null, and later calls for that ad find no node and do nothing.
        root = NodeTemplate::Load(path)->Instantiate(scene);
    } catch (const std::exception& e) {
        Log::Warning(kLabel, std::string("cannot show the ad: ") + e.what());
        return nullptr;
    }
    if (root == nullptr) return nullptr;
    scene.DontDestroyOnLoad(*root);
    if (Node* picture = root->FindDescendant("picture")) {
        if (auto* image = picture->GetComponent<RawImage>()) {
            // Without a loadable picture the node is switched off; ShowVideo switches it on again
            // if a live picture takes its place.
            if (auto texture = LoadPicture(content.picture))
                image->SetTexture(std::move(texture));
            else
                picture->SetActive(false);
        }
    }
    if (!content.title.empty()) SetText(*root, "title", content.title);
    if (Node* close = root->FindDescendant("close")) {
        if (auto* button = close->GetComponent<Button>()) {
            // The handler captures the service and not this view. A click that the service accepts
            // comes back as a hide call, which destroys the button's own tree while the handler is
            // still running.
            HouseAdService* service = &mService;
            button->onClick.Add([service, onClose] { (service->*onClose)(); });
        }
    }
    return root;
}

int32_t HouseAdScreens::ShowBanner(const HouseAdContent& content) {
    Remove(mBanner);
    mBanner = Make(BANNER_TEMPLATE, content, &HouseAdService::CloseBanner);
    const Vector2 screen{float(Screen::Width()), float(Screen::Height())};
    const float scale = CanvasScaling::ScaleFactor(screen, CanvasScaling::kReferenceResolution, CanvasScaling::kMatch,
                                                   CanvasScaling::Mode::Expand);
    // The height comes from the constant and not from the built node, so the two must be changed
    // together with the template. At a scale of 2 the strip is reported as 300 pixels.
    return int32_t(std::lround(kBannerUnits * scale));
}

void HouseAdScreens::HideBanner() { Remove(mBanner); }

void HouseAdScreens::ShowFullScreen(const HouseAdContent& content) {
    Remove(mCard);
    mCard = Make(CARD_TEMPLATE, content, &HouseAdService::CloseFullScreen);
}

void HouseAdScreens::SetFullScreenCloseShown(bool shown) {
    Node* card = mCard.Get();
    if (Node* close = card ? card->FindDescendant("close") : nullptr) close->SetActive(shown);
}

void HouseAdScreens::HideFullScreen() { Remove(mCard); }

void HouseAdScreens::ShowVideo(const HouseAdContent& content, int32_t) {
    // Ends a video still up, its stage included, before the new one takes over the same fields.
    HideVideo();
    mVideo = Make(VIDEO_TEMPLATE, content, &HouseAdService::CloseVideo);
    // Kept for the whole video, because the seconds arrive later through SetVideoSecondsLeft.
    mCountdown = content.countdown;
    Node* picture = mVideo ? mVideo->FindDescendant("picture") : nullptr;
    auto* image = picture ? picture->GetComponent<RawImage>() : nullptr;
    // Leaving here, or at any later return without a stage, makes StepVideo fall back to zooming
    // the still picture.
    if (image == nullptr || !content.stage) return;
    // Drawn at the size it is shown at, in screen pixels.
    const Vector2 screen{float(Screen::Width()), float(Screen::Height())};
    const float scale = CanvasScaling::ScaleFactor(screen, CanvasScaling::kReferenceResolution, CanvasScaling::kMatch,
                                                   CanvasScaling::Mode::Expand);
    const RectTransform* rect = RectTransform::Of(picture);
    const Vector2 units = rect ? rect->SizeDelta() : Vector2(820.0f, 820.0f);
    // At a scale of 1.5, 820 units give 1230 pixels; at 3 they would give 2460 and are held to
    // 2048. Each side is limited separately.
    const int width = std::clamp(int(std::lround(units.x * scale)), 16, 2048);
    const int height = std::clamp(int(std::lround(units.y * scale)), 16, 2048);
    mStage = content.stage(width, height);
    if (!mStage) return;
    if (std::shared_ptr<Texture> live = mStage->Picture()) {
        image->SetTexture(std::move(live));
        picture->SetActive(true);
    } else {
        // A stage with no picture is dropped, so a non-null mStage means that a live picture is on
        // screen.
        mStage.reset();
    }
}

void HouseAdScreens::SetVideoSecondsLeft(int32_t seconds) {
    Node* video = mVideo.Get();
    if (video == nullptr) return;
    // Works on a copy, so the placeholder is still there for the next second. With 15 seconds
    // left, "Reward in {0} s" becomes "Reward in 15 s"; a pattern without the placeholder is shown
    // unchanged.
    std::string text = mCountdown;
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(seconds));
    SetText(*video, "countdown", text);
}

void HouseAdScreens::StepVideo(float done) {
    Node* video = mVideo.Get();
    if (video == nullptr) return;
    // The bar grows by moving its right anchor: 6 of 15 seconds give 0.4 of the parent's width.
    if (RectTransform* bar = RectTransform::Of(video->FindDescendant("progress")))
        bar->SetAnchorMax({std::clamp(done, 0.0f, 1.0f), 1.0f});
    if (mStage) {
        mStage->Step(std::clamp(done, 0.0f, 1.0f));
        return;
    }
    // The picture has a ground of its own: it comes closer, still within its frame.
    if (Node* picture = video->FindDescendant("picture")) {
        // Grows from 1.0 to 1.1 over the video, 1.05 at the halfway point.
        const float zoom = 1.0f + 0.1f * std::clamp(done, 0.0f, 1.0f);
        picture->SetLocalScale(Vector3(zoom, zoom, 1.0f));
    }
}

void HouseAdScreens::HideVideo() {
    // The stage goes before the tree that displays its picture.
    mStage.reset();
    Remove(mVideo);
}

}  // namespace kubrin
