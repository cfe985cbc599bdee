#pragma once

namespace engine {

// Registers "UiPanel" with its template fields (package, component,
// sortingOrder) and sends scripted clicks to the UI root. Call once at
// start-up, headless too; calling again does nothing.
void registerUiComponents();

} // namespace engine
