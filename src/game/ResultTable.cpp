/*
 * Raises a delivery table to its end height and keeps its animators off until they are wanted. The
 * start hook must run while the table still stands at its lower position, since the target is
 * measured from there. Physics steps then do nothing until mIsBeginUp is set; the step that
 * arrives clears it again.
 */
#include "game/ResultTable.h"

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <string>

namespace {

// The table rises until it is this far past its target, then settles on it.
constexpr float overshoot = 0.5f;

} // namespace

void ResultTable::enableAllAnimator(bool bEnable)
{
    for (const engine::Ref<engine::Animator>& ref : mAnimatros) {
        if (engine::Animator* animator = ref.get())
            animator->setEnabled(bEnable);
    }
}

void ResultTable::onStart()
{
    mUpToPos = transform().position() + glm::vec3(0.0f, mUpDistance, 0.0f);
    mAnimatros.clear();
    for (engine::Animator* animator : sceneObject().getComponentsInChildren<engine::Animator>(false))
        mAnimatros.emplace_back(animator);
    enableAllAnimator(false);
    for (int i = 0; i < 2; ++i) {
        const std::string name = "firework" + std::to_string(i + 1);
        if (const engine::SceneObject* point = sceneObject().findChild(name))
            mBlastPos[static_cast<std::size_t>(i)] = point->transform().position();
        else
            engine::Log::warning("ResultTable \"" + sceneObject().name() + "\" has no child " + name +
                                 "; its confetti goes off at the origin");
    }
}

void ResultTable::onPhysicsStep()
{
    if (!mIsBeginUp)
        return;
    transform().translate(mUpDir * mUpSpeed * engine::Time::fixedDeltaTime(), engine::Space::Self);
    // With mUpDistance 50 and a start at y = 0, the table climbs past 50.5 and is then put back at
    // exactly 50.
    if (transform().position().y - mUpToPos.y > overshoot) {
        mIsBeginUp = false;
        transform().setPosition(mUpToPos);
    }
}
