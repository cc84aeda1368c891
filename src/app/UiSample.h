#pragma once
// The UI toolkit's sample screen (data/Dev/UiSample.prefab): a title bar, a
// toggle group whose tabs pick the interface language, a scroll list of
// buttons labelled with texts of the interface sheets, and a row of pressed
// buttons that move a progress bar (data/Dev/UiSamplePress.prefab). Shown by
// `kubrin --ui-sample`.
namespace kubrin {

class Engine;

namespace demo {

// Camera and sample canvas in the engine's scene; false (logged) when the template is missing.
bool CreateUiSample(Engine& engine);

}  // namespace demo
}  // namespace kubrin
