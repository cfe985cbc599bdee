#pragma once

namespace engine {

// Registers the canvas UI's components with their template fields:
// "Canvas", "CanvasScaling", "RectLayout", "CanvasImage", "CanvasText",
// "SizeFitter", "CanvasButton", "CanvasScrollView" and
// "CanvasEventSystem" (see docs/canvas-ui.md). Call once at start-up, before
// any template that uses them is read, and before a subclass inherits their
// fields. Calling again does nothing.
void registerCanvasComponents();

} // namespace engine
