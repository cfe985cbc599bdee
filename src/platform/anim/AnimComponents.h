#pragma once

namespace engine {

// Registers the components of anim/ with their template fields: "Animator".
// Call once at start-up, headless too, so templates that use it load either
// way. Calling again does nothing.
void registerAnimComponents();

} // namespace engine
