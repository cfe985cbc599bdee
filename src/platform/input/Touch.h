#pragma once
#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

const char* touchPhaseName(TouchPhase phase);

// One touch as the game sees it in the current frame. Positions are pixels
// from the bottom-left corner of the window.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    // Movement since the previous frame (zero in the frame it began).
    glm::vec2 deltaPosition{0.0f};
};

} // namespace engine
