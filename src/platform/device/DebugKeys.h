#pragma once
#include "platform/core/EngineSystem.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Actions bound to keys by name (Input's names: "f3", "escape", ...), each
// run once in the frame its key goes down. It looks at the loop's render
// step, after every input step, so when it is added to the engine before
// the Renderer a toggle shows in the frame of the press. The window device
// binds F3 and F4 to the renderer's debug overlay and collider wireframes.
class DebugKeys : public EngineSystem {
public:
    // Replaces what `key` did before; an empty action unbinds it.
    void bind(std::string key, std::function<void()> action);
    void render() override;

private:
    std::vector<std::pair<std::string, std::function<void()>>> bindings_;
};

} // namespace engine
