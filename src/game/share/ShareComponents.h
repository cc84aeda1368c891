#pragma once
// RegisterShareComponents(): once at start-up, makes the share panel's scripts
// known to templates by name: "ShareSubLayer", "ScreenshotSwitch".
namespace kubrin {
void RegisterShareComponents();
}  // namespace kubrin
