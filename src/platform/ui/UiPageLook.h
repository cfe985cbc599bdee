#pragma once
#include <glm/glm.hpp>

#include <optional>
#include <string>

namespace engine {

// What one controller page sets on one element; absent parts stay as they
// are. The colour is the tint of the kinds that have one (images, loaders,
// text fields); the text is a text field's text or a button's title.
struct UiPageLook {
    std::optional<bool> visible;
    std::optional<glm::vec2> position;
    std::optional<float> alpha;
    std::optional<glm::vec2> scale;
    std::optional<float> rotation;
    std::optional<glm::vec4> colour;
    std::optional<std::string> text;
};

} // namespace engine
