#pragma once
// Plain layers under the browse screens' names, for tests of the app shell
// that load the main scene: its screens then open and close as layers
// without asking the catalog for anything (the browse screens, bars and
// tiles have tests of their own). Their extra fields and the bars' scripts
// are left out with a warning.
#include "engine/scene/ComponentRegistry.h"
#include "ui/LayerMain.h"

namespace kubrin::test {

inline void RegisterBrowseStandIns() {
    ComponentRegistry::Register<NavigationLayer>("RecommendMain");
    ComponentRegistry::Register<NavigationLayer>("DiscoverMain");
    ComponentRegistry::Register<NavigationLayer>("MyWorkMain");
    ComponentRegistry::Register<LayerMain>("SubDiscoverMain");
}

}  // namespace kubrin::test
