// Node templates: instantiation builds nodes and components, binds node,
// component and resource references, names the instance "(Clone)"; scenes
// load the same way; problems are reported with the template's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/io/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"

namespace kubrin {
namespace {

// A game-side script with the kinds of fields templates bind.
class Wiring : public Script {
public:
    // References to nodes are written in a template as paths, such as "Body/Title", and resolved
    // separately for each instance.
    Ref<Node> m_Target;
    // Also written as a node path; binding then picks the Image on that node.
    Ref<Image> m_Icon;
    std::vector<Ref<Node>> m_Items;
    std::shared_ptr<Sprite> m_Sprite;
    // Named by resource path without an extension, like the argument of NodeTemplate::Load.
    std::shared_ptr<const NodeTemplate> m_ItemTemplate;
    // The initial value is what remains when a template's value cannot be bound, as the test with
    // the broken template checks.
    int m_Count = 0;
    float m_Speed = 0;
    std::string m_Label;
    Color m_Tint;
    bool sawFieldsInAwake = false;

    // Ties the keys of a template's JSON to members. A key that is not listed here is reported as
    // "no such field", so a new bindable member needs an entry. sawFieldsInAwake is left out
    // because Awake writes it.
    static void Describe(ComponentType<Wiring>& type) {
        type.Field("m_Target", &Wiring::m_Target)
            .Field("m_Icon", &Wiring::m_Icon)
            .Field("m_Items", &Wiring::m_Items)
            .Field("m_Sprite", &Wiring::m_Sprite)
            .Field("m_ItemTemplate", &Wiring::m_ItemTemplate)
            .Field("m_Count", &Wiring::m_Count)
            .Field("m_Speed", &Wiring::m_Speed)
            .Field("m_Label", &Wiring::m_Label)
            .Field("m_Tint", &Wiring::m_Tint);
    }

protected:
    // True only if binding came before Awake. The 3 has to match m_Count in the Panel template
    // below.
    void Awake() override { sawFieldsInAwake = m_Target && m_Count == 3; }
};

// Gives each test a fresh Engine and its own temporary folder as the resource source, so a test
// can write the templates and pictures it needs and load them by name.
class NodeTemplateTest : public ::testing::Test {
protected:
    // Component types are registered before a template names them; an unregistered name is
    // reported as an unknown component type.
    void SetUp() override {
        RegisterUiComponents();
        ComponentRegistry::Register<Wiring>("Wiring");
        // The random suffix makes it unlikely that two test runs share a folder.
        mRoot = std::filesystem::temp_directory_path() / ("kubrin-tpl-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(mRoot);
        Resources::SetSource(std::make_shared<FolderResourceSource>(mRoot));
        // The size serves as the picture's mark: tests recognise this icon by its 8 by 4
        // rectangle.
        Texture2D t(8, 4, TextureFormat::RGBA32, false);
        const std::vector<uint8_t> png = t.EncodeToPNG();
        Write("UIRes/Common/icon.png", std::string(png.begin(), png.end()));
        Write("Dev/Item.prefab", R"({"name": "Item", "rect": {"sizeDelta": [10, 20]},
            "components": [{"component": "Image", "color": "#FF000080"}]})");
    }
    // The source is set through a static call and would outlive the test, so it is reset before
    // its folder is deleted.
    void TearDown() override {
        Resources::Reset();
        std::filesystem::remove_all(mRoot);
    }
    // Takes the entry with its extension, creates missing folders and replaces an existing file,
    // which the test that swaps the icon relies on. Binary mode keeps the PNG bytes free of
    // newline translation.
    void Write(const std::string& entry, const std::string& text) {
        std::filesystem::create_directories((mRoot / entry).parent_path());
        std::ofstream(mRoot / entry, std::ios::binary) << text;
    }

    Engine mEngine;
    std::filesystem::path mRoot;
};

// Instances share one decoded picture while any of them shows it; once none
// does it is freed, and the next instance reads the file again.
TEST_F(NodeTemplateTest, InstancesShareTheirPicturesWhileAnyShowsThem) {
    Write("Dev/Badge.prefab", R"({"name": "Badge",
        "components": [{"component": "Image", "sprite": "UIRes/Common/icon"}]})");
    auto tpl = NodeTemplate::Load("Dev/Badge");
    Node* a = tpl->Instantiate(mEngine.GetScene());
    Node* b = tpl->Instantiate(mEngine.GetScene());
    // This shared_ptr outlives both nodes and so keeps the Sprite alive. That is why the third
    // instance must come up with the very same object and not a newly decoded one.
    const std::shared_ptr<Sprite> shown = a->GetComponent<Image>()->GetSprite();
    ASSERT_TRUE(shown);
    EXPECT_EQ(b->GetComponent<Image>()->GetSprite(), shown);

    const std::weak_ptr<Sprite> old = shown;
    DestroyImmediate(a);
    DestroyImmediate(b);
    EXPECT_FALSE(old.expired()) << "still held here";
    EXPECT_EQ(tpl->Instantiate(mEngine.GetScene())->GetComponent<Image>()->GetSprite(), shown);
}

TEST_F(NodeTemplateTest, APictureNoInstanceShowsIsReadAfresh) {
    Write("Dev/Badge.prefab", R"({"name": "Badge",
        "components": [{"component": "Image", "sprite": "UIRes/Common/icon"}]})");
    auto tpl = NodeTemplate::Load("Dev/Badge");
    Node* a = tpl->Instantiate(mEngine.GetScene());
    // Held weakly so that the test itself does not keep the picture alive; the temporary
    // shared_ptr from GetSprite() is gone at the end of the statement.
    std::weak_ptr<Sprite> old = a->GetComponent<Image>()->GetSprite();
    DestroyImmediate(a);
    // An assertion, because the rest means nothing if the old Sprite still exists.
    ASSERT_TRUE(old.expired());
    // Same resource name, different width: a result of 16 by 4 proves that the file was read
    // again, while a retained picture would still measure 8 by 4.
    Texture2D bigger(16, 4, TextureFormat::RGBA32, false);
    const std::vector<uint8_t> png = bigger.EncodeToPNG();
    Write("UIRes/Common/icon.png", std::string(png.begin(), png.end()));
    Node* c = tpl->Instantiate(mEngine.GetScene());
    EXPECT_EQ(c->GetComponent<Image>()->GetSprite()->GetRect().Size(), Vector2(16, 4));
}

// One template covers each kind of field in Wiring. Body is inactive on purpose: references into
// it must bind all the same, and Find must reach its children.
TEST_F(NodeTemplateTest, InstantiationBindsNodeComponentAndResourceReferences) {
    Write("Dev/Panel.prefab", R"({
        "name": "Panel", "tag": "Dialog",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"component": "Wiring",
            "m_Target": "Body/Title", "m_Icon": "Body/Icon", "m_Items": ["Body", "Body/Title", ""],
            "m_Sprite": "UIRes/Common/icon", "m_ItemTemplate": "Dev/Item",
            "m_Count": 3, "m_Speed": 2.5, "m_Label": "hello", "m_Tint": [0, 1, 0, 1]}],
        "children": [{"name": "Body", "active": false, "children": [
            {"name": "Title", "rect": {"anchoredPosition": [5, -6], "sizeDelta": [300, 40]}},
            {"name": "Icon", "components": [{"component": "Image", "sprite": "UIRes/Common/icon", "type": "Sliced"}]}]}]
    })");
    auto tpl = NodeTemplate::Load("Dev/Panel");
    Node* parent = mEngine.GetScene().CreateNode("Canvas");
    Node* panel = tpl->Instantiate(parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel(Clone)");
    EXPECT_EQ(panel->Tag(), "Dialog");
    EXPECT_EQ(panel->Parent(), parent);

    auto* w = panel->GetComponent<Wiring>();
    ASSERT_NE(w, nullptr);
    // No frame has run, so Awake happened inside Instantiate, after the fields were filled in.
    EXPECT_TRUE(w->sawFieldsInAwake);
    EXPECT_EQ(w->m_Target.Get(), panel->Find("Body/Title"));
    ASSERT_TRUE(w->m_Icon);
    EXPECT_EQ(&w->m_Icon->GetNode(), panel->Find("Body/Icon"));
    ASSERT_EQ(w->m_Items.size(), 3u);
    // The empty path in m_Items stands for the node that Wiring sits on, here the root of the
    // instance.
    EXPECT_EQ(w->m_Items[2].Get(), panel);
    ASSERT_TRUE(w->m_Sprite);
    EXPECT_EQ(w->m_Sprite->GetRect().Size(), Vector2(8, 4));
    ASSERT_TRUE(w->m_ItemTemplate);
    EXPECT_EQ(w->m_Count, 3);
    EXPECT_FLOAT_EQ(w->m_Speed, 2.5f);
    EXPECT_EQ(w->m_Label, "hello");
    EXPECT_EQ(w->m_Tint, Color(0, 1, 0, 1));

    EXPECT_FALSE(panel->Find("Body")->ActiveSelf());
    EXPECT_EQ(w->m_Icon->type, ImageType::Sliced);
    EXPECT_EQ(RectTransform::Of(*panel->Find("Body/Title"))->AnchoredPosition(), Vector2(5, -6));

    // Each instance has its own nodes; the template itself is unchanged.
    Node* item = w->m_ItemTemplate->Instantiate(panel);
    EXPECT_EQ(item->Name(), "Item(Clone)");
    // "#FF000080" is red, green, blue, alpha: FF gives 255 / 255 = 1 and 80 is 128, so alpha is
    // 128 / 255, about 0.5.
    EXPECT_EQ(item->GetComponent<Image>()->GetColor(), Color(1, 0, 0, 128 / 255.0f));
    Node* second = tpl->Instantiate(parent);
    // Equal pointers would mean that the path was resolved once and shared, leaving the second
    // panel wired to a node of the first.
    EXPECT_NE(second->GetComponent<Wiring>()->m_Target.Get(), w->m_Target.Get());
}

// An entry with "template" builds that template and then applies its own keys on top. "rect" is
// merged key by key: First takes anchoredPosition from the entry and keeps Item's sizeDelta.
// Nested nodes carry the plain name, without "(Clone)", or these Find paths would fail.
TEST_F(NodeTemplateTest, NestedTemplatesTakeTheOverridesOfTheirEntry) {
    Write("Dev/List.prefab", R"({"name": "List", "rect": {}, "components": [
            {"component": "ScrollRect", "content": "Content", "horizontal": false, "movementType": "Clamped"}],
        "children": [{"name": "Content", "children": [
            {"template": "Dev/Item", "name": "First", "rect": {"anchoredPosition": [0, -50]}},
            {"template": "Dev/Item", "name": "Second", "active": false}]}]})");
    Node* list = NodeTemplate::Load("Dev/List")->Instantiate(mEngine.GetScene().CreateNode("Canvas"));
    auto* scroll = list->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content.Get(), list->Find("Content"));
    EXPECT_FALSE(scroll->horizontal);
    // Enum fields are given by the name of the enumerator.
    EXPECT_EQ(scroll->movementType, ScrollMovement::Clamped);
    Node* first = list->Find("Content/First");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetComponent<Image>(), nullptr);
    EXPECT_EQ(RectTransform::Of(*first)->AnchoredPosition(), Vector2(0, -50));
    EXPECT_EQ(RectTransform::Of(*first)->SizeDelta(), Vector2(10, 20));   // from the inner template
    EXPECT_FALSE(list->Find("Content/Second")->ActiveSelf());
}

// Each problem costs only its own component or field. The unknown component is skipped, m_Count
// keeps its 0 because "three" is not a number, and m_Speed is bound despite its bad neighbours.
TEST_F(NodeTemplateTest, ProblemsAreReportedWithTheTemplateAndFieldAndTheRestStillLoads) {
    Write("Dev/Broken.prefab", R"({"name": "Broken", "components": [
            {"component": "NoSuchThing"},
            {"component": "Wiring", "m_Count": "three", "m_Sprite": "UIRes/Common/missing", "m_Target": "Nope",
             "m_Bogus": 1, "m_Speed": 4}]})");
    // Started before Load, so that messages from loading and from instantiating are both caught.
    Log::Capture capture;
    Node* n = NodeTemplate::Load("Dev/Broken")->Instantiate(mEngine.GetScene().CreateNode("Root"));
    ASSERT_NE(n, nullptr);
    auto* w = n->GetComponent<Wiring>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->m_Speed, 4);   // good fields are still bound
    EXPECT_EQ(w->m_Count, 0);
    for (const char* expected : {"Dev/Broken", "unknown component type \"NoSuchThing\"", "Wiring.m_Count",
                                 "Resource not found: \"UIRes/Common/missing\"", "no node at \"Nope\"",
                                 "m_Bogus: no such field"})
        EXPECT_TRUE(capture.Contains(expected)) << expected;
}

// Three failures surface in three ways: a missing file and malformed JSON throw different
// exceptions from Load, while endless nesting gets through Load and shows only on Instantiate.
TEST_F(NodeTemplateTest, MissingOrMalformedTemplatesFailClearly) {
    try {
        NodeTemplate::Load("Dialogs/Quit/QuitDialog");
        // Reached only if Load returns without throwing.
        FAIL();
    } catch (const ResourceNotFound& e) {
        // The message must hold both the name asked for and the file name with its extension.
        EXPECT_NE(std::string(e.what()).find("Resource not found: \"Dialogs/Quit/QuitDialog\""), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Dialogs/Quit/QuitDialog.prefab"), std::string::npos);
    }
    Write("Dev/Bad.prefab", "{ not json");
    EXPECT_THROW(NodeTemplate::Load("Dev/Bad"), TemplateError);
    // A template that contains itself. Load accepts it; Instantiate follows the nesting until a
    // depth limit stops it, then logs the problem and returns null instead of recursing without
    // end.
    Write("Dev/Loop.prefab", R"({"template": "Dev/Loop"})");
    Log::Capture capture;
    EXPECT_EQ(NodeTemplate::Load("Dev/Loop")->Instantiate(mEngine.GetScene().CreateNode("Root")), nullptr);
    EXPECT_TRUE(capture.Contains("nest too deep"));
}

// No frame is running here, so the new scene is in place as soon as LoadScene returns: Old is
// gone, and Keep stays because it was marked before the load.
TEST_F(NodeTemplateTest, SceneFileReplacesTheSceneAndKeepsSurvivors) {
    Node* keep = mEngine.GetScene().CreateNode("Keep");
    mEngine.GetScene().DontDestroyOnLoad(*keep);
    mEngine.GetScene().CreateNode("Old");
    // The nested entry gives no name of its own, so the node is called Item after its template.
    // Camera's "position" becomes its local position.
    Write("Scenes/Main.scene", R"({"name": "Main", "nodes": [
        {"name": "Canvas", "rect": {}, "children": [{"template": "Dev/Item"}]},
        {"name": "Camera", "position": [0, 1, -10]}]})");
    NodeTemplate::LoadScene(mEngine.GetScene(), "Scenes/Main");
    Scene& s = mEngine.GetScene();
    EXPECT_EQ(s.Name(), "Main");
    EXPECT_EQ(s.Find("Old"), nullptr);
    EXPECT_NE(s.Find("Keep"), nullptr);
    EXPECT_NE(s.Find("/Canvas/Item"), nullptr);   // scene nodes carry no "(Clone)"
    ASSERT_NE(s.Find("Camera"), nullptr);
    EXPECT_EQ(s.Find("Camera")->LocalPosition(), Vector3(0, 1, -10));
}

}  // namespace
}  // namespace kubrin
