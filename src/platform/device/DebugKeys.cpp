/*
 * Keeps one action per key in bind order and, at each render step, runs those whose key Input
 * reports pressed.
 */
#include "platform/device/DebugKeys.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace engine {

void DebugKeys::bind(std::string key, std::function<void()> action)
{
    // Erasing first lets an empty action unbind.
    std::erase_if(bindings_, [&](const auto& binding) { return binding.first == key; });
    if (action)
        bindings_.emplace_back(std::move(key), std::move(action));
}

void DebugKeys::render()
{
    // Actions must not call bind(): it would change the list under this loop.
    for (const auto& [key, action] : bindings_) {
        if (Input::keyPressed(key))
            action();
    }
}

} // namespace engine
