/*
 * Stores a local pose per object and derives the world pose from the chain of parents. The local
 * setters end in touch(), which takes the next value of a shared counter; the cached world getters
 * compare the highest stamp along the chain with the one their result was made at, and recompute
 * on a difference. World setters convert into the parent's space and go through the local setters.
 * The caches are filled inside const getters without a lock, so even reads from several threads
 * need ordering from outside.
 */
#include "platform/core/Transform.h"

#include "platform/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {
namespace {

// Shared by all transforms, so a new stamp is higher than every stamp given before it, on
// whichever transform. 0 means never changed.
std::uint64_t changeCounter = 0;

// The change list, made on the first watch and never freed, so transforms
// destroyed during static destruction still find it.
std::vector<Transform*>* changedList = nullptr;
int changeWatchers = 0;

float wrapDegrees(float degrees)
{
    // fmod keeps the sign: -90 stays -90 and becomes 270 below. A tiny negative angle would round
    // up to 360 itself, so values from 359.9999 on are read as 0.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    if (wrapped >= 359.9999f)
        wrapped = 0.0f;
    return wrapped;
}

} // namespace

Transform* Transform::parent() const
{
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

Transform::~Transform()
{
    // The slot is emptied, not erased, because the other listed transforms hold their indexes into
    // the list. Pointers already handed out by takeChanged are not cleared here.
    if (listed_ != notListed)
        (*changedList)[listed_] = nullptr;
}

void Transform::touch()
{
    changeStamp_ = ++changeCounter;
    // The test of listed_ keeps a transform in the list once, however often it changes between two
    // reads.
    if (listed_ == notListed && changeWatchers > 0) {
        listed_ = changedList->size();
        changedList->push_back(this);
    }
}

void Transform::watchChanges()
{
    if (!changedList)
        changedList = new std::vector<Transform*>();
    ++changeWatchers;
}

void Transform::unwatchChanges()
{
    // A call without a matching watch is ignored. Only the last watcher to leave goes on to empty
    // the list.
    if (changeWatchers == 0 || --changeWatchers > 0)
        return;
    for (Transform* transform : *changedList) {
        if (transform)
            transform->listed_ = notListed;
    }
    changedList->clear();
}

void Transform::takeChanged(std::vector<Transform*>& out)
{
    out.clear();
    if (!changedList)
        return;
    out.swap(*changedList);
    // Unmarked so that their next change lists them again, in the new list.
    for (Transform* transform : out) {
        if (transform)
            transform->listed_ = notListed;
    }
}

std::uint64_t Transform::worldChangeStamp() const
{
    // With an own stamp of 5 and a parent's of 9 the result is 9; moving either one next yields a
    // stamp above 9, so the maximum grows with any change in the chain.
    std::uint64_t stamp = changeStamp_;
    for (const Transform* p = parent(); p; p = p->parent())
        stamp = std::max(stamp, p->changeStamp_);
    return stamp;
}

glm::quat Transform::quatFromEuler(const glm::vec3& degrees)
{
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: z, then x, then y. eulerFromQuat relies on this order.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::eulerFromQuat(const glm::quat& rotation)
{
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // m[2][1] is -sin x. Rounding can push it slightly past 1, where asin would give NaN, hence
    // the clamp.
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    // x comes out between -90 and 90 before wrapping, so angles may read back as another triple
    // for the same rotation: (100, 0, 0) returns as (80, 180, 180).
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Within about a quarter of a degree of x = 90 or -90, y and z turn about nearly the same
        // axis and cannot be told apart. z is set to 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    const glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    return {wrapDegrees(degrees.x), wrapDegrees(degrees.y), wrapDegrees(degrees.z)};
}

glm::vec3 Transform::localEulerAngles() const
{
    return eulerFromQuat(localRotation_);
}

void Transform::setLocalPosition(const glm::vec3& position)
{
    localPosition_ = position;
    touch();
}

void Transform::setLocalRotation(const glm::quat& rotation)
{
    localRotation_ = glm::normalize(rotation);
    touch();
}

void Transform::setLocalScale(const glm::vec3& scale)
{
    localScale_ = scale;
    touch();
}

void Transform::setLocalEulerAngles(const glm::vec3& degrees)
{
    setLocalRotation(quatFromEuler(degrees));
}

glm::mat4 Transform::localMatrix() const
{
    // Built as translation * rotation * scale, so a point is scaled first and moved last.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const
{
    // Any change of this transform or an ancestor (a reparent included)
    // stamps it anew, so an equal stamp means the same matrix.
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp != worldMatrixStamp_) {
        const Transform* p = parent();
        // The parent call uses the parent's own cache, so siblings share the work done for their
        // ancestors.
        worldMatrix_ = p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
        worldMatrixStamp_ = stamp;
    }
    return worldMatrix_;
}

glm::vec3 Transform::position() const
{
    const Transform* p = parent();
    // The own rotation and scale do not affect the own position, so the parent's matrix is enough.
    return p ? glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

const glm::mat4& Transform::worldToLocalMatrix() const
{
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp != worldInverseStamp_) {
        worldInverse_ = glm::inverse(localToWorldMatrix());
        worldInverseStamp_ = stamp;
    }
    // The reference points into the cache, whose content changes with the next recomputation.
    return worldInverse_;
}

glm::quat Transform::rotation() const
{
    const Transform* p = parent();
    if (!p)
        return localRotation_;
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp != worldRotationStamp_) {
        // Multiplied from rotations alone rather than read from the world matrix, so scale cannot
        // distort it.
        worldRotation_ = glm::normalize(p->rotation() * localRotation_);
        worldRotationStamp_ = stamp;
    }
    return worldRotation_;
}

glm::vec3 Transform::eulerAngles() const
{
    return eulerFromQuat(rotation());
}

glm::vec3 Transform::lossyScale() const
{
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& position)
{
    const Transform* p = parent();
    setLocalPosition(p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(position, 1.0f)) : position);
}

void Transform::setRotation(const glm::quat& rotation)
{
    const Transform* p = parent();
    // World rotation is parent * local, so local is inverse(parent) * world.
    setLocalRotation(p ? glm::inverse(p->rotation()) * rotation : rotation);
}

void Transform::setEulerAngles(const glm::vec3& degrees)
{
    setRotation(quatFromEuler(degrees));
}

void Transform::setPositionAndRotation(const glm::vec3& position, const glm::quat& rotation)
{
    setPosition(position);
    setRotation(rotation);
}

void Transform::translate(const glm::vec3& delta, Space space)
{
    // The delta is turned but not scaled: one unit along an own axis is one world unit at any
    // scale.
    const glm::vec3 worldDelta = space == Space::Self ? rotation() * delta : delta;
    setPosition(position() + worldDelta);
}

void Transform::rotate(const glm::vec3& eulerDegrees, Space space)
{
    const glm::quat delta = quatFromEuler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * delta);
    else
        setRotation(delta * rotation());
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp)
{
    const glm::vec3 direction = target - position();
    // Closer than 1e-6 units there is no usable direction, and the rotation stays as it is.
    if (glm::dot(direction, direction) < 1e-12f)
        return;
    const glm::vec3 forwardAxis = glm::normalize(direction);
    glm::vec3 upAxis = worldUp;
    // An up vector almost parallel to the view direction would make the cross product vanish.
    // Looking straight up, forward is (0, 1, 0), so z serves as up instead of y.
    if (std::abs(glm::dot(glm::normalize(worldUp), forwardAxis)) > 0.9999f)
        upAxis = std::abs(forwardAxis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 rightAxis = glm::normalize(glm::cross(upAxis, forwardAxis));
    const glm::vec3 trueUp = glm::cross(forwardAxis, rightAxis);
    // The columns are the images of x, y and z, matching right, up and forward.
    setRotation(glm::quat_cast(glm::mat3(rightAxis, trueUp, forwardAxis)));
}

glm::vec3 Transform::transformDirection(const glm::vec3& direction) const
{
    return rotation() * direction;
}

glm::vec3 Transform::inverseTransformDirection(const glm::vec3& direction) const
{
    return glm::inverse(rotation()) * direction;
}

glm::vec3 Transform::transformPoint(const glm::vec3& point) const
{
    return glm::vec3(localToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& point) const
{
    return glm::vec3(worldToLocalMatrix() * glm::vec4(point, 1.0f));
}

void Transform::setParent(Transform* newParent, bool keepWorldPose)
{
    owner_->setParent(newParent ? &newParent->sceneObject() : nullptr, keepWorldPose);
}

} // namespace engine
