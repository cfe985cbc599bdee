#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;

enum class Space { Self, World };

// The pose of one scene object. Axes: x right, y up, z forward; a positive
// rotation about y turns clockwise seen from above (forward turns to the
// right). Euler angles are degrees, applied z, then x, then y, and read back
// in [0, 360).
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *owner_; }
    Transform* parent() const;

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const;
    void setLocalPosition(const glm::vec3& position);
    void setLocalRotation(const glm::quat& rotation);
    void setLocalScale(const glm::vec3& scale);
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const;
    // The world scale, ignoring any shear that rotated parents introduce.
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& position);
    void setRotation(const glm::quat& rotation);
    void setEulerAngles(const glm::vec3& degrees);
    void setPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Moves by `delta`, read in this object's own axes (Self) or world axes.
    void translate(const glm::vec3& delta, Space space = Space::Self);
    // Rotates by Euler degrees about this object's own axes (Self) or world axes.
    void rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    // Turns the forward axis towards `target`, keeping `worldUp` as up.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Direction turned by this object's world rotation (no scale, no move).
    glm::vec3 transformDirection(const glm::vec3& direction) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& direction) const;
    glm::vec3 transformPoint(const glm::vec3& point) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& point) const;

    glm::mat4 localMatrix() const;
    // Kept from the last call until this transform or an ancestor changes.
    glm::mat4 localToWorldMatrix() const;

    // Re-parents the object (nullptr: to the scene root). With
    // keepWorldPose the world pose stays and the local pose is recomputed.
    void setParent(Transform* parent, bool keepWorldPose = true);

    // Grows whenever this transform or one of its ancestors changed; the
    // physics layer compares it to know which bodies to move.
    std::uint64_t worldChangeStamp() const;

    // The change list: while anyone watches, every transform that changes is
    // listed once, in the order of its first change, until the next
    // takeChanged. A change moves the descendants too; the reader walks them.
    // The physics layer reads it, so colliders that stay put cost nothing.
    // Watches nest; with none, nothing is listed and the list is emptied.
    static void watchChanges();
    static void unwatchChanges();
    // Hands over the list (destroyed transforms are nullptr in it) and starts
    // an empty one. `out`'s old content is dropped.
    static void takeChanged(std::vector<Transform*>& out);

    static glm::quat quatFromEuler(const glm::vec3& degrees);
    static glm::vec3 eulerFromQuat(const glm::quat& rotation);

private:
    void touch();

    SceneObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t changeStamp_ = 0;
    // Index in the change list, or notListed.
    std::size_t listed_ = notListed;
    static constexpr std::size_t notListed = static_cast<std::size_t>(-1);
    // The inverse of localToWorldMatrix(), kept like it.
    const glm::mat4& worldToLocalMatrix() const;

    // The world matrix as of worldChangeStamp() == worldMatrixStamp_, and
    // likewise its inverse and the world rotation.
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable std::uint64_t worldMatrixStamp_ = notCached;
    mutable glm::mat4 worldInverse_{1.0f};
    mutable std::uint64_t worldInverseStamp_ = notCached;
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable std::uint64_t worldRotationStamp_ = notCached;
    static constexpr std::uint64_t notCached = static_cast<std::uint64_t>(-1);
};

} // namespace engine
