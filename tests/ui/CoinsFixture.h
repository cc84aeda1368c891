#pragma once
// The shipped main scene against a recording host, a fresh data folder and a
// wall clock that moves only when told (Central European time, so midnights
// are known). The host's video messages are played by hand: a video is
// ready, starts and then finishes or is closed early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerFixture.h"
#include "core/GameSound.h"
#include "engine/ZoneFixture.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/DateTime.h"
#include "engine/runtime/Singletons.h"
#include "engine/ui/UiSystem.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "player/DataController.h"
#include "ui/Message.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/GameMain.h"
#include "ui/shell/LocalizationUI.h"
#include "support/BrowseStandIns.h"

namespace kubrin::test {

using fixture::CENTRAL_EUROPE;
using fixture::Local;
using fixture::ZoneScope;

// The colouring screen's layer lives in a library above these tests: a plain
// layer stands in for it, so the scene's layer list is whole.
class StandInLayer : public LayerMain {
public:
    static void Describe(ComponentType<StandInLayer>& type) { DescribeLayerFields(type); }
};

class CoinsTest : public SceneTest {
protected:
    void SetUp() override {
        Singletons::ResetAll();
        Paths::Set(dir.Path(), dir.Path() / "cache");
        AppUtils::SetHost(&host);
        DateTime::SetUtcTicksSource([this] { return utcTicks; });
        GameSound::Played() = [this](GameSound::Id id) { sounds.push_back(id); };
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterGameMain();
        RegisterLocalizationScripts();
        ComponentRegistry::Register<StandInLayer>("VoxelGameMain");
        kubrin::test::RegisterBrowseStandIns();
        Screen::SetSize(540, 960);
        UiSystem::Instance().Connect(engine);
        NodeTemplate::LoadScene(scene, "Main");
        main = scene.Find("GameMain")->GetComponent<GameMain>();
        Frame(1.0f / 60.0f);   // the first frame: home opens
        Settle();
        ASSERT_EQ(Front(), "Recommend");
    }
    void TearDown() override {
        GameSound::Played() = nullptr;
        AppUtils::SetHost(nullptr);
        DateTime::SetUtcTicksSource(nullptr);
        Screen::Reset();
    }

    // Frames until no transition runs (at most 2 s).
    void Settle() {
        for (int i = 0; i < 40 && main->mLayerAnimating; ++i) Frame(0.05f);
        Frame(0.05f);
    }
    void Host(int32_t what) {
        ASSERT_NE(AdManager::sInstance, nullptr);
        AdManager::sInstance->HandleMessage(Message{.what = what, .arg1 = 0, .arg2 = 0, .extra = {}}.ToJson());
    }
    // The video asked for plays: to its end, or closed early.
    void PlayVideo(bool toTheEnd) {
        Settle();   // the loading dialog is up, after whatever transition the tap started
        Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY);
        Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED);
        Host(toTheEnd ? MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED
                      : MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_CANCEL);
        Settle();
    }
    // A click on the named node of the front layer, as its button would report it.
    void Click(const std::string& name) {
        LayerMain* front = main->GetCurrentLayer();
        ASSERT_NE(front, nullptr);
        Node* node = front->GetNode().FindDescendant(name);
        ASSERT_NE(node, nullptr) << name << " in " << front->Name();
        front->OnClick(node);
    }
    std::string Front() const {
        LayerMain* front = main->GetCurrentLayer();
        return front ? front->Name() : "";
    }
    void SetLocalNow(const DateTime& local) { utcTicks = local.ToUniversalTime().Ticks(); }
    DataController& Player() { return DataController::Instance(); }

    kubrin::testing::TestDir dir;
    ZoneScope zone{CENTRAL_EUROPE};
    RecordingHost host;
    Log::Capture log;
    int64_t utcTicks = Local(2027, 1, 4, 10, 0).ToUniversalTime().Ticks();
    std::vector<GameSound::Id> sounds;
    GameMain* main = nullptr;
};

}  // namespace kubrin::test
