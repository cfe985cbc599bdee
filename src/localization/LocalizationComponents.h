#pragma once

// Registers the text widgets (CustomText, CustomImage) so view templates can
// hold them, with every field of their engine bases. Called once by the
// program at start-up, after engine::registerCanvasComponents(); a second
// call does nothing.
void registerLocalizationComponents();
