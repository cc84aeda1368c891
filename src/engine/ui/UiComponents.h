#pragma once
// Registers the UI toolkit's component types (and their template fields)
// with ComponentRegistry. ComponentRegistry does it on first use.
namespace kubrin {
void RegisterUiComponents();
}
