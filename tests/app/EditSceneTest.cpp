/*
 * Plays the developer scene through injected touches, wheel turns and window resizes, then checks
 * the game's state, the replay, the layout and the progress files on disk. Each EditRun opens the
 * scene on a list of model makers and steps frames. Injected input takes effect as frames step, so
 * the helpers pair the two. The fixture gives each test its own data folder and fresh singletons.
 * Runs opened one after another in a test share that folder, which is how quitting and reopening
 * is played. The screen size and the app host are process-wide, so one run must end before the
 * next is built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "app/EditScene.h"
#include "app/EditVoxelGame.h"
#include "core/CoreComponents.h"
#include "core/CubeMesh.h"
#include "core/HintEffect.h"
#include "core/PaletteItem.h"
#include "core/PalettesView.h"
#include "core/TrackballHarness.h"
#include "core/VoxelGame.h"
#include "core/VoxelPlayback.h"
#include "core/VoxelScene.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"

using namespace kubrin;
using test::CubeMesh;
using test::FrameHarness;

namespace {

// One run of the app's developer scene: the real scene file, the UI toolkit
// connected, input injected as the platform reports it.
class EditRun {
public:
    explicit EditRun(const CubeMesh& cubes, int width = 540, int height = 960)
        : EditRun({[&cubes](Node* parent) {
                      // FileItems reads the painted voxels back under this same name, "7", so the
                      // two must stay alike.
                      Node* node = parent->GetScene().CreateNode("7", parent);
                      node->AddComponent<MeshFilter>(test::MakeMesh(cubes));
                      auto material = std::make_shared<Material>();
                      material->SetTexture("_MainTex", test::MakePalette(cubes));
                      node->AddComponent<MeshRenderer>(material);
                      return node;
                  }},
                  "the test model", width, height) {}
    // The order matters. The screen size and the host are in place before the scene opens, the
    // component types are registered before it is loaded, and the UI is connected before the first
    // frame. An empty model list, or makers that fail, still open the scene; the reason then goes
    // to noModel, with `where` as the folder it names.
    EditRun(const std::vector<EditScene::ModelMaker>& models, const std::string& where, int width = 540,
            int height = 960) {
        Screen::Reset();
        Screen::SetSize(width, height);
        AppUtils::SetHost(&host);
        RegisterUiComponents();
        RegisterCoreComponents();
        UiSystem::Instance().Connect(frames.GetEngine());
        std::string error;
        // A fatal ASSERT needs a plain return, which a constructor does not allow, so a failed
        // open is recorded and the constructor goes on.
        if (!EditScene::Open(frames.GetEngine(), models, error, &noModel, where)) ADD_FAILURE() << error;
        frames.Step();   // the first frame: the scene starts and shows the model
        game = frames.GetScene().Find("/VoxelGameScene/VoxelGame", true)->GetComponent<EditVoxelGame>();
    }
    // The body runs before the members are destroyed, so the host is detached from AppUtils while
    // it still exists. This also detaches the host of any other run alive at that moment, hence
    // one run at a time.
    ~EditRun() { AppUtils::SetHost(nullptr); }

    // The rect is read at the time of the call, so take the point again after a resize. A rect at
    // x 100 that is 40 wide gives x 120.
    Vector2 CentreOf(const std::string& path) {
        Node* node = frames.GetScene().Find(path, true);
        EXPECT_NE(node, nullptr) << path;
        const Rect r = RectTransform::Of(node)->ScreenRect();
        return Vector2(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Press and release fall in different frames, as they would for a real finger. A tap costs
    // three frames in all, which counts where a test watches something short-lived.
    void Tap(Vector2 p) {
        FrameHarness::Down(1, p);
        frames.Step();
        FrameHarness::Up(1, p);
        frames.Steps(2);   // the tap, then the touch end
    }
    // The wheel, as a mouse user zooms: a pinch around the cursor.
    void Zoom(float notches) {
        // The cursor is the middle of the default 540 x 960 window and does not move with other
        // sizes. The 40 frames after it give the pinch time to play out.
        Input::InjectWheel(notches, Vector2(270, 480));
        frames.Steps(40);
    }
    // Goes from the voxel's own space to world to screen, aiming at the middle of one face: half a
    // unit from the origin along normal 5. The result holds for the current zoom, turn and window
    // only, and nothing here keeps it inside the window.
    Vector2 ScreenPointOf(const Voxel& voxel) {
        const Vector3 local = voxel.Origin + Voxel::Normals[5] * 0.5f;
        const Vector3 world = game->mVoxelObject->LocalToWorldMatrix().MultiplyPoint(local);
        const Vector3 screen = game->m_Camera->WorldToScreenPoint(world);
        return Vector2(screen.x, screen.y);
    }
    // The palette must be the current one, since a tap on a voxel of another colour paints
    // nothing. Each point is worked out just before its tap, so a view that moves between taps
    // does no harm.
    void PaintPalette(int32_t palette) {
        // Copies: painting reorders the palette's list.
        const std::vector<int32_t> voxels = game->mPaletteVoxels[static_cast<size_t>(palette)];
        for (int32_t v : voxels) Tap(ScreenPointOf(game->mVoxels[static_cast<size_t>(v)]));
    }
    // The second argument lets Find return inactive nodes; tests ask for the replay while it is
    // hidden too.
    VoxelPlayback* Playback() {
        return frames.GetScene().Find("/VoxelGameScene/VoxelPlayback", true)->GetComponent<VoxelPlayback>();
    }

    // Members are built in this order and destroyed in reverse. The log is therefore captured
    // while the host and the frames come and go, and the host outlives the scene that runs in
    // frames.
    Log::Capture quiet;
    RecordingHost host;
    FrameHarness frames;
    // Borrowed from the scene inside frames, and set once the first frame has run.
    EditVoxelGame* game = nullptr;
    std::string noModel;   // why no model could be opened, if none could
};

class EditSceneTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX inside pattern itself, so afterwards the string holds the real
    // folder name. The singletons are reset first so that nothing from an earlier test is carried
    // into the new folder.
    void SetUp() override {
        Singletons::ResetAll();
        std::string pattern = (std::filesystem::temp_directory_path() / "kubrin-edit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        Paths::Set(mDir, mDir / "cache");   // shipped resources: the source data/ folder
    }
    void TearDown() override {
        Singletons::ResetAll();
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    // Uses a recorder of its own on the folder, so it sees what has reached the disk, not what the
    // game holds in memory. The tests expect one entry per painted voxel: 10 after one palette of
    // the small model, 20 when it is finished.
    std::vector<int32_t> FileItems() {
        IntegerFileRecorder reader(mDir / "FilledVoxels", 2);
        reader.SetFileName("7");
        return reader.Read();
    }

    std::filesystem::path mDir;
};

// A wall of 10 x 2 voxels facing the camera, palettes by column: 1, 2, 1, 2, ...
CubeMesh SmallModel() { return test::Wall(10, 2, 2); }

// Three runs on one data folder, each in its own scope so that the previous one is destroyed
// first. The small model has 20 voxels, 10 for each of its two palettes: the first run paints
// palette 1, the second palette 2, and the third finds the model finished.
TEST_F(EditSceneTest, PlayedWithTheMouseFromZoomToReplayAndBack) {
    {
        EditRun run(SmallModel());
        EditVoxelGame& game = *run.game;
        ASSERT_EQ(game.mVoxels.size(), 20u);
        ASSERT_EQ(game.mCurPalette, 1);
        ASSERT_TRUE(game.Record) << "the developer scene keeps its progress under record 0";
        EXPECT_EQ(game.Record->Id(), 0);

        // The panels slide away, then the wheel zooms past the number threshold.
        run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/info_bg"));
        EXPECT_TRUE(game.mInfoHided);
        run.Zoom(4);
        EXPECT_GT(game.m_Trackball->Scale(), VoxelGameBase::ScaleForDisplayNumber);

        run.PaintPalette(1);
        // The count per palette is indexed by palette number, and the numbers start at 1.
        EXPECT_EQ(game.mPaletteRestCount[1], 0);
        EXPECT_EQ(game.mCurPalette, 2) << "the next palette is selected when one is done";
        PalettesView* view = game.m_PalettesView.Get();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->GetItem(1)->IsDone());
        EXPECT_TRUE(game.m_PaletteSwitcher->ActiveSelf()) << "the banner shows the change";
        EXPECT_EQ(FileItems().size(), 10u);
    }
    {
        // Quit and reopen: palette 1 is still painted and palette 2 is current.
        EditRun run(SmallModel());
        EditVoxelGame& game = *run.game;
        EXPECT_EQ(game.mPaletteRestCount[1], 0);
        // 20 voxels less the 10 painted in the first run. No input has been sent yet, so the
        // number comes from restored progress.
        EXPECT_EQ(game.mTotalRestCount, 10);
        EXPECT_EQ(game.mCurPalette, 2);

        run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/info_bg"));
        run.Zoom(4);
        run.PaintPalette(2);
        EXPECT_FALSE(game.GetNode().ActiveSelf()) << "completion hands the model to the replay";
        VoxelPlayback* playback = run.Playback();
        EXPECT_TRUE(playback->GetNode().ActiveSelf());
        EXPECT_EQ(playback->VoxelCount(), 20);
        bool ended = false;
        playback->SetOnPlaybackCompleted([&] { ended = true; });
        // 660 frames, or eleven seconds at sixty frames a second: a little more than the ten or so
        // the replay takes.
        run.frames.Steps(11 * 60);
        EXPECT_TRUE(ended) << "the replay ends after about ten seconds";
        EXPECT_EQ(playback->CurrentVoxel(), 20);
    }
    {
        // Reopened once more, the finished model is shown at once.
        EditRun run(SmallModel());
        // The constructor's single frame is enough; no tap leads to the replay here.
        EXPECT_TRUE(run.Playback()->GetNode().ActiveSelf());
        // Drops the manager the runs have used, so that the record below comes from a new one and
        // not from an object still in memory.
        ModelRecordManager::Destroy();
        const auto record = ModelRecordManager::GetInstance().GetRecord(0);
        EXPECT_TRUE(record->IsCompleted());
        EXPECT_EQ(record->voxelFilled, 20);
        EXPECT_EQ(FileItems().size(), 20u);
    }
}

// The steps build on each other: the swatch can be tapped because happy hour, which hides the
// strip, has been switched off again, and Clear has something to undo because Fill all came before
// it.
TEST_F(EditSceneTest, ButtonsReachTheGame) {
    EditRun run(SmallModel());
    EditVoxelGame& game = *run.game;
    run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/button_happy_hour"));
    EXPECT_TRUE(game.IsHappyHour());
    EXPECT_FALSE(game.m_PalettesView->GetNode().ActiveSelf());
    run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/button_happy_hour"));
    EXPECT_FALSE(game.IsHappyHour());

    // A tap on a swatch of the strip makes its palette current.
    const Rect swatch = RectTransform::Of(game.m_PalettesView->GetItem(2)->GetNode())->ScreenRect();
    run.Tap(Vector2(swatch.x + swatch.width / 2, swatch.y + swatch.height / 2));
    EXPECT_EQ(game.mCurPalette, 2);

    run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/button_hint"));
    EXPECT_TRUE(game.mHintResult.hintingVoxel);
    EXPECT_TRUE(game.m_HintEffect->IsShown());

    run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/button_fill_all"));
    run.frames.Step();
    EXPECT_TRUE(run.Playback()->GetNode().ActiveSelf()) << "fill all completes the model";

    // The game's node is inactive during the replay, yet the button answers: the canvas is a
    // sibling of that node, not a child.
    run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/button_clear"));
    EXPECT_TRUE(game.GetNode().ActiveSelf());
    EXPECT_FALSE(run.Playback()->GetNode().ActiveSelf());
    // Clear undoes the progress in memory and on disk, and hands the screen back from the replay
    // to the game.
    EXPECT_EQ(game.mTotalRestCount, 20);
    EXPECT_TRUE(FileItems().empty());
}

// The wheel over any control of the scene, or with the cursor on the model
// and one pinch finger landing on a control, zooms the model and changes
// nothing else: no press reaches the buttons or the palette strip.
TEST_F(EditSceneTest, TheWheelOverAnyControlOnlyZooms) {
    {
        EditRun run(SmallModel());   // some progress for Clear and Fill all to change
        run.Zoom(4);
        // A copy, because each painted voxel reorders the palette's list. Three taps leave 20 - 3
        // = 17 voxels.
        const std::vector<int32_t> voxels = run.game->mPaletteVoxels[1];
        for (size_t i = 0; i < 3; ++i) run.Tap(run.ScreenPointOf(run.game->mVoxels[static_cast<size_t>(voxels[i])]));
        ASSERT_EQ(run.game->mTotalRestCount, 17);
    }
    // Taken after the run above has ended, as the state each later run must leave untouched.
    const std::vector<int32_t> items = FileItems();
    // The distance from the cursor at which each finger of the wheel's pinch lands, scaled to the
    // screen's density.
    const float radius = Input::kPinchStartRadius * Screen::Density();
    const std::string buttons = "/VoxelGameScene/VoxelGameCanvas/Buttons/";
    // These 11 controls in 3 places make 33 runs. The two swatch entries are not scene paths and
    // are resolved separately in the loop.
    const std::vector<std::string> controls = {
        buttons + "button_prev",  buttons + "button_next",       buttons + "button_hint",
        buttons + "button_fill_all", buttons + "button_clear",   buttons + "button_happy_hour",
        buttons + "button_center", buttons + "button_replay",    "/VoxelGameScene/VoxelGameCanvas/info_bg",
        "swatch 1",               "swatch 2",
    };
    struct Where {
        const char* name;
        float cursorOffset;   // pixels right of the control's centre
    };
    // The fingers land one radius left and right of the cursor. With a control at x 200 and a
    // radius of 50, a cursor at 250 puts the left finger on 200, and a cursor at 150 puts the
    // right finger there.
    const Where places[] = {{"cursor on it", 0}, {"left finger on it", radius}, {"right finger on it", -radius}};
    for (const std::string& control : controls) {
        for (const Where& where : places) {
            SCOPED_TRACE(control + ", " + where.name);
            // A new scene each time, on the same data folder. A control that did react and changed
            // the progress would therefore also upset the runs after it.
            EditRun run(SmallModel());
            EditVoxelGame& game = *run.game;
            Vector2 centre;
            if (control.starts_with("swatch ")) {
                // The last character is the palette number: "swatch 2" gives '2' - '0' = 2. This
                // works for single digits only.
                const int palette = control.back() - '0';
                const Rect r = RectTransform::Of(game.m_PalettesView->GetItem(palette)->GetNode())->ScreenRect();
                centre = Vector2(r.x + r.width / 2, r.y + r.height / 2);
            } else {
                centre = run.CentreOf(control);
            }
            // The node's address is kept, not its name: a model opened again is a new node with
            // the same name, and would go unnoticed by name.
            const Node* model = game.mVoxelObject.Get();
            const int32_t palette = game.mCurPalette;
            const float scale = game.m_Trackball->Scale();
            Input::InjectWheel(1, centre + Vector2(where.cursorOffset, 0));
            run.frames.Steps(40);
            EXPECT_GT(game.m_Trackball->Scale(), scale) << "the model zoomed";
            // Each check from here on answers for some of the controls: the count and the files
            // for Fill all and Clear, the palette for swatch 2, and the flags for happy hour, the
            // info panel, the hint and the replay.
            EXPECT_EQ(game.mTotalRestCount, 17);
            EXPECT_EQ(FileItems(), items);
            EXPECT_EQ(game.mVoxelObject.Get(), model);
            EXPECT_EQ(game.mCurPalette, palette);
            EXPECT_FALSE(game.IsHappyHour());
            EXPECT_FALSE(game.mInfoHided);
            EXPECT_FALSE(game.m_HintEffect->IsShown());
            EXPECT_TRUE(game.GetNode().ActiveSelf());
            EXPECT_FALSE(run.Playback()->GetNode().ActiveSelf());
        }
    }
}

// Replay on a model still to finish shows what was painted, then (when it
// ends, or on Replay again) the same model opens again to paint on.
TEST_F(EditSceneTest, ReplayOfAnUnfinishedModelReturnsToPaintingIt) {
    struct Case {
        const char* name;
        bool pressAgain;
    };
    for (const Case c : {Case{"the replay ends", false}, Case{"Replay pressed again", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases share the test's folder and singletons. Without this and the Destroy below,
        // the second case would open with the four voxels the first one painted.
        std::filesystem::remove_all(mDir / "FilledVoxels");
        ModelRecordManager::Destroy();
        EditRun run(SmallModel());
        EditVoxelGame& game = *run.game;
        Node* model = game.mVoxelObject.Get();
        run.Zoom(4);
        // A copy again, since the list is reordered while the loop taps its way through it.
        const std::vector<int32_t> palette1 = game.mPaletteVoxels[1];
        for (size_t i = 0; i < 3; ++i) run.Tap(run.ScreenPointOf(game.mVoxels[static_cast<size_t>(palette1[i])]));
        ASSERT_EQ(game.mTotalRestCount, 17);

        const std::string replay = "/VoxelGameScene/VoxelGameCanvas/Buttons/button_replay";
        run.Tap(run.CentreOf(replay));
        EXPECT_FALSE(game.GetNode().ActiveSelf());
        ASSERT_TRUE(run.Playback()->GetNode().ActiveSelf());
        EXPECT_EQ(run.Playback()->VoxelCount(), 3) << "what was painted replays";
        if (c.pressAgain) {
            // 30 frames is far short of the replay's length, so here the return is the button's
            // doing. The other branch waits 660 frames and lets the replay end by itself.
            run.frames.Steps(30);
            run.Tap(run.CentreOf(replay));
        } else {
            run.frames.Steps(11 * 60);
        }
        EXPECT_TRUE(game.GetNode().ActiveSelf()) << "back to painting";
        EXPECT_FALSE(run.Playback()->GetNode().ActiveSelf());
        EXPECT_EQ(game.mVoxelObject.Get(), model) << "the same model";
        EXPECT_TRUE(model->ActiveSelf());
        EXPECT_EQ(game.mTotalRestCount, 17) << "with its progress";
        EXPECT_EQ(game.mCurPalette, 1);

        // Painting goes on, and is kept.
        run.Zoom(4);
        // A reference into the game's voxels, so Filled shows the tap's effect afterwards.
        // Painting has moved entries around in the palette's list; the front one should be still
        // to paint, and the ASSERT makes sure of it before the tap.
        const Voxel& next = game.mVoxels[static_cast<size_t>(game.mPaletteVoxels[1][0])];
        ASSERT_FALSE(next.Filled);
        run.Tap(run.ScreenPointOf(next));
        EXPECT_TRUE(next.Filled);
        EXPECT_EQ(game.mTotalRestCount, 16);
        EXPECT_EQ(FileItems().size(), 4u);
        // Matters most when Replay was pressed again after 30 frames: the replay cut short would
        // have ended within these 660.
        run.frames.Steps(11 * 60);
        EXPECT_TRUE(game.GetNode().ActiveSelf()) << "the old replay's end does not come back";
    }
}

// A tap on a voxel of another colour shakes the current swatch and paints
// nothing; a tap on one of its own colour paints without a shake.
TEST_F(EditSceneTest, AWrongTapShakesTheCurrentSwatch) {
    EditRun run(SmallModel());
    EditVoxelGame& game = *run.game;
    run.Zoom(4);
    PaletteItem* current = game.m_PalettesView->GetItem(1);
    const Voxel& own = game.mVoxels[static_cast<size_t>(game.mPaletteVoxels[1][0])];
    // The right colour goes first, while no shake can be left over from a wrong tap.
    run.Tap(run.ScreenPointOf(own));
    EXPECT_TRUE(own.Filled);
    EXPECT_FALSE(current->IsShaking());

    const Voxel& other = game.mVoxels[static_cast<size_t>(game.mPaletteVoxels[2][0])];
    run.Tap(run.ScreenPointOf(other));
    EXPECT_FALSE(other.Filled);
    // Read straight after the tap's three frames, while the shake is still running. It is the
    // current swatch that shakes, not the one of the voxel that was hit.
    EXPECT_TRUE(current->IsShaking());
    EXPECT_FALSE(game.m_PalettesView->GetItem(2)->IsShaking());
}

// A folder with nothing to play says so on screen and in the log, with the
// reason; the scene's buttons then do nothing harmful.
TEST_F(EditSceneTest, NoPlayableModelSaysWhyOnScreenAndInTheLog) {
    struct Case {
        const char* name;
        std::vector<EditScene::ModelMaker> models;
        std::vector<std::string> says;
    };
    // The three makers fail in three ways: an error that already names its file, one that does
    // not, and no node without an error. Each expected line starts after a line break, so the
    // first must not get its name twice, while "odd.bundle: " has to be added to the second.
    const std::vector<Case> cases = {
        {"no model file", {}, {"DIR holds no playable model: it has no .bundle, .vox or .kvox file"}},
        {"no file opens",
         {{"broken.vox", [](Node*) -> Node* { throw std::runtime_error("DIR/broken.vox: file is truncated"); }},
          {"odd.bundle", [](Node*) -> Node* { throw std::runtime_error("not a readable zip archive"); }},
          {"empty.kvox", [](Node*) -> Node* { return nullptr; }}},
         {"DIR holds no playable model: 3 model files, none of which could be opened", "\nDIR/broken.vox: file is truncated",
          "\nodd.bundle: not a readable zip archive", "\nempty.kvox: it makes no model"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditRun run(c.models, "DIR");
        for (const std::string& text : c.says) EXPECT_NE(run.noModel.find(text), std::string::npos) << run.noModel;
        EXPECT_TRUE(run.quiet.Contains(run.noModel)) << "in the log";
        Node* message = run.frames.GetScene().Find(EditScene::MESSAGE_PATH, true);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->ActiveInHierarchy());
        EXPECT_EQ(message->GetComponentInChildren<Text>(true)->GetText(), run.noModel) << "on screen";
        EXPECT_EQ(run.game->mVoxelObject.Get(), nullptr);

        Node* buttons = run.frames.GetScene().Find("/VoxelGameScene/VoxelGameCanvas/Buttons", true);
        // The buttons are taken from the scene, so one added later is tapped too. With no model
        // open, the test is that these taps run through and leave the message standing.
        for (int i = 0; i < buttons->ChildCount(); ++i) run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/" +
                                                                             buttons->GetChild(i)->Name()));
        run.frames.Steps(60);
        EXPECT_TRUE(message->ActiveInHierarchy());
    }
    {
        // The counterpart: a model that opens leaves the reason empty and the message hidden.
        EditRun run(SmallModel());
        EXPECT_TRUE(run.noModel.empty());
        EXPECT_FALSE(run.frames.GetScene().Find(EditScene::MESSAGE_PATH, true)->ActiveSelf());
    }
}

// The program itself: a counted run of such a folder fails, naming it.
TEST_F(EditSceneTest, ACountedRunOfAFolderWithNoPlayableModelFails) {
    const std::filesystem::path models = mDir / "models";
    std::filesystem::create_directories(models);
    {
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the program starts.
        std::ofstream(models / "broken.vox") << "not a model";
    }
    const kubrin::testing::GameRun run = kubrin::testing::RunGame(
        {KUBRIN_BINARY, "--edit", models.string(), "--headless", "--frames", "3", "--quiet", "--data-dir",
         (mDir / "data").string(), "--cache-dir", (mDir / "cache").string()});
    // Exactly 1 tells the program's own refusal from a start that failed (127) or an end by a
    // signal (-1).
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(models.string() + " holds no playable model: its one model file could not be opened"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("broken.vox"), std::string::npos) << run.output;
}

// [SECTION] Any window size

struct NamedRect {
    std::string name;
    Rect rect;
};

// The scene's controls as the player sees them: the panels, every button,
// the banner (shown here as a palette change shows it), the count and the strip.
std::vector<NamedRect> ControlRects(EditRun& run) {
    Scene& scene = run.frames.GetScene();
    const std::string canvas = "/VoxelGameScene/VoxelGameCanvas/";
    // A hidden banner is switched on and given a frame so that its rect is laid out. It is left
    // off at the end whatever its state was before.
    run.game->m_PaletteSwitcher->SetActive(true);
    run.frames.Step();
    std::vector<NamedRect> rects;
    for (const char* name : {"Infos", "info_bg", "PaletteSwitcher", "RestCount", "PalettesView"})
        rects.push_back({name, RectTransform::Of(scene.Find(canvas + name, true))->ScreenRect()});
    Node* buttons = scene.Find(canvas + "Buttons", true);
    for (int i = 0; i < buttons->ChildCount(); ++i)
        rects.push_back({buttons->GetChild(i)->Name(), RectTransform::Of(buttons->GetChild(i))->ScreenRect()});
    run.game->m_PaletteSwitcher->SetActive(false);
    return rects;
}

// The comparisons are strict, so rects that merely touch do not overlap: 0 to 10 and 10 to 20 fail
// on 10 < 10.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The corners of a unit quad or of the model's bounds, on the screen.
std::vector<Vector3> ScreenCorners(const Camera& camera, const Matrix4x4& toWorld, Vector3 min, Vector3 max) {
    std::vector<Vector3> out;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose max or min for x, y and z: i = 5 gives max x, min y, max z. A
        // flat quad, with z 0 on both sides, yields its four corners twice.
        const Vector3 p(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
        out.push_back(camera.WorldToScreenPoint(toWorld.MultiplyPoint(p)));
    }
    return out;
}

// Every control inside the window and clear of the others; the background
// covers the window; the whole model is in view, clear of the strip and the count.
void ExpectLaidOut(EditRun& run, int width, int height) {
    // Meant for a model at scale 1; one that is zoomed in may well reach past the window. Calling
    // it also steps a frame and hides the banner, through ControlRects.
    const std::vector<NamedRect> rects = ControlRects(run);
    const Rect screen(0, 0, static_cast<float>(width), static_cast<float>(height));
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i].rect;
        // Half a pixel of slack on each side allows for rounding in the layout.
        EXPECT_TRUE(r.width > 0 && r.height > 0 && r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= width + 0.5f &&
                    r.y + r.height <= height + 0.5f)
            << rects[i].name << " leaves the window: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Overlap(r, rects[j].rect)) << rects[i].name << " overlaps " << rects[j].name;
    }
    const Camera& camera = *run.game->m_Camera.Get();
    Node* bg = run.game->GetNode().FindDescendant("bg");
    // Starts from impossible extremes so that the first corner replaces them. The box around the
    // background's corners must then reach past all four window edges.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const Vector3& p : ScreenCorners(camera, bg->LocalToWorldMatrix(), Vector3(-0.5f, -0.5f, 0), Vector3(0.5f, 0.5f, 0))) {
        left = std::min(left, p.x), right = std::max(right, p.x), bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    EXPECT_LE(left, 0.0f);
    EXPECT_GE(right, static_cast<float>(width));
    EXPECT_LE(bottom, 0.0f);
    EXPECT_GE(top, static_cast<float>(height));

    // The model's lowest corner on screen. Screen y grows upwards, so a strip at y 20 that is 100
    // high needs this to be at least 120.
    float low = 1e9f;
    for (const Vector3& p : ScreenCorners(camera, run.game->mVoxelObject->LocalToWorldMatrix(), run.game->mVoxelMin,
                                          run.game->mVoxelMax)) {
        EXPECT_TRUE(p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height) << "model corner at " << p.x << "," << p.y;
        low = std::min(low, p.y);
    }
    for (const NamedRect& r : rects) {
        if (r.name == "RestCount" || r.name == "PalettesView") {
            EXPECT_LE(r.rect.y + r.rect.height, low) << r.name << " covers the model";
        }
    }
}

struct WindowSize {
    int width, height;
};
const WindowSize kWindowSizes[] = {{320, 480}, {480, 320}, {540, 960}, {720, 1280}, {1280, 720}, {1024, 768},
                                   {768, 1024}, {320, 1440}, {2560, 480}, {2560, 1440}, {1440, 2560}, {1920, 1080}};

TEST_F(EditSceneTest, EveryWindowSizeLaysTheSceneOutClearOfItself) {
    for (const WindowSize& size : kWindowSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        EditRun run(test::Wall(12, 16, 9), size.width, size.height);   // nine colours: the strip scrolls on small screens
        ExpectLaidOut(run, size.width, size.height);
    }
}

// A window resized at run time: the layout, the background and the model's
// fit follow at once, and the model keeps its turn and zoom.
TEST_F(EditSceneTest, AResizedWindowRefitsWhereThePlayerLeftIt) {
    const WindowSize sizes[] = {{1280, 720}, {320, 480}, {2560, 1440}};
    std::vector<float> fresh;   // the fit of a run started at each size
    // Each of these runs ends within its own statement. They have to be over before the long-lived
    // run below is built, as ending a run detaches the app host.
    for (const WindowSize& size : sizes) fresh.push_back(EditRun(SmallModel(), size.width, size.height).game->mVoxelBaseScale);

    EditRun run(SmallModel());
    run.Zoom(4);
    // A turn and a zoom the scene did not choose itself, so that a resize which reset them would
    // show.
    run.game->m_Trackball->SetRotation(-20.0f, 30.0f);
    run.frames.Steps(2);
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const WindowSize& size = sizes[i];
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const float before = run.game->m_Trackball->Scale();
        Screen::SetSize(size.width, size.height);
        run.frames.Steps(2);
        // With a scale of 3 and a new limit of 2 the result is 2; with a limit of 4 it stays 3.
        EXPECT_FLOAT_EQ(run.game->m_Trackball->Scale(), std::min(before, run.game->MaxScale()))
            << "the zoom stays, within the smaller screen's limit";
        EXPECT_FLOAT_EQ(run.game->m_Trackball->Pitch(), -20.0f);
        EXPECT_FLOAT_EQ(run.game->m_Trackball->Yaw(), 30.0f);
        EXPECT_FLOAT_EQ(run.game->mVoxelBaseScale, fresh[i]) << "fitted as a run started at this size";
        // Back to scale 1 and a fixed turn for the layout check. The zoom and the player's turn
        // are put back afterwards, so that the next size also starts from a view that was changed.
        run.game->m_Trackball->SetScale(1.0f);
        run.game->m_Trackball->SetRotation(-15.0f, -45.0f);
        run.frames.Steps(2);
        ExpectLaidOut(run, size.width, size.height);
        run.Zoom(4);
        run.game->m_Trackball->SetRotation(-20.0f, 30.0f);
        run.frames.Steps(2);
    }
    Screen::Reset();
}

// The finished model shown by the replay follows a resize too: in view,
// on a background that covers the window.
TEST_F(EditSceneTest, TheReplayFollowsAResize) {
    EditRun run(test::Wall(16, 4, 2));   // wide: in a narrow window its width decides the fit
    run.Tap(run.CentreOf("/VoxelGameScene/VoxelGameCanvas/Buttons/button_fill_all"));
    run.frames.Steps(11 * 60);
    VoxelPlayback* playback = run.Playback();
    ASSERT_TRUE(playback->GetNode().ActiveSelf());
    Node* mesh = run.frames.GetScene().Find("/VoxelGameScene/VoxelPlayback/Target/Mesh", true);
    Node* bg = run.frames.GetScene().Find("/VoxelGameScene/VoxelPlayback/bg", true);
    const Camera& camera = *run.game->m_Camera.Get();
    for (const WindowSize& size : {WindowSize{1280, 720}, WindowSize{320, 1440}, WindowSize{2560, 480},
                                   WindowSize{540, 960}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Screen::SetSize(size.width, size.height);
        run.frames.Steps(2);
        // The replay has its own mesh node, so the model's extent comes from that mesh and not
        // from the game's voxel bounds.
        const Bounds bounds = mesh->GetComponent<MeshFilter>()->SharedMesh()->GetBounds();
        float left = 1e9f, right = -1e9f;
        for (const Vector3& p : ScreenCorners(camera, mesh->LocalToWorldMatrix(), bounds.Min(), bounds.Max())) {
            EXPECT_TRUE(p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height)
                << "model corner at " << p.x << "," << p.y;
            left = std::min(left, p.x), right = std::max(right, p.x);
        }
        // The factor is 1 in a window taller than wide and 0 otherwise. At 320 x 1440 the model
        // must span more than 160 pixels; at 1280 x 720, where height may decide the fit, any
        // positive width will do.
        EXPECT_GT(right - left, 0.5f * size.width * (size.width < size.height ? 1.0f : 0.0f)) << "and not shrunk away";
        float bl = 1e9f, br = -1e9f, bb = 1e9f, bt = -1e9f;
        for (const Vector3& p : ScreenCorners(camera, bg->LocalToWorldMatrix(), Vector3(-0.5f, -0.5f, 0), Vector3(0.5f, 0.5f, 0))) {
            bl = std::min(bl, p.x), br = std::max(br, p.x), bb = std::min(bb, p.y), bt = std::max(bt, p.y);
        }
        EXPECT_TRUE(bl <= 0 && br >= size.width && bb <= 0 && bt >= size.height) << "the replay's background covers it";
    }
    Screen::Reset();
}

TEST_F(EditSceneTest, NodeNamesOfModels) {
    // The part before the dot is kept in the first case and the part after it in the second; a
    // name without a dot is used whole.
    EXPECT_EQ(EditScene::NodeNameOf("1001.cat"), "1001");
    EXPECT_EQ(EditScene::NodeNameOf("1.teapot"), "teapot");
    EXPECT_EQ(EditScene::NodeNameOf("teapot"), "teapot");
}

}  // namespace
