/*
 * Stores a changed box and calls shapeChanged(), so that a registered collider is settled again.
 */
#include "platform/physics/BoxCollider.h"

namespace engine {

void BoxCollider::setCenter(const glm::vec3& center)
{
    center_ = center;
    shapeChanged();
}

void BoxCollider::setSize(const glm::vec3& size)
{
    size_ = glm::abs(size);
    shapeChanged();
}

} // namespace engine
