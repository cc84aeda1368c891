// The template fields of the UI toolkit's components, one Describe per type,
// and their registration under the names templates use.
#include "engine/ui/UiComponents.h"

#include <nlohmann/json.hpp>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace kubrin {

namespace {

// Listed row by row from the top, and shared by text alignment and the layout groups'
// childAlignment. It is filled during static initialisation, so a Describe that uses it must not
// run before that.
const std::vector<std::string_view> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};

// Shared by Image, RawImage and Text. It is a template because each component has its own
// ComponentType<T>, although the members named here belong to Graphic; T must therefore derive
// from Graphic.
template <class T>
void DescribeGraphic(ComponentType<T>& type) {
    // Colour and material are bound to setters, raycastTarget straight to the data member. Keep
    // that difference when adding entries: a value whose change needs further work belongs in
    // Property.
    type.Property("color", &Graphic::SetColor)
        .Property("material", &Graphic::SetMaterial)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

// Shared by Button and Toggle, which add their own entries afterwards if they have some.
template <class T>
void DescribeSelectable(ComponentType<T>& type) {
    // SetInteractable returns early on an unchanged value. As controls start interactable, a
    // template value of true does nothing, while false also runs ApplyState with the graphic and
    // colours set so far.
    type.Property("interactable", &Selectable::SetInteractable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Enum("transition", &Selectable::transition, {"None", "ColorTint"})
        .Custom("colors", [](T& self, const nlohmann::json& v, TemplateBinder& b) {
            // { "normalColor": "#FFFFFFFF", "pressedColor": ..., "disabledColor": ..., "colorMultiplier": 1 }
            struct Slot {
                const char* key;
                // A pointer to a member of ColorBlock, so one loop can fill every colour. A new
                // state colour needs only another row in the table below.
                Color ColorBlock::*color;
            };
            const Slot slots[] = {{"normalColor", &ColorBlock::normalColor},
                                  {"highlightedColor", &ColorBlock::highlightedColor},
                                  {"pressedColor", &ColorBlock::pressedColor},
                                  {"selectedColor", &ColorBlock::selectedColor},
                                  {"disabledColor", &ColorBlock::disabledColor}};
            // Checked first because the lookups below expect an object. The colours then keep the
            // values they had.
            if (!v.is_object()) {
                b.Problem("colors is an object of state colours");
                return;
            }
            for (const Slot& slot : slots) {
                // A missing key is skipped, so {"pressedColor": "#808080FF"} changes that colour
                // and leaves the others at their defaults. An unreadable colour is reported under
                // its key and the loop goes on, so one mistake does not hide the next. The member
                // pointer applies to self.colors, since the dot binds tighter than the .*
                // operator.
                if (auto it = v.find(slot.key); it != v.end() && !field::Read(*it, b, self.colors.*slot.color))
                    b.Problem(std::string(slot.key) + " is not a colour");
            }
            if (auto it = v.find("colorMultiplier"); it != v.end()) field::Read(*it, b, self.colors.colorMultiplier);
        });
}

// Shared by the horizontal and vertical groups, which differ in type but take the same fields. T
// must derive from HorizontalOrVerticalLayoutGroup.
template <class T>
void DescribeStackGroup(ComponentType<T>& type) {
    type.Custom("padding", [](T& self, const nlohmann::json& v, TemplateBinder& b) {
            Vector4 p;   // left, right, top, bottom
            // The order follows the padding member, not the clockwise order known from CSS: [10,
            // 20, 5, 0] gives left 10, right 20, top 5 and bottom 0.
            if (field::Read(v, b, p)) self.padding = {p.x, p.y, p.z, p.w};
            else b.Problem("padding is [left, right, top, bottom]");
        })
        .Enum("childAlignment", &LayoutGroup::childAlignment, kAnchors)
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

}  // namespace

void Canvas::Describe(ComponentType<Canvas>& type) {
    type.Field("overrideSorting", &Canvas::overrideSorting).Field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasScaler::Describe(ComponentType<CanvasScaler>& type) {
    type.Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Enum("screenMatchMode", &CanvasScaler::screenMatchMode, {"MatchWidthOrHeight", "Expand"});
}

void CanvasGroup::Describe(ComponentType<CanvasGroup>& type) {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// There is nothing to configure, so the description stays empty.
void RectMask2D::Describe(ComponentType<RectMask2D>&) {}

void Mask::Describe(ComponentType<Mask>& type) { type.Field("showMaskGraphic", &Mask::showMaskGraphic); }

void Image::Describe(ComponentType<Image>& type) {
    DescribeGraphic(type);
    type.Property("sprite", &Image::SetSprite)
        .Property("overrideSprite", &Image::SetOverrideSprite)
        .Enum("type", &Image::type, {"Simple", "Sliced", "Tiled", "Filled"})
        .Enum("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"})
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillCenter", &Image::fillCenter)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)
        .Custom("nativeSize", [](Image& self, const nlohmann::json& v, TemplateBinder& b) {
            // Works as a command rather than a stored value: true calls SetNativeSize while the
            // template is applied. False, or a value that cannot be read, leaves the size alone.
            bool on = false;
            if (field::Read(v, b, on) && on) self.SetNativeSize();
        });
}

void RawImage::Describe(ComponentType<RawImage>& type) {
    DescribeGraphic(type);
    type.Property("texture", &RawImage::SetTexture).Custom("uvRect", [](RawImage& self, const nlohmann::json& v, TemplateBinder& b) {
        Vector4 r;
        // The last two numbers are a size, not the far corner: [0.5, 0, 0.5, 1] covers x from 0.5
        // to 1 and the full height.
        if (field::Read(v, b, r)) self.SetUvRect(Rect(r.x, r.y, r.z, r.w));
        else b.Problem("uvRect is [x, y, width, height]");
    });
}

void Text::Describe(ComponentType<Text>& type) {
    DescribeGraphic(type);
    // Text and font use their setters, which mark the layout dirty. The plain fields after them do
    // not, but Text::Layout compares them with the settings it used last.
    type.Property("text", &Text::SetText)
        .Property("font", &Text::SetFont)
        .Field("fontSize", &Text::fontSize)
        .Enum("alignment", &Text::alignment, kAnchors)
        .Enum("horizontalOverflow", &Text::horizontalOverflow, {"Wrap", "Overflow"})
        .Enum("verticalOverflow", &Text::verticalOverflow, {"Truncate", "Overflow"})
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("richText", &Text::richText)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

void Button::Describe(ComponentType<Button>& type) { DescribeSelectable(type); }

// The starting state is set without notifying, so applying isOn does not call this toggle's
// onValueChanged. The group goes through SetGroup, which leaves the old group and registers with
// the new one if the toggle is active; writing the reference directly would skip both. A template
// without isOn yields a lit toggle, because mIsOn starts as true.
void Toggle::Describe(ComponentType<Toggle>& type) {
    DescribeSelectable(type);
    type.Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::SetIsOnWithoutNotify)
        .Property("group", &Toggle::SetGroup);
}

void ToggleGroup::Describe(ComponentType<ToggleGroup>& type) {
    // Read when the group starts and again whenever a member is switched off, so it can also be
    // changed later.
    type.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

// The keys live in the header template; a key renamed there changes for every type that uses it.
void ScrollRect::Describe(ComponentType<ScrollRect>& type) { DescribeScrollFields(type); }

void LayoutElement::Describe(ComponentType<LayoutElement>& type) {
    type.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight)
        .Field("layoutPriority", &LayoutElement::layoutPriority);
}

void HorizontalLayoutGroup::Describe(ComponentType<HorizontalLayoutGroup>& type) { DescribeStackGroup(type); }
void VerticalLayoutGroup::Describe(ComponentType<VerticalLayoutGroup>& type) { DescribeStackGroup(type); }

// Padding and childAlignment are repeated here because DescribeStackGroup also binds members of
// HorizontalOrVerticalLayoutGroup, which the grid does not use. A change to the padding format has
// to be made in both places.
void GridLayoutGroup::Describe(ComponentType<GridLayoutGroup>& type) {
    type.Custom("padding", [](GridLayoutGroup& self, const nlohmann::json& v, TemplateBinder& b) {
            Vector4 p;
            if (field::Read(v, b, p)) self.padding = {p.x, p.y, p.z, p.w};
            else b.Problem("padding is [left, right, top, bottom]");
        })
        .Enum("childAlignment", &LayoutGroup::childAlignment, kAnchors)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Enum("startCorner", &GridLayoutGroup::startCorner, {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"})
        .Enum("startAxis", &GridLayoutGroup::startAxis, {"Horizontal", "Vertical"})
        .Enum("constraint", &GridLayoutGroup::constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"})
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void ContentSizeFitter::Describe(ComponentType<ContentSizeFitter>& type) {
    // Each axis is chosen separately, so a text box can keep its width and still fit its height.
    type.Enum("horizontalFit", &ContentSizeFitter::horizontalFit, {"Unconstrained", "MinSize", "PreferredSize"})
        .Enum("verticalFit", &ContentSizeFitter::verticalFit, {"Unconstrained", "MinSize", "PreferredSize"});
}

// The strings are what templates write, so renaming one breaks the templates that use it, even if
// the class keeps its name. Graphic, Selectable and the layout group bases are not registered
// here; their fields reach templates through the concrete types. A new component needs both its
// Describe and a line here.
void RegisterUiComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Mask>("Mask");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
}

}  // namespace kubrin
