#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <glm/glm.hpp>

// Tweens its object up and back down for ever, and reports its height a
// while after it starts.
class DemoBouncer : public engine::Component {
public:
    float height = 1.0f;
    float period = 1.0f;
    float reportAfter = 1.0f;

    void onStart() override;

private:
    void bounceUp();
    engine::Routine countBounces();

    glm::vec3 rest_{0.0f};
    int bounces_ = 0;
};
