#pragma once
#include "game/PhysicsStepOrder.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace engine {
class Animator;
}

// A delivery table at the end of a level. It waits inactive in the level
// template; the level activates it and sets IsBeginUp as its end-follow
// point comes near, and the table rises mUpDistance along its own up axis,
// then settles exactly on mUpToPos. Its animators play once a pizza lands.
//
// - start hook: measures mUpToPos, collects and disables the animators,
//   takes the confetti points from the children "firework1" and "firework2".
// - physics-step hook: the rise, while IsBeginUp.
class ResultTable : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> mPizzaPointLs; // stored in the template: in delivery order
    float mUpDistance = 50.0f;                                   // stored in the template
    float mUpSpeed = 20.0f;                                      // stored in the template: units per second
    bool mIsBeginUp = false;
    glm::vec3 mUpDir{0.0f, 1.0f, 0.0f};   // own axes
    glm::vec3 mUpToPos{0.0f};             // world position where the rise ends
    std::array<glm::vec3, 2> mBlastPos{}; // world positions of the two confetti points
    std::vector<engine::Ref<engine::Animator>> mAnimatros;

    bool IsBeginUp() const { return mIsBeginUp; }
    void setIsBeginUp(bool up) { mIsBeginUp = up; }

    std::array<glm::vec3, 2> getBlastPos() const { return mBlastPos; }
    void enableAllAnimator(bool bEnable);

    void onStart() override;
    void onPhysicsStep() override;
    int physicsStepOrder() const override { return static_cast<int>(PhysicsStepOrder::ResultTable); }
};
