#include "game/Player.h"

#include "audio/AudioManager.h"
#include "framework/Global.h"
#include "game/BrakeRoad.h"
#include "game/ChangePizzaNumber.h"
#include "game/FlyFist.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/MyEvent.h"
#include "game/PickedPizza.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"
#include "game/TrackCues.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tweens.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SwingJoint.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr const char* pizzaTemplate = "Prefabs/prop/pisa";
// Mass of the bottom pizza: heavy enough that the pizzas hanging on it do
// not pull it off the fix point between two corrections.
constexpr float firstPizzaMass = 10.0f;

void tracePizza(const char* op, const engine::SceneObject& pizza, std::size_t stack)
{
    engine::Trace::record("pizza")
        .field("op", op)
        .field("name", pizza.name())
        .field("stack", static_cast<std::int64_t>(stack))
        .write();
}

} // namespace

void Player::onStart()
{
    mAnimator = getComponent<engine::Animator>();
    mFixTransform = sceneObject().findChild("FixPoint");
    mOriginalSpeed = mUseSpeed;
    // The clips the run plays, loaded with the level rather than at their
    // first play in the middle of the ride.
    if (AudioManager::m_soundEnable) {
        for (const char* clip : {"finish_line", "get_pizza", "lose_pizza"})
            AudioManager::addClip(clip);
    }
    TrackCues::preload();
}

// One physics step of the player, in this order:
//   1. nothing while the game manager has the game stopped, but a sprung
//      tower is stopped too (its pizzas move by their own speed);
//   2. move(): the first tap, or steering and the forward run;
//   3. flyToTable(): the delivered pizzas' flights;
//   4. speedUpMultipleDamp(): the speed-up decay;
//   5. driftMove(): the drift past the end line, which hands the stack to
//      the delivery when it ends;
//   6. correctPizza(): the bottom pizza back onto the fix point, after the
//      player has moved, so the simulation that follows sees them together.
void Player::onPhysicsStep()
{
    GameManager* manager = GameManager::Instance();
    if (manager && manager->IsStopGame()) {
        holdTower();
        return;
    }
    move();
    flyToTable();
    speedUpMultipleDamp();
    driftMove();
    correctPizza();
}

void Player::move()
{
    if (!qvo::Global::mIsCanOperate || mIsReachEndPoint)
        return;
    GameManager* manager = GameManager::Instance();
    if (!manager)
        return;

    if (!manager->IsGameStart()) {
        if (engine::Input::touchCount() > 0 && engine::Input::getTouch(0).phase == engine::TouchPhase::Began &&
            checkTouchPos()) {
            MyEvent::Broadcast(EventId::HideStartGroup);
            manager->setIsGameStart(true);
        }
        return;
    }

    mRotateSpeed = 0.0f;
    if (engine::Input::touchCount() > 0) {
        const engine::Touch first = engine::Input::getTouch(0);
        // The drag in the UI's reference units (720 across), so a narrow
        // window steers like a wide one; movement that fell in a frame
        // without a step comes with the next step (the step view).
        if (first.phase == engine::TouchPhase::Moved) {
            const float drag = first.deltaPosition.x / engine::Screen::pixelsPerReferenceUnit();
            mRotateSpeed = std::clamp(drag * mChangeScale, -mMaxRotateSpeed, mMaxRotateSpeed);
        }
    }
    const float step = engine::Time::fixedDeltaTime();
    mUseSpeed = mOriginalSpeed * mCurBrakePercent * mCurSpeedUpMultiple;
    const glm::vec3 moveBy = mMoveDir * mUseSpeed * step;
    // The stored fields are bounded at load; should the speed still be no
    // number, the courier stays where it is rather than go nowhere at all.
    if (!std::isfinite(moveBy.x) || !std::isfinite(moveBy.y) || !std::isfinite(moveBy.z)) {
        if (!mReportedBadSpeed)
            engine::Log::error("Player: speed " + std::to_string(mUseSpeed) + " is no number; not moving");
        mReportedBadSpeed = true;
        return;
    }
    transform().translate(moveBy, engine::Space::Self);
    mRotateDir.y = mRotateSpeed * step;
    transform().rotate(mRotateDir, engine::Space::Self);
}

bool Player::checkTouchPos() const
{
    if (engine::Input::touchCount() <= 0)
        return false;
    const float y = engine::Input::getTouch(0).position.y;
    const float height = static_cast<float>(engine::Screen::height());
    return y < (height * 5.0f) / 6.0f && y > height * 0.0625f;
}

// Lowers the speed-up by a fixed amount each time a little over one second has gathered. A
// multiple of 2 with 4 ticks loses 0.5 a tick: 1.5, then 1.0, and the third tick would give 0.5,
// so the multiple is set to 1 and the remaining tick is dropped. With no ticks left the multiple
// is not touched.
void Player::speedUpMultipleDamp()
{
    if (mSpeedUpMultipleDampTime < 1)
        return;
    mSpeedUpDampAccumulateTime += engine::Time::fixedDeltaTime();
    if (mSpeedUpDampAccumulateTime <= 1.0f)
        return;
    mCurSpeedUpMultiple -= mSpeedUpMultipleDampValue;
    mSpeedUpMultipleDampTime -= 1;
    mSpeedUpDampAccumulateTime = 0.0f;
    if (mCurSpeedUpMultiple < 1.0f || mSpeedUpMultipleDampTime <= 0) {
        mCurSpeedUpMultiple = 1.0f;
        mSpeedUpMultipleDampTime = 0;
    }
}

void Player::reachEndPoint()
{
    AudioManager::playAudio("finish_line");
    mIsReachEndPoint = true;
    GameManager* manager = GameManager::Instance();
    const glm::vec3 here = transform().position();
    mDriftEndPos = manager ? manager->getDrftEndPoint() : here;
    // The drift keeps the player's own height, so mDriftCap is purely horizontal.
    mDriftEndPos.y = here.y;
    mDriftCap = mDriftEndPos - here;
    mIsBeginDrift = true;
    if (engine::Animator* animator = mAnimator.get())
        animator->setBool("isDrift", true);
    // The count leaves out destroyed pizzas, whose references may still be in the list.
    if (manager)
        manager->setEndPizzaCount(static_cast<int>(livePizzas()));
}

void Player::driftMove()
{
    if (!mIsBeginDrift)
        return;
    const float step = engine::Time::fixedDeltaTime();
    mDrifAccumulateTime += step;
    // A drift time of 0 (or less) ends the drift in this step, on the point.
    if (mDriftTime > 0.0f)
        transform().setPosition(transform().position() + mDriftCap / (mDriftTime / step));
    // Each step covers step / mDriftTime of the way, for example a fiftieth for 1 second at 0.02.
    // The strict test can allow one step too many, which setting the exact end position below
    // corrects.
    if (mDrifAccumulateTime > mDriftTime) {
        // Cleared before the delivery starts: correctPizza() runs later in this same step and
        // would otherwise pull the bottom pizza back to the fix point.
        mIsBeginDrift = false;
        transform().setPosition(mDriftEndPos);
        beginPizzaFlyToTableUp();
    }
}

void Player::fall()
{
    mIsDead = true;
    if (auto* body = getComponent<engine::RigidBody>())
        body->setUseGravity(true);
    if (engine::Animator* animator = mAnimator.get())
        animator->setBool("isDead", true);
    engine::Trace::record("player").field("op", "fall").field("stack", static_cast<std::int64_t>(livePizzas())).write();

    // The scale tween only times the fall.
    engine::Transform& self = transform();
    engine::Tweens::scaleTo(self, self.localScale(), mDropLost).setOwner(*this).onComplete([this] {
        if (engine::Animator* animator = mAnimator.get())
            animator->setEnabled(false);
        sceneObject().setActive(false);
    });

    for (const engine::Ref<PickedPizza>& ref : mPizzaLs) {
        PickedPizza* pizza = ref.get();
        if (!pizza)
            continue;
        engine::SceneObject& object = pizza->sceneObject();
        if (auto* box = object.getComponent<engine::BoxCollider>())
            box->setTrigger(false);
        if (auto* body = object.getComponent<engine::RigidBody>())
            body->setUseGravity(true);
        object.transform().setParent(nullptr, true);
        pizza->setCastShadow(true);
    }
}

template <class Prop>
Prop* Player::propAs(PropTrigger* pt, TriggerType tt) const
{
    auto* prop = dynamic_cast<Prop*>(pt);
    if (!prop)
        engine::Log::error("Player: the prop \"" + pt->sceneObject().name() + "\" is reported as a " +
                           triggerTypeName(tt) + " but is not one; ignored");
    return prop;
}

void Player::dealEnterProp(PropTrigger* pt, TriggerType tt)
{
    if (!pt)
        return;
    switch (tt) {
    case TriggerType::BrakeRoad:
        if (auto* brake = propAs<BrakeRoad>(pt, tt)) {
            mCurBrakePercent = brake->mPercent;
            TrackCues::brake(sceneObject());
        }
        break;
    case TriggerType::SpeedUpRoad:
        if (auto* speedUp = propAs<SpeedUpRoad>(pt, tt)) {
            mCurSpeedUpMultiple = speedUp->mMultiple;
            // With no decay ticks the amount is never used; leave it finite.
            mSpeedUpMultipleDampValue = speedUp->mMultipleDampTime > 0
                                            ? speedUp->mMultiple / static_cast<float>(speedUp->mMultipleDampTime)
                                            : 0.0f;
            mSpeedUpMultipleDampTime = speedUp->mMultipleDampTime;
            TrackCues::speedUp(sceneObject());
        }
        break;
    case TriggerType::ChangePizzaNumber:
        if (auto* gate = propAs<ChangePizzaNumber>(pt, tt)) {
            changePizzaNumber(gate->mChangeNumber);
            TrackCues::gate(world(), gate->transform().position(), gate->mChangeNumber);
            world().destroy(gate->sceneObject());
        }
        break;
    case TriggerType::FlyFist:
        if (auto* fist = propAs<FlyFist>(pt, tt)) {
            if (auto* body = getComponent<engine::RigidBody>()) {
                body->addForce(fist->mForceDir);
                body->setUseGravity(true);
            }
            TrackCues::fistHit(sceneObject());
        }
        break;
    case TriggerType::RoadDown:
        if (propAs<RoadDown>(pt, tt)) {
            GameManager* manager = GameManager::Instance();
            if (manager)
                manager->calsulateRebirthPoint(transform().position());
            fall();
            if (manager)
                manager->showFailedView();
        }
        break;
    }
}

// Only the brake lasts as long as the contact. The speed-up runs out through its own ticks, and
// the other props act once on entry.
void Player::dealEixtProp(PropTrigger*, TriggerType tt)
{
    if (tt == TriggerType::BrakeRoad)
        mCurBrakePercent = 1.0f;
}

void Player::changePizzaNumber(int change)
{
    if (change > ChangePizzaNumber::maxChange) {
        engine::Log::warning("Player: a gate asks for " + std::to_string(change) + " pizzas; adding " +
                             std::to_string(ChangePizzaNumber::maxChange) + ", the most one gate adds");
        change = ChangePizzaNumber::maxChange;
    }
    pruneDead();
    if (change > 0) {
        auto asset = engine::Resources::load<engine::Template>(pizzaTemplate);
        if (!asset) {
            engine::Log::error(std::string("Player: the pizza template ") + pizzaTemplate + " did not load");
            return;
        }
        for (int i = 0; i < change; ++i) {
            engine::SceneObject* pizza = asset->instantiate(world());
            if (!pizza)
                return;
            // A new copy is carried by no one, and its neighbours stay alive.
            if (stackPizza(*pizza))
                tracePizza("gate_add", *pizza, mPizzaLs.size());
        }
        return;
    }
    // -change in 64 bits: the smallest int has no positive counterpart.
    const std::int64_t wanted = -static_cast<std::int64_t>(change);
    auto count = static_cast<std::int64_t>(std::min<std::int64_t>(wanted, static_cast<std::int64_t>(mPizzaLs.size())));
    for (; count > 0; --count) {
        PickedPizza* top = mPizzaLs.back().get();
        mPizzaLs.pop_back();
        engine::SceneObject& object = top->sceneObject();
        object.transform().setParent(nullptr, true);
        tracePizza("gate_remove", object, mPizzaLs.size());
        world().destroyImmediate(object);
    }
    springPizzaJoints();
}

void Player::pickUpPizza(engine::SceneObject& pizza)
{
    AudioManager::playAudio("get_pizza");
    if (joinStack(pizza))
        tracePizza("pick_up", pizza, mPizzaLs.size());
}

void Player::addPizza(engine::SceneObject& pizza)
{
    joinStack(pizza);
}

bool Player::joinStack(engine::SceneObject& pizza)
{
    pruneDead();
    return stackPizza(pizza);
}

bool Player::stackPizza(engine::SceneObject& pizza)
{
    if (isHave(pizza))
        return false;
    auto* picked = pizza.getComponent<PickedPizza>();
    if (!picked) {
        engine::Log::error("Player: \"" + pizza.name() + "\" has no PickedPizza and cannot be stacked");
        return false;
    }
    picked->mIsFlyToUp = false;
    picked->mIsFlytoPoint = false;
    picked->mPizza = pizza;
    picked->setCastShadow(false);
    mPizzaLs.emplace_back(picked);
    picked->resetAngles(false);
    calcPizzaFixPos(pizza);
    // On a sprung tower it moves off with the tower rather than being
    // yanked from rest.
    if (auto* body = pizza.getComponent<engine::RigidBody>(); body && mPizzaJointStiffness > 0.0f)
        body->setVelocity(mCarriedVelocity);
    setPizzaJoint(pizza);
    return true;
}

bool Player::isHave(const engine::SceneObject& pizza) const
{
    // Only a stacked pizza's own PickedPizza names it; one that never was
    // is looked for no further.
    const auto* own = pizza.getComponent<PickedPizza>();
    if (own && own->mPizza.get() != &pizza)
        return false;
    return std::any_of(mPizzaLs.begin(), mPizzaLs.end(), [&pizza](const engine::Ref<PickedPizza>& ref) {
        const PickedPizza* carried = ref.get();
        return carried && carried->mPizza.get() == &pizza;
    });
}

void Player::calcPizzaFixPos(engine::SceneObject& pizza)
{
    if (mPizzaLs.size() == 1) {
        pizza.transform().setPosition(fixPosition());
        return;
    }
    setOnePizzaFixPos(pizza, static_cast<int>(mPizzaLs.size()) - 1);
}

void Player::setOnePizzaFixPos(engine::SceneObject& pizza, int index)
{
    if (index < 1 || index >= static_cast<int>(mPizzaLs.size()))
        return;
    const PickedPizza* below = mPizzaLs[static_cast<std::size_t>(index - 1)].get();
    if (!below)
        return;
    pizza.transform().setPosition(below->transform().position() + glm::vec3(0.0f, mPizzaHight, 0.0f));
}

void Player::setPizzaJoint(engine::SceneObject& trs)
{
    if (auto* body = trs.getComponent<engine::RigidBody>())
        body->setFreezeRotation(true);
    if (mPizzaLs.empty())
        return;
    if (!mFirstPizza) {
        engine::SceneObject& bottom = mPizzaLs.front()->sceneObject();
        mFirstPizza = bottom;
        if (auto* body = bottom.getComponent<engine::RigidBody>())
            body->setMass(firstPizzaMass);
    }
    // Each pizza hangs on the one below it. A pizza joining the top needs
    // only its own link; after pizzas left from below the top, every link
    // is made again.
    const std::size_t lowest = mStackLinksStale ? 1 : mPizzaLs.size() - 1;
    mStackLinksStale = false;
    for (std::size_t idx = mPizzaLs.size() - 1; idx >= lowest && idx >= 1; --idx) {
        engine::SceneObject& object = mPizzaLs[idx]->sceneObject();
        auto* joint = object.getComponent<engine::SwingJoint>();
        if (!joint)
            joint = object.addComponent<engine::SwingJoint>();
        joint->setConnectedBody(mPizzaLs[idx - 1]->getComponent<engine::RigidBody>());
        ++mStackLinksMade;
    }
    springPizzaJoints();
}

void Player::springPizzaJoints()
{
    // Each joint carries the pizzas from it to the top, so it is as much
    // stiffer, and it is looser the higher it sits (mPizzaJointHalving). A
    // tower's lower part then follows the rider firmly while its upper part
    // trails and whips, so that a lane change bends a tall tower about as far
    // as a short one.
    if (mPizzaJointStiffness <= 0.0f)
        return;
    for (std::size_t idx = 1; idx < mPizzaLs.size(); ++idx) {
        if (auto* joint = mPizzaLs[idx]->getComponent<engine::SwingJoint>()) {
            const float spring = static_cast<float>(mPizzaLs.size() - idx) * pizzaJointFirmness(idx);
            joint->setSpringStiffness(mPizzaJointStiffness * spring);
            joint->setSpringDamping(mPizzaJointDamping * spring);
        }
    }
}

float Player::pizzaJointFirmness(std::size_t place) const
{
    if (!(mPizzaJointHalving > 0.0f))
        return 1.0f;
    return std::exp2(-static_cast<float>(place) / mPizzaJointHalving);
}

void Player::removeJointComponentByIndex(int idx)
{
    if (idx < 0 || idx >= static_cast<int>(mPizzaLs.size()))
        return;
    PickedPizza* pizza = mPizzaLs[static_cast<std::size_t>(idx)].get();
    if (!pizza)
        return;
    if (auto* joint = pizza->getComponent<engine::SwingJoint>()) {
        joint->setConnectedBody(nullptr);
        // Disabled first: it lets go in this step, not at the end of the frame.
        joint->setEnabled(false);
        world().destroy(*joint);
    }
}

void Player::blockPizza(engine::Collider* cd)
{
    // Once per hit: a block touching the body and several pizzas reports
    // each contact within a few steps.
    const double now = engine::Time::time();
    if (!mHasLoseSoundTime || now - mLoseSoundTime >= kLoseSoundGap) {
        AudioManager::playAudio("lose_pizza");
        mLoseSoundTime = now;
        mHasLoseSoundTime = true;
    }
    if (!cd)
        return;
    pruneDead();
    const engine::SceneObject* touched = &cd->sceneObject();
    auto hit = std::find_if(mPizzaLs.begin(), mPizzaLs.end(),
                            [touched](const engine::Ref<PickedPizza>& ref) { return &ref->sceneObject() == touched; });
    if (hit == mPizzaLs.end())
        return;
    const float h = (*hit)->transform().position().y;
    for (int i = static_cast<int>(mPizzaLs.size()) - 1; i >= 0; --i) {
        PickedPizza* pizza = mPizzaLs[static_cast<std::size_t>(i)].get();
        if (pizza->transform().position().y < h)
            continue;
        engine::SceneObject& object = pizza->sceneObject();
        if (auto* box = object.getComponent<engine::BoxCollider>())
            box->setTrigger(false);
        removeJointComponentByIndex(i);
        if (auto* body = object.getComponent<engine::RigidBody>()) {
            body->setMass(static_cast<float>(pizza->mPizzaBlockDownMass));
            body->setUseGravity(true);
            const int b = engine::Random::range(mPzDropMinRange, mPzDropMaxRange);
            const int c = engine::Random::range(mPzDropMinRange, mPzDropMaxRange);
            const int d = engine::Random::range(mPzDropMinRange, mPzDropMaxRange);
            body->addForce(
                {-mMoveDir.x * static_cast<float>(b), static_cast<float>(d), -mMoveDir.z * static_cast<float>(c)});
            // It tumbles away rather than sliding off flat.
            body->setFreezeRotation(false);
            body->setAngularVelocity({engine::Random::range(-kKnockOffSpin, kKnockOffSpin),
                                      engine::Random::range(-kKnockOffSpin, kKnockOffSpin) * 0.3f,
                                      engine::Random::range(-kKnockOffSpin, kKnockOffSpin)});
        }
        pizza->setCastShadow(true);
        object.transform().setParent(nullptr, true);
        engine::Ref<engine::SceneObject> lost = object;
        engine::Tweens::scaleTo(object.transform(), mPzDropScale, mPzDropLostTime).onComplete([lost] {
            if (engine::SceneObject* gone = lost.get())
                gone->world().destroy(*gone);
        });
        if (static_cast<std::size_t>(i) + 1 != mPizzaLs.size())
            mStackLinksStale = true;
        mPizzaLs.erase(mPizzaLs.begin() + i);
        tracePizza("knock_off", object, mPizzaLs.size());
    }
    springPizzaJoints();
}

void Player::correctPizza()
{
    if (mIsReachEndPoint && !mIsBeginDrift)
        return;
    pruneDead();
    const glm::vec3 fix = fixPosition();
    const float step = engine::Time::fixedDeltaTime();
    if (mHasLastFixPos && step > 0.0f)
        mCarriedVelocity = (fix - mLastFixPos) / step;
    // A rigid tower (no spring in the template) is only set onto the point.
    const bool sprung = mPizzaJointStiffness > 0.0f && mHasLastFixPos && step > 0.0f;
    if (!mPizzaLs.empty() && sprung) {
        // The bottom moves with the fix point, not only set onto it, so the
        // springs above see its true speed and the tower bends only where
        // the rider speeds up, slows down or turns. The pizzas above lose
        // their speed relative to it at mPizzaSwayDamping a second: the sway
        // dies down in about 1 / mPizzaSwayDamping seconds, whatever the
        // height of the tower.
        const glm::vec3 carried = mCarriedVelocity;
        const float keep = std::exp(-std::max(mPizzaSwayDamping, 0.0f) * step);
        for (std::size_t i = 0; i < mPizzaLs.size(); ++i) {
            auto* body = mPizzaLs[i]->getComponent<engine::RigidBody>();
            if (!body)
                continue;
            body->setVelocity(i == 0 ? carried : carried + (body->velocity() - carried) * keep);
        }
    }
    // Set one step's move short of the fix point, so that the simulation,
    // moving it at the carried speed, leaves it on the point.
    if (!mPizzaLs.empty())
        mPizzaLs.front()->transform().setPosition(sprung ? fix - mCarriedVelocity * step : fix);
    mLastFixPos = fix;
    mHasLastFixPos = true;
    const glm::quat heading = transform().rotation();
    for (const engine::Ref<PickedPizza>& pizza : mPizzaLs)
        pizza->transform().setRotation(heading);
}

void Player::holdTower()
{
    if (mPizzaJointStiffness <= 0.0f || (mIsReachEndPoint && !mIsBeginDrift))
        return;
    pruneDead();
    mCarriedVelocity = glm::vec3(0.0f);
    for (const engine::Ref<PickedPizza>& pizza : mPizzaLs) {
        if (auto* body = pizza->getComponent<engine::RigidBody>())
            body->setVelocity(glm::vec3(0.0f));
    }
}

void Player::beginPizzaFlyToTableUp()
{
    if (!mIsReachEndPoint)
        return;
    pruneDead();
    GameManager* manager = GameManager::Instance();
    const Level* level = manager ? manager->mLevel.get() : nullptr;
    const std::size_t points = level ? level->mTablePizzaPointLs.size() : 0;
    for (std::size_t i = 0; i < mPizzaLs.size(); ++i) {
        PickedPizza* pizza = mPizzaLs[i].get();
        removeJointComponentByIndex(static_cast<int>(i));
        pizza->resetAngles(true);
        engine::SceneObject& object = pizza->sceneObject();
        // Disabled first so that they leave the simulation in this step.
        if (auto* body = object.getComponent<engine::RigidBody>()) {
            body->setEnabled(false);
            world().destroy(*body);
        }
        if (auto* box = object.getComponent<engine::BoxCollider>()) {
            box->setEnabled(false);
            world().destroy(*box);
        }
        pizza->mHasTablePoint = i < points;
        pizza->setCastShadow(true);
        const int index = static_cast<int>(i);
        pizza->beginFlyUp(manager ? manager->getTablePizzaPos(index) : glm::vec3(0.0f), index);
    }
}

void Player::flyToTable()
{
    for (std::size_t i = 0; i < mPizzaLs.size(); ++i) {
        // A landing may broadcast, and a listener may change the stack.
        if (i >= mPizzaLs.size())
            break;
        // Dead entries are skipped, not erased: erasing would shift the others, whose index
        // dropPizzaToTable() uses as the table point. Both flights are called in each step, and
        // each returns at once unless its flag is set.
        if (PickedPizza* pizza = mPizzaLs[i].get()) {
            pizza->flyToTableUp();
            pizza->flyToTablePoint();
        }
    }
}

void Player::dropPizzaToTable(int pizzaPointIndex)
{
    // The size is converted to int before the subtraction, so an empty tower gives -1 and every
    // index is refused.
    if (pizzaPointIndex < 0 || pizzaPointIndex > static_cast<int>(mPizzaLs.size()) - 1)
        return;
    PickedPizza* pizza = mPizzaLs[static_cast<std::size_t>(pizzaPointIndex)].get();
    // A pizza without a table point has been put away; there is nothing to land on.
    if (!pizza || !pizza->mHasTablePoint)
        return;
    GameManager* manager = GameManager::Instance();
    // A drop may come while the pizza is still climbing. The climb ends first, or flyToTableUp()
    // would go on moving it during the descent.
    pizza->mIsFlyToUp = false;
    pizza->setBeforeMove(manager ? manager->getTablePizzaPos(pizzaPointIndex) : glm::vec3(0.0f), pizzaPointIndex);
    pizza->setFlytoTablePointStartPos();
    pizza->mIsFlytoPoint = true;
}

glm::vec3 Player::fixPosition() const
{
    const engine::SceneObject* fix = mFixTransform.get();
    return fix ? fix->transform().position() : transform().position();
}

std::size_t Player::livePizzas() const
{
    return static_cast<std::size_t>(std::count_if(mPizzaLs.begin(), mPizzaLs.end(),
                                                  [](const engine::Ref<PickedPizza>& ref) { return ref.isAlive(); }));
}

void Player::pruneDead()
{
    const auto dead = std::remove_if(mPizzaLs.begin(), mPizzaLs.end(),
                                     [](const engine::Ref<PickedPizza>& ref) { return !ref.isAlive(); });
    if (dead != mPizzaLs.end())
        mStackLinksStale = true;
    mPizzaLs.erase(dead, mPizzaLs.end());
}
