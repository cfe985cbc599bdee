#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// An oriented box: centre and size in the object's local space, scaled by
// the object's world scale. Default: a unit cube around the object's origin.
class BoxCollider final : public Collider {
public:
    glm::vec3 center() const { return center_; }
    glm::vec3 size() const { return size_; }
    void setCenter(const glm::vec3& center);
    // Negative components are taken as their magnitude.
    void setSize(const glm::vec3& size);

    LocalBox localBox() const override { return {center_, size_}; }

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

} // namespace engine
