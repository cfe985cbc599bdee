#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

// Turns its object steadily about its own axes, every frame.
class DemoSpinner : public engine::Component {
public:
    glm::vec3 degreesPerSecond{0.0f, 90.0f, 0.0f};

    void onFrame() override;
};
