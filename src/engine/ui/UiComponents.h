#pragma once
// Registers the UI toolkit's component types (and their template fields)
// with ComponentRegistry, once, before templates that use them load. The
// program built on the toolkit calls it at start-up (tests that load UI
// templates, in their fixtures): the scene room knows nothing of the UI room.
namespace kubrin {
void RegisterUiComponents();
}
