/*
 * Instantiates node templates written as JSON and checks that the values reach the components'
 * fields. The component types must be registered before a template naming them is instantiated, so
 * each test does that first. One test covers a model's pose, its list of voxels and its defaults;
 * the other covers references between nodes and shows that fields are bound before the components'
 * creation code runs.
 */
#include <gtest/gtest.h>

#include "core/CoreComponents.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"
#include "TrackballHarness.h"

using namespace kubrin;

namespace {

// Gives the registry a game type it can create by name. It adds no fields of its own and passes
// Describe on to the base, so the template can set the base's fields.
class TemplateGame : public VoxelGameBase {
public:
    static void Describe(ComponentType<TemplateGame>& type) { DescribeVoxelGameBase(type); }
};

TEST(CoreComponents, ModelTemplatesCarryTheirPoseAndPreFilledVoxels) {
    RegisterCoreComponents();
    test::FrameHarness frames;
    const auto t = NodeTemplate::Parse("cat", R"({
        "name": "cat",
        "components": [{"component": "ModelInfo", "m_PosX": 0.5, "m_PosY": -1, "m_Pitch": 10, "m_Yaw": 30,
                        "m_MaxPitch": 60, "m_MinPitch": -20, "m_Scale": 2, "m_PreFilledVoxelIndexes": [4, 0, 9]}]
    })");
    Node* node = t->Instantiate(frames.GetScene());
    const ModelInfo* info = node->GetComponent<ModelInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_PosX, 0.5f);
    EXPECT_EQ(info->m_PosY, -1.0f);
    EXPECT_EQ(info->m_Pitch, 10.0f);
    EXPECT_EQ(info->m_Yaw, 30.0f);
    EXPECT_EQ(info->m_MaxPitch, 60.0f);
    EXPECT_EQ(info->m_MinPitch, -20.0f);
    EXPECT_EQ(info->m_Scale, 2.0f);
    // The indexes keep the order of the template, unsorted, with 0 as a valid entry.
    EXPECT_EQ(info->m_PreFilledVoxelIndexes, (std::vector<int32_t>{4, 0, 9}));

    // Unset fields keep the defaults a model without values gets.
    const auto bare = NodeTemplate::Parse("bare", R"({"name": "bare", "components": [{"component": "ModelInfo"}]})");
    const ModelInfo* defaults = bare->Instantiate(frames.GetScene())->GetComponent<ModelInfo>();
    EXPECT_EQ(defaults->m_Pitch, -15.0f);
    EXPECT_EQ(defaults->m_Yaw, -45.0f);
    EXPECT_EQ(defaults->m_Scale, 1.0f);
}

TEST(CoreComponents, GameSceneValuesAreBoundBeforeCreation) {
    RegisterCoreComponents();
    // The name given here is the one the template's "component" entry uses to ask for this type.
    ComponentRegistry::Register<TemplateGame>("TemplateGame");
    Log::Capture log;
    test::FrameHarness frames;
    const auto t = NodeTemplate::Parse("game", R"({
        "name": "VoxelGameScene",
        "children": [
            {"name": "Camera", "components": [{"component": "Camera"}]},
            {"name": "Trackball", "components": [{"component": "Trackball", "m_LongClickSeconds": 0.5}]},
            {"name": "Game", "components": [{"component": "TemplateGame", "m_Camera": "Camera",
                "m_Trackball": "Trackball", "m_NumbersMapRow": 3, "m_NumbersMapCol": 10, "m_TouchSlopDP": 6,
                "m_NumberCellMaxScreenDP": 50}]}
        ]
    })");
    Node* root = t->Instantiate(frames.GetScene());
    auto* game = root->Find("Game")->GetComponent<TemplateGame>();
    auto* trackball = root->Find("Trackball")->GetComponent<Trackball>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(trackball->m_LongClickSeconds, 0.5f);
    // The template holds just the name "Camera"; binding turns it into a pointer to the Camera
    // component on that sibling node. The trackball reference works the same way, which is how the
    // game can make itself its listener.
    EXPECT_EQ(game->m_Camera.Get(), root->Find("Camera")->GetComponent<Camera>());
    EXPECT_EQ(game->m_NumbersMapRow, 3);
    EXPECT_EQ(game->m_NumbersMapCol, 10);
    EXPECT_EQ(game->m_NumberCellMaxScreenDP, 50.0f);
    // creation saw the values: listener and slop (6 dp at the neutral density 1)
    EXPECT_EQ(trackball->Listener(), game);
    EXPECT_EQ(game->TouchSlop(), 6.0f);
    // The game hands its slop on to the trackball, though the template sets it on the game alone.
    EXPECT_EQ(trackball->TouchSlop(), 6.0f);
}

}  // namespace
