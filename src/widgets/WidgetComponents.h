#pragma once

// Registers the game's canvas widgets (CustomButton, CustomScrollRect) so
// view templates can hold them, with every field of their engine bases.
// Called once by the program at start-up, after
// engine::registerCanvasComponents(); a second call does nothing.
void registerWidgetComponents();
