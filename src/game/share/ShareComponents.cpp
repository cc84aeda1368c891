/*
 * Pairs each of the two share scripts with its name string in the component registry.
 */
#include "game/share/ShareComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/share/ScreenshotSwitch.h"
#include "game/share/ShareSubLayer.h"

namespace kubrin {

void RegisterShareComponents() {
    ComponentRegistry::Register<ShareSubLayer>("ShareSubLayer");
    ComponentRegistry::Register<ScreenshotSwitch>("ScreenshotSwitch");
}

}  // namespace kubrin
