/*
 * Drives a LayerManager through its pushes, pops, dialogs, clicks, back key, pauses and banner,
 * and checks the stack, the order of the hooks and which nodes stay active. Pushes and pops are
 * animated unless told otherwise, and while a transition runs the manager queues pushes and
 * refuses pops. Tests therefore call Settle between steps, or pass false to skip the animation.
 * The dialog tests at the end check the geometry of masks and the set-up of a general dialog from
 * its fields.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/LayerMain.h"

namespace kubrin::test {
namespace {

using Names = std::vector<std::string>;

// Gives -1 when the layer has no canvas or the canvas does not override sorting, so that a missing
// override cannot be taken for order 0.
int CanvasOrder(LayerMain* layer) {
    Canvas* canvas = layer->GetNode().GetComponent<Canvas>();
    return canvas && canvas->overrideSorting ? canvas->sortingOrder : -1;
}

TEST_F(LayerTest, PushesAndPopsShowHideAndOrderTheLayers) {
    // The first push finds an empty stack: no enter animation.
    LayerMain* recommend = manager->PushLayer("Recommend");
    ASSERT_EQ(recommend, Layer("Recommend"));
    EXPECT_FALSE(manager->mLayerAnimating);
    // The end-of-enter hook is called even though no animation ran, so a layer can count on it
    // after each show.
    EXPECT_EQ(TakeLayerEvents(), (Names{"Recommend:OnShow", "Recommend:OnEnterAnimationEnd"}));
    EXPECT_EQ(CanvasOrder(recommend), 0);

    // An opaque layer draws 100 above while it enters, then hides the one below and returns to 0.
    LayerMain* discover = manager->PushLayer("Discover");
    EXPECT_TRUE(manager->mLayerAnimating);
    EXPECT_EQ(CanvasOrder(discover), 100);
    // The layer below must stay visible while the new one is still sliding over it.
    EXPECT_TRUE(recommend->GetNode().ActiveSelf());
    // Discover stands before MyWork in the scene text, so being last shows that the push moved it.
    EXPECT_EQ(discover->GetNode().SiblingIndex(), discover->GetNode().Parent()->ChildCount() - 1);
    Settle();
    // The covered layer is hidden only when the transition ends, just before the new layer's
    // end-of-enter hook.
    EXPECT_EQ(TakeLayerEvents(), (Names{"Discover:OnShow", "Recommend:OnHide", "Discover:OnEnterAnimationEnd"}));
    EXPECT_FALSE(recommend->GetNode().ActiveSelf());
    EXPECT_EQ(CanvasOrder(discover), 0);

    // A dialog keeps its order above the screen, which stays visible.
    LayerMain* dialog = manager->AddLayer(*DialogTemplate("Ask", R"("m_DestroyOnClose": true)"), true);
    ASSERT_NE(dialog, nullptr);
    Settle();
    // The layer under a dialog gets the translucent hook in place of OnHide, because it can still
    // be seen.
    EXPECT_EQ(TakeLayerEvents(), (Names{"Ask:OnShow", "Discover:OnTranslucentHide", "Ask:OnEnterAnimationEnd"}));
    EXPECT_EQ(CanvasOrder(dialog), 100);
    EXPECT_TRUE(discover->GetNode().ActiveSelf());
    EXPECT_EQ(StackNames(), (Names{"Recommend", "Discover", "Ask"}));

    // Pops uncover in turn: translucent-shown under a dialog, shown under an opaque layer.
    EXPECT_EQ(manager->PopLayer(), dialog);
    Settle();
    // The uncovered layer is shown first, then the leaving one starts its exit, and its OnHide
    // comes last.
    EXPECT_EQ(TakeLayerEvents(), (Names{"Discover:OnTranslucentShow", "Ask:OnExitAnimationStart", "Ask:OnHide"}));
    EXPECT_EQ(manager->GetLayer("Ask"), nullptr) << "a dialog destroyed on close is forgotten";
    EXPECT_EQ(manager->PopLayer(), discover);
    Settle();
    EXPECT_EQ(TakeLayerEvents(), (Names{"Recommend:OnShow", "Discover:OnExitAnimationStart", "Discover:OnHide"}));
    EXPECT_TRUE(recommend->GetNode().ActiveSelf());
    EXPECT_FALSE(discover->GetNode().ActiveSelf());
    EXPECT_EQ(manager->GetCurrentLayer(), recommend);

    // Popping the only layer leaves none current.
    EXPECT_EQ(manager->PopLayer(false), recommend);
    EXPECT_EQ(manager->GetCurrentLayer(), nullptr);
    EXPECT_TRUE(StackNames().empty());
    // Popping an empty stack gives null. Later tests use this to empty the stack in a loop.
    EXPECT_EQ(manager->PopLayer(), nullptr);
}

TEST_F(LayerTest, PushingALayerOfTheStackMovesItToTheTop) {
    manager->PushLayer("Recommend");
    manager->PushLayer("Discover");
    Settle();
    // The result is thrown away on purpose: it clears the events of the set-up.
    TakeLayerEvents();
    manager->PushLayer("Recommend");
    Settle();
    // The layer is moved and not added a second time, so the stack still holds two.
    EXPECT_EQ(StackNames(), (Names{"Discover", "Recommend"}));
    EXPECT_EQ(TakeLayerEvents(), (Names{"Recommend:OnShow", "Discover:OnHide", "Recommend:OnEnterAnimationEnd"}));

    // The current layer's own name runs no transition and hands over the message.
    const Message msg{.what = 26, .extra = "home"};
    // The layer is returned as for a normal push, but the message is the only thing it receives:
    // no show and no enter hook.
    EXPECT_EQ(manager->PushLayer("Recommend", msg), Layer("Recommend"));
    EXPECT_FALSE(manager->mLayerAnimating);
    EXPECT_EQ(TakeLayerEvents(), (Names{"Recommend:HandleMessage 26 home"}));
}

TEST_F(LayerTest, RequestsDuringATransitionQueuePushesOnceAndLosePops) {
    manager->PushLayer("Recommend");
    manager->PushLayer("Discover");
    ASSERT_TRUE(manager->mLayerAnimating);
    // Discover's OnShow has already happened by now and is dropped here, which is why it is
    // missing from the list below.
    TakeLayerEvents();

    const Message first{.what = 1, .extra = "first"}, second{.what = 2, .extra = "second"};
    // Null here means that the push was put off, not that it failed.
    EXPECT_EQ(manager->PushLayer("MyWork", false, &first), nullptr);
    EXPECT_EQ(manager->PushLayer("MyWork", true, &second), nullptr) << "queued once per name";
    // Pops are not queued. The stack checked after Settle still holds the layers they would have
    // removed.
    EXPECT_EQ(manager->PopLayer(), nullptr);
    EXPECT_EQ(manager->PopToLayer("Recommend"), nullptr);
    EXPECT_EQ(manager->mDeferredAddingLayerNames, (Names{"MyWork"}));

    Settle();   // Discover's enter ends, then the queued push runs with its own flag and message
    EXPECT_EQ(StackNames(), (Names{"Recommend", "Discover", "MyWork"}));
    // The message comes after the end-of-enter hook, and it is the first one: the second request
    // was dropped together with its message.
    EXPECT_EQ(TakeLayerEvents(), (Names{"Recommend:OnHide", "Discover:OnEnterAnimationEnd", "MyWork:OnShow", "Discover:OnHide", "MyWork:OnEnterAnimationEnd",
                                        "MyWork:HandleMessage 1 first"}));
    EXPECT_TRUE(manager->mDeferredAddingLayerNames.empty());
}

TEST_F(LayerTest, PopToLayerDropsTheLayersAboveItOrReplacesTheTop) {
    struct Case {
        Names stack;
        const char* target;
        Names expected;
    };
    // The target is either below the top, already on top, or not on the stack. Only in the last
    // case is a layer added, and it replaces the top one while those beneath stay.
    const Case cases[] = {
        {{"Recommend", "Discover", "MyWork"}, "Recommend", {"Recommend"}},        // back to it
        {{"Recommend", "Discover", "MyWork"}, "MyWork", {"Recommend", "Discover", "MyWork"}},   // current
        {{"Recommend", "Discover"}, "MyWork", {"Recommend", "MyWork"}},            // takes the top's place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Clears what the previous case left on the stack.
        while (manager->PopLayer(false)) {}
        // Pushed without animation, as an animated push would make the next one wait in the queue.
        for (const std::string& name : c.stack) manager->PushLayer(name, false);
        EXPECT_NE(manager->PopToLayer(c.target), nullptr);
        Settle();
        EXPECT_EQ(StackNames(), c.expected);
        EXPECT_EQ(manager->GetCurrentLayer(), Layer(c.target));
        // Layers that were dropped from the stack must be inactive as well, not just those that
        // are covered.
        for (const char* name : {"Recommend", "Discover", "MyWork"})
            EXPECT_EQ(Layer(name)->GetNode().ActiveSelf(), name == std::string(c.target)) << name;
    }
}

TEST_F(LayerTest, AFailedPushOfAnUnknownNameOpensNothingAndLeavesNoTransition) {
    manager->PushLayer("Recommend");
    try {
        manager->PushLayer("Nowhere");
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Can not find layer Nowhere");
    }
    // A flag left on here would make the manager queue later pushes and refuse later pops.
    EXPECT_FALSE(manager->mLayerAnimating);
    EXPECT_EQ(StackNames(), (Names{"Recommend"}));
    EXPECT_THROW(manager->PopToLayer("Nowhere"), std::logic_error);
    // The failed call must not leave a pending removal behind for the next transition to carry
    // out.
    EXPECT_EQ(manager->mLayerToRemoveEnd, 0);

    // A queued one fails when its turn comes, with the error in the log; the
    // pushes queued behind it still run.
    manager->PushLayer("Discover");
    // Discover is still entering, so this name is only queued. It is not looked up yet, and
    // nothing is thrown here.
    manager->PushLayer("Nowhere");
    manager->PushLayer("MyWork");
    Settle();
    EXPECT_TRUE(log.Contains("Can not find layer Nowhere"));
    EXPECT_EQ(StackNames(), (Names{"Recommend", "Discover", "MyWork"}));
    // A pop that works shows that the failure in the queue left no transition running.
    EXPECT_NE(manager->PopLayer(), nullptr);
}

// Screens that offer layers still to come push through the forgiving form.
TEST_F(LayerTest, ATryPushOfAnUnknownNameWarnsAndOpensNothing) {
    manager->PushLayer("Recommend");
    // Unlike PushLayer, this reports an unknown name as null and a log entry, with no exception.
    EXPECT_EQ(manager->TryPushLayer("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Can not find layer Nowhere"));
    EXPECT_FALSE(manager->mLayerAnimating);
    EXPECT_EQ(StackNames(), (Names{"Recommend"}));
    // For a known name it behaves as a normal push, including the choice to skip the animation.
    EXPECT_EQ(manager->TryPushLayer("Discover", false), Layer("Discover"));
}

TEST_F(LayerTest, ATemplateShownTwiceIsRefusedUnlessTheFirstWasDestroyedOnClose) {
    struct Case {
        bool destroyOnClose;
        bool secondShown;
    };
    // A layer kept after closing still owns its name, so adding the template again gives null. One
    // destroyed on close frees the name.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.destroyOnClose ? "destroyed on close" : "kept");
        const std::string name = c.destroyOnClose ? "Once" : "Kept";
        const auto dialog = DialogTemplate(name, std::string(R"("m_DestroyOnClose": )") + (c.destroyOnClose ? "true" : "false"));
        manager->PushLayer("Recommend", false);
        LayerMain* first = manager->AddLayer(*dialog, false);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Name(), name) << "without the (Clone) suffix";
        EXPECT_EQ(first->GetNode().Parent(), manager->m_Container.Get());
        manager->PopLayer(false);
        Frame();   // destroys happen at the end of the frame
        // Cleared so that a refusal found in the log can only come from the second AddLayer.
        log.Clear();
        LayerMain* second = manager->AddLayer(*dialog, false);
        EXPECT_EQ(second != nullptr, c.secondShown);
        EXPECT_EQ(log.Contains("This Layer " + name + " is already added!"), !c.secondShown);
        // One more frame lets pending destroys finish before the nodes are counted.
        Frame();
        int named = 0;
        // Each match adds 1. The one node is the second dialog in the first case, and the kept
        // first dialog in the other.
        for (Node* n : manager->m_Container->Children()) named += n->Name() == name;
        EXPECT_EQ(named, 1) << "one node of that name under the container";
        while (manager->PopLayer(false)) {}
    }
}

TEST_F(LayerTest, ClicksAreAllowedOnTheCurrentLayerAndTheOneUnderADialogOnly) {
    manager->PushLayer("Recommend");
    LayerMain* recommend = Layer("Recommend");
    LayerMain* discover = Layer("Discover");
    manager->PushLayer("Discover");
    EXPECT_FALSE(manager->CanClick(discover)) << "during the enter animation";
    Settle();
    EXPECT_TRUE(manager->CanClick(discover));
    EXPECT_FALSE(manager->CanClick(recommend)) << "covered by an opaque layer";

    LayerMain* dialog = manager->AddLayer(*DialogTemplate("Ask", R"("m_DestroyOnClose": true)"), true);
    Settle();
    EXPECT_TRUE(manager->CanClick(dialog));
    EXPECT_TRUE(manager->CanClick(discover)) << "under a dialog";
    // Only the layer directly under the dialog is let through, not those further down.
    EXPECT_FALSE(manager->CanClick(recommend));

    // A click on the dialog's button reaches its listener only when allowed.
    std::vector<std::string> clicks;
    // The cast holds because DialogTemplate creates a RecordingDialog, which derives from Dialog.
    static_cast<Dialog*>(dialog)->listener = [&clicks](Dialog*, Node* node) { clicks.push_back(node->Name()); };
    Button* ok = dialog->GetNode().Find("panel/button_ok")->GetComponent<Button>();
    ASSERT_NE(ok, nullptr) << "buttons are wired on creation";
    // Invoking the button directly leaves out input handling, so it is the dialog's own check that
    // decides whether the listener is called.
    ok->onClick.Invoke();
    manager->PopLayer();
    // The pop has only started and no frame has run since, so the button still exists, but the
    // transition blocks its click. The list below therefore has one entry.
    ok->onClick.Invoke();   // during its exit
    EXPECT_EQ(clicks, (Names{"button_ok"}));
}

TEST_F(LayerTest, TheBackKeyPopsScreensDismissesDialogsAndRespectsBans) {
    manager->PushLayer("Recommend");
    manager->PushLayer("Discover");
    manager->OnBackKey();   // during the transition: nothing
    Settle();
    EXPECT_EQ(StackNames(), (Names{"Recommend", "Discover"}));

    struct Case {
        const char* fields;
        bool dismissed;
    };
    // The ban sets canEscape to false, and the back key then leaves the dialog alone.
    const Case cases[] = {{R"("m_DestroyOnClose": true)", true},
                          {R"("m_DestroyOnClose": true, "m_BanEscape": true)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LayerMain* dialog = manager->AddLayer(*DialogTemplate("Ask", c.fields), true);
        Settle();
        EXPECT_EQ(dialog->canEscape, c.dismissed);
        manager->OnBackKey();
        Settle();
        // Recommend and Discover are beneath, so 3 means that the dialog is still there.
        EXPECT_EQ(StackNames().size(), c.dismissed ? 2u : 3u);
        if (!c.dismissed) {
            static_cast<Dialog*>(dialog)->Dismiss();   // its own buttons still close it
            Settle();
        }
        // The closed dialog is destroyed at the end of a frame. Without this one, the next case
        // could find the name "Ask" still in use.
        Frame();
    }
    // An opaque layer pops itself; a top-level screen stays.
    manager->OnBackKey();
    Settle();
    EXPECT_EQ(StackNames(), (Names{"Recommend"}));
    // NavigationLayer is the type the back key does not pop, even with another layer beneath it.
    const auto home = NodeTemplate::Parse("Home", R"({"name": "Home", "rect": {}, "components": [{"component": "NavigationLayer"}]})");
    manager->AddLayer(*home, true);
    Settle();
    manager->OnBackKey();
    Settle();
    EXPECT_EQ(StackNames(), (Names{"Recommend", "Home"}));
}

TEST_F(LayerTest, DismissingDialogsPopsEveryDialogAboveTheScreen) {
    manager->PushLayer("Recommend");
    manager->AddLayer(*DialogTemplate("First", R"("m_DestroyOnClose": true)"), true);
    Settle();
    manager->AddLayer(*DialogTemplate("Second", R"("m_DestroyOnClose": true)"), true);
    Settle();
    // Both dialogs have finished entering, so no transition is running that could get in the way
    // of this call.
    manager->DissmissDialogs();
    Settle();
    EXPECT_EQ(StackNames(), (Names{"Recommend"}));
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Recommend"));
    // Layers on their way out are held in this list, so it must be empty once the exits have
    // ended.
    EXPECT_TRUE(manager->mDisappearingLayers.empty());
    manager->DissmissDialogs();   // no dialog on top: nothing
    EXPECT_EQ(StackNames(), (Names{"Recommend"}));
}

TEST_F(LayerTest, PauseAndResumeReachEveryKnownLayer) {
    manager->PushLayer("Recommend");
    manager->OnAppPause();
    EXPECT_TRUE(manager->IsAppPausing());
    // Discover was never pushed: the pause reaches layers because the manager knows them, not
    // because they are on the stack.
    EXPECT_TRUE(Layer("Discover")->IsAppPausing());
    manager->OnAppResume(3.0f);
    EXPECT_FALSE(manager->IsAppPausing());
    const Names events = TakeLayerEvents();
    // The first two events are the show and end-of-enter hooks of the push above. The rest follow
    // the order of m_Layers.
    EXPECT_EQ(Names(events.begin() + 2, events.end()),
              (Names{"Recommend:OnAppPause", "Discover:OnAppPause", "MyWork:OnAppPause", "Recommend:OnAppResume 3",
                     "Discover:OnAppResume 3", "MyWork:OnAppResume 3"}));
}

TEST_F(LayerTest, TheBannerShrinksTheCurrentLayerOrMovesIt) {
    manager->PushLayer("Discover");
    RectTransform* rect = RectTransform::Of(Layer("Discover")->GetNode());
    // Growing by 156 units takes 156 / 100 x 0.35 s.
    manager->SetBannerHeightInLocal(156);
    ASSERT_TRUE(manager->mBannerLayoutAnimation);
    // 1.56 x 0.35 = 0.546 s.
    EXPECT_NEAR(manager->mBannerLayoutAnimation->durationSeconds, 0.546f, 1e-4f);
    Frame(0.3f);
    // After 0.3 s of 0.546 s the lower edge must be somewhere on its way, neither at the start nor
    // at the end.
    EXPECT_GT(rect->OffsetMin().y, 0.0f);
    EXPECT_LT(rect->OffsetMin().y, 156.0f);
    Frame(0.3f);
    // At 0.6 s the animation is over and the edge must sit on the exact height, with no remainder.
    EXPECT_FLOAT_EQ(rect->OffsetMin().y, 156.0f);
    // Shrinking is a single step.
    manager->SetBannerHeightInLocal(0);
    // No frame is run before this check, so the change has to happen inside the call.
    EXPECT_FLOAT_EQ(rect->OffsetMin().y, 0.0f);

    // A layer with an offset moves by it instead.
    manager->PushLayer("MyWork", false);
    Node& mywork = Layer("MyWork")->GetNode();
    manager->SetBannerHeightInLocal(156);
    // The node moves by its m_OffsetYOnBanner of -156, and at once, as no frame is run here
    // either.
    EXPECT_FLOAT_EQ(mywork.LocalPosition().y, -156.0f);
    manager->SetBannerHeightInLocal(0);
    EXPECT_FLOAT_EQ(mywork.LocalPosition().y, 0.0f);

    // A layer without banner layout is left alone.
    manager->PushLayer("Recommend", false);
    manager->SetBannerHeightInLocal(156);
    EXPECT_FLOAT_EQ(RectTransform::Of(Layer("Recommend")->GetNode())->OffsetMin().y, 0.0f);
    // The height is remembered even though the current layer does not use it.
    EXPECT_EQ(manager->mBannerHeight, 156);
}

}  // namespace
}  // namespace kubrin::test

namespace kubrin::test {
namespace {

// [SECTION] Dialog parts

TEST_F(LayerTest, MasksAroundAReferenceLeaveAHoleOfTheMargins) {
    // The mask is 1000 x 1000 about its centre, so its own space runs from -500 to 500 both ways.
    const auto guide = NodeTemplate::Parse("Guide", R"({"name": "Guide", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
      "components": [{"component": "Dialog"}],
      "children": [{"name": "mask", "rect": {"sizeDelta": [1000, 1000]}},
                   {"name": "target", "rect": {"anchoredPosition": [100, 50], "sizeDelta": [200, 100]}}]})");
    auto* dialog = static_cast<Dialog*>(manager->AddLayer(*guide, false));
    ASSERT_NE(dialog, nullptr);
    Node* mask = dialog->GetNode().FindChild("mask");
    const RectTransform* target = RectTransform::Of(dialog->GetNode().FindChild("target"));
    // The reference spans x 0..200, y 0..100 in the mask's space; margins 10.5 and 10
    // round halves to even: x0 = -10, x1 = 210.
    dialog->AddMaskAround(*target, 10.5f, 10.0f);
    struct Expected {
        float left, bottom, right, top;
    };
    // The top and bottom strips take the full width, and the left and right ones only the height
    // of the hole, so that no two overlap and darken the same spot twice. In y the hole runs from
    // 0 - 10 = -10 to 100 + 10 = 110.
    const Expected expected[] = {
        {-500, 110, 500, 500},    // Top
        {-500, -10, -10, 110},    // Left
        {210, -10, 500, 110},     // Right
        {-500, -500, 500, -10},   // Bottom
    };
    // The test stops here on a wrong count, because the loop fetches the strips by index in the
    // order of the table.
    ASSERT_EQ(mask->ChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Node* sub = mask->GetChild(i);
        EXPECT_EQ(sub->Name(), "submask");
        Vector3 corners[4];
        RectTransform::Of(sub)->GetWorldCorners(corners);
        // Corner 0 is the lower left and corner 2 the upper right. Bringing them into the mask's
        // space makes the numbers independent of where the canvas lies in the world.
        const Vector3 ll = mask->InverseTransformPoint(corners[0]), ur = mask->InverseTransformPoint(corners[2]);
        EXPECT_NEAR(ll.x, expected[i].left, 1e-3f);
        EXPECT_NEAR(ll.y, expected[i].bottom, 1e-3f);
        EXPECT_NEAR(ur.x, expected[i].right, 1e-3f);
        EXPECT_NEAR(ur.y, expected[i].top, 1e-3f);
        const Image* image = sub->GetComponent<Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetColor(), Dialog::DEFAULT_MASK_COLOR);
    }
    EXPECT_NEAR(Dialog::DEFAULT_MASK_COLOR.a, 0.6f, 1e-6f);
}

TEST_F(LayerTest, AGeneralDialogShowsItsTextAndOnlyTheButtonsWithSprites) {
    struct Case {
        const char* sprites;
        bool negative, positive, buttons;
    };
    // The row that holds the buttons is hidden only when neither button has a sprite.
    const Case cases[] = {
        {R"(, "m_ButtonNegativeBg": "UIRes/Common/button", "m_ButtonPositiveBg": "UIRes/Common/pill")", true, true, true},
        {R"(, "m_ButtonPositiveBg": "UIRes/Common/button")", false, true, true},
        {"", false, false, false},
    };
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprites);
        // Each case gets a name of its own. No frame runs between the cases, so the dialog closed
        // before may not be gone yet, and a name still in use would be refused.
        const std::string name = "General" + std::to_string(shown++);
        // Inside this raw string the JSON holds an escaped backslash followed by n, so the field
        // arrives as those two characters. The dialog turns them into a real line break, which the
        // check on the text below expects.
        const auto t = NodeTemplate::Parse(name, R"({"name": ")" + name + R"(", "rect": {},
          "components": [{"component": "GeneralDialog", "m_DestroyOnClose": true,
                          "m_Content": "Two\\nlines")" + c.sprites + R"(}],
          "children": [{"name": "content", "rect": {}, "components": [{"component": "Text"}]},
                       {"name": "buttons", "rect": {}, "children": [
                         {"name": "button_negative", "rect": {}}, {"name": "button_positive", "rect": {}}]}]})");
        // The cast gives null if the template made some other type, and the next line then stops
        // the test.
        auto* dialog = dynamic_cast<GeneralDialog*>(manager->AddLayer(*t, false));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->mContentText->GetComponent<Text>()->GetText(), "Two\nlines");
        EXPECT_EQ(dialog->mButtonNegative->ActiveSelf(), c.negative);
        EXPECT_EQ(dialog->mButtonPositive->ActiveSelf(), c.positive);
        EXPECT_EQ(dialog->mButtons->ActiveSelf(), c.buttons);
        if (c.positive) {
            // The size is compared with the sprite's pixel rectangle one to one, with no scaling
            // between pixels and units.
            const Rect& pixels = dialog->m_ButtonPositiveBg->GetRect();
            EXPECT_EQ(RectTransform::Of(*dialog->mButtonPositive)->Size(), Vector2(pixels.width, pixels.height))
                << "a button takes its sprite's size";
        }
        manager->PopLayer(false);
    }
}

}  // namespace
}  // namespace kubrin::test
