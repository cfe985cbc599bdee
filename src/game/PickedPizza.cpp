/*
 * Carries a pizza from the stack to its point on a delivery table. beginFlyUp detaches it and
 * stores its target and index, flyToTableUp lifts it, setFlytoTablePointStartPos chooses where the
 * descent begins, and flyToTablePoint brings it down by a straight drop or a timed glide. Directly
 * shown pizzas skip both flights and are placed by a timer. Each of these ways lands through
 * setToTablePoint, which announces the landing on the event bus.
 */
#include "game/PickedPizza.h"

#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tweens.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace {

// Directly shown pizzas are the first getDirectorShowPizzaCount() of the stack.
bool directlyShown(int pizzaIndex)
{
    const GameManager* manager = GameManager::Instance();
    return manager && pizzaIndex < manager->getDirectorShowPizzaCount();
}

float tableUpDistance()
{
    const GameManager* manager = GameManager::Instance();
    return manager ? manager->getTableUpDistance() : 0.0f;
}

} // namespace

void PickedPizza::setCastShadow(bool cast)
{
    // The list is taken once, before the first change, so a renderer that cast no shadow then is
    // not switched on by a later call.
    if (!mShadowCastersFound) {
        mShadowCastersFound = true;
        for (engine::MeshRenderer* look : sceneObject().getComponentsInChildren<engine::MeshRenderer>(true)) {
            if (look->castShadow)
                mShadowCasters.emplace_back(look);
        }
    }
    for (const engine::Ref<engine::MeshRenderer>& ref : mShadowCasters) {
        if (engine::MeshRenderer* look = ref.get())
            look->castShadow = cast;
    }
}

void PickedPizza::resetAngles(bool isResult)
{
    if (!isResult) {
        transform().setLocalEulerAngles(glm::vec3(0.0f));
        return;
    }
    const GameManager* manager = GameManager::Instance();
    transform().setEulerAngles(manager ? manager->getResultParentEulerAngles() : glm::vec3(0.0f));
}

void PickedPizza::setBeforeMove(glm::vec3 pizzaPointVector, int pzIndex)
{
    mPizzaIndex = pzIndex;
    mTablePointPos = pizzaPointVector;
    transform().setParent(nullptr, true);
    // The flights translate in the object's own axes, so the angles set here also decide which way
    // it travels.
    resetAngles(true);
}

void PickedPizza::beginFlyUp(glm::vec3 pizzaPointVector, int pzIndex)
{
    setBeforeMove(pizzaPointVector, pzIndex);
    mIsFlyToUp = true;
    // Needs the index that setBeforeMove has just stored. Index 0 rises at the base speed and
    // index 3 at four times that, which spreads the stack out.
    mFlyToUpSpeed = mFlyToUpBaseSpeed * static_cast<float>(mPizzaIndex + 1);
}

void PickedPizza::flyToTableUp()
{
    if (!mIsFlyToUp)
        return;
    if (directlyShown(mPizzaIndex)) {
        mIsFlyToUp = false;
        if (!mHasTablePoint)
            sceneObject().setActive(false);
        return;
    }
    const float step = engine::Time::fixedDeltaTime();
    transform().translate(mMoveUpDir * mFlyToUpSpeed * step, engine::Space::Self);
    mFlyToUpAccumateTime += step;
    // A gliding pizza is left where the rise ended, because setFlytoTablePointStartPos takes its
    // current position as the start of the glide.
    if (mFlyToUpAccumateTime > mFlyToUpTime) {
        mIsFlyToUp = false;
        if (!mHasTablePoint)
            sceneObject().setActive(false);
        else if (!gliding())
            transform().setPosition(mTablePointPos + glm::vec3(0.0f, mUpCapFromTablePizza, 0.0f));
    }
}

void PickedPizza::setFlytoTablePointStartPos()
{
    if (!directlyShown(mPizzaIndex)) {
        if (gliding()) {
            mGlideFrom = transform().position();
            mGlideElapsed = 0.0f;
        } else {
            transform().setPosition(mTablePointPos + glm::vec3(0.0f, mUpCapFromTablePizza, 0.0f));
        }
        return;
    }
    // Out of sight until the timer places it.
    transform().setPosition(mTablePointPos + glm::vec3(0.0f, mUpCapFromTablePizza * 10.0f, 0.0f));
    const GameManager* manager = GameManager::Instance();
    const float seconds = manager ? manager->getDirectorShowPizzaTime() : 0.0f;
    // The tween's completion is what lands a directly shown pizza; flyToTablePoint merely clears
    // its flag for one.
    engine::Tweens::scaleTo(transform(), glm::vec3(1.0f), seconds).setOwner(*this).onComplete([this] {
        setToTablePoint();
    });
}

void PickedPizza::flyToTablePoint()
{
    if (!mIsFlytoPoint)
        return;
    if (directlyShown(mPizzaIndex)) {
        mIsFlytoPoint = false;
        return;
    }
    if (gliding()) {
        glide();
        return;
    }
    transform().translate(mMoveToPointDir * mFlyToPointSpeed * engine::Time::fixedDeltaTime(), engine::Space::Self);
    // Only height is tested, and the snap corrects the rest. With a point at y 2, a rise of 1 and
    // mDropToCap 0.5, it lands once below 3.5 and is set to 3.
    if (transform().position().y < tableUpDistance() + mTablePointPos.y + mDropToCap) {
        setToTablePoint();
        mIsFlytoPoint = false;
    }
}

bool PickedPizza::gliding() const
{
    return mGlideTime > 0.0f;
}

void PickedPizza::glide()
{
    mGlideElapsed += engine::Time::fixedDeltaTime();
    const float u = std::min(mGlideElapsed / mGlideTime, 1.0f);
    if (u >= 1.0f) {
        setToTablePoint();
        mIsFlytoPoint = false;
        return;
    }
    // Smoothstep along the way, a parabola over it: it sets off and arrives
    // gently, and comes down onto the table rather than sliding on.
    const float along = u * u * (3.0f - 2.0f * u);
    // Worked out anew each step, so the glide follows a change in the table's rise. Halfway, at u
    // = 0.5, along is 0.25 · 2 = 0.5 and the arc adds its full height, mGlideArc.
    const glm::vec3 landing = mTablePointPos + glm::vec3(0.0f, tableUpDistance(), 0.0f);
    transform().setPosition(glm::mix(mGlideFrom, landing, along) +
                            glm::vec3(0.0f, mGlideArc * 4.0f * u * (1.0f - u), 0.0f));
}

void PickedPizza::setToTablePoint()
{
    // The rise is added to the stored point itself, so a second call without a new setBeforeMove
    // would put the pizza higher by the rise again.
    mTablePointPos.y += tableUpDistance();
    transform().setPosition(mTablePointPos);
    if (engine::SceneObject* look = sceneObject().findChild("pisa 1")) {
        if (auto* animator = look->getComponent<engine::Animator>())
            animator->setEnabled(true);
    }
    MyEvent::Broadcast(EventId::ShowBlast, mPizzaIndex);
}

void PickedPizza::onTriggerEnter(engine::Collider& other)
{
    // Handlers must take exactly these two pointer types; one declared with a base class pointer
    // would be skipped without a message.
    MyEvent::Broadcast(EventId::CheckPickUp, &other, &transform());
}
