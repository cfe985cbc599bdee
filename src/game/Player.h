#pragma once
#include "game/PhysicsStepOrder.h"
#include "game/TriggerType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace engine {
class Animator;
class Collider;
} // namespace engine
class GameManager;
class PickedPizza;
class PropTrigger;

// The rider at the root of "Prefabs/player/player". It waits for the first
// tap, then runs forward on its own and turns with the first touch's
// sideways drag; props brake it, speed it up, change its stack or push it.
// Past the end line it drifts to the level's drift end point and hands its
// pizzas to the delivery. The run is not a physics motion: position and
// heading are set each physics step; the rigid body acts only in a fall or
// under a flying fist.
//
// The template holds, on the root: this component, an animator with the
// bools "isDrift" and "isDead", a rigid body with gravity off and the body
// collider; as children "FixPoint" (the bottom of the tower) and the
// edge-check point mCheckEdge (a collider the borders watch).
//
// - start hook: finds the animator and "FixPoint"; mOriginalSpeed = mUseSpeed.
// - physics-step hook, in this order, nothing while the game is paused
//   (but a sprung tower is stopped with the rider):
//   move(), flyToTable(), speedUpMultipleDamp(), driftMove(), correctPizza().
class Player : public engine::Component {
public:
    engine::Ref<GameManager> mGameManger;
    engine::Ref<engine::SceneObject> mCheckEdge; // stored in the template
    glm::vec3 mMoveDir{0.0f, 0.0f, 1.0f};
    float mUseSpeed = 0.0f; // stored in the template: forward speed; at run time the effective speed
    float mOriginalSpeed = 0.0f;
    float mChangeScale = 10.0f;     // stored in the template: degrees per second per pixel of drag
    float mMaxRotateSpeed = 600.0f; // stored in the template
    float mRotateSpeed = 0.0f;
    glm::vec3 mRotateDir{0.0f};
    engine::Ref<engine::Animator> mAnimator;
    std::vector<engine::Ref<PickedPizza>> mPizzaLs; // bottom first
    engine::Ref<engine::SceneObject> mFixTransform;
    float mPizzaHight = 0.4f; // stored in the template
    glm::vec3 mPzDropScale{1.0f};
    int mPzDropMinRange = 500;    // stored in the template
    int mPzDropMaxRange = 10000;  // stored in the template: exclusive
    float mPzDropLostTime = 3.0f; // stored in the template
    bool mIsReachEndPoint = false;
    float mCurBrakePercent = 1.0f;
    float mCurSpeedUpMultiple = 1.0f;
    float mSpeedUpMultipleDampValue = 0.0f;
    int mSpeedUpMultipleDampTime = 0;
    float mSpeedUpDampAccumulateTime = 0.0f;
    glm::vec3 mDriftEndPos{0.0f};
    glm::vec3 mDriftCap{0.0f};
    float mDriftTime = 2.0f; // stored in the template
    float mDrifAccumulateTime = 0.0f;
    bool mIsBeginDrift = false;
    float mDropLost = 3.0f; // stored in the template
    engine::Ref<engine::SceneObject> mFirstPizza;
    bool mIsDead = false;
    // Stored in the template: the spring each pizza hangs on the one below
    // by (SwingJoint::setSpringStiffness / setSpringDamping), per pizza the
    // joint carries. 0 holds the tower rigid; a spring lets a lane change
    // bend it and it sways back.
    float mPizzaJointStiffness = 0.0f;
    float mPizzaJointDamping = 0.0f;
    // Stored in the template: the joints loosen up the stack, their spring
    // and damping halving every this many places above the bottom pizza, so
    // the top of a tall tower whips where a short tower stays firm. 0 keeps
    // every place alike.
    float mPizzaJointHalving = 0.0f;
    // Stored in the template: how fast, per second, the pizzas above the
    // bottom one lose their speed relative to it; 0 lets them sway freely.
    float mPizzaSwayDamping = 0.0f;

    GameManager* getGameManager() const { return mGameManger.get(); }
    void setGameManager(GameManager* manager) { mGameManger = manager; }
    bool IsReachEndPoint() const { return mIsReachEndPoint; }
    void setIsReachEndPoint(bool reached) { mIsReachEndPoint = reached; }
    float CurBrakePercent() const { return mCurBrakePercent; }
    void setCurBrakePercent(float percent) { mCurBrakePercent = percent; }
    float CurSpeedUpMultiple() const { return mCurSpeedUpMultiple; }
    void setCurSpeedUpMultiple(float multiple) { mCurSpeedUpMultiple = multiple; }
    bool IsDead() const { return mIsDead; }
    void setIsDead(bool dead) { mIsDead = dead; }

    // Steering and movement.
    void move();
    bool checkTouchPos() const;
    void speedUpMultipleDamp();
    void reachEndPoint();
    void driftMove();
    void fall();

    // Props: dispatch on the kind; a prop whose class is not the one `tt`
    // names is ignored with an error naming its object.
    void dealEnterProp(PropTrigger* pt, TriggerType tt);
    void dealEixtProp(PropTrigger* pt, TriggerType tt);

    // The tower.
    void pickUpPizza(engine::SceneObject& pizza);
    void addPizza(engine::SceneObject& pizza);
    bool isHave(const engine::SceneObject& pizza) const;
    void calcPizzaFixPos(engine::SceneObject& pizza);
    void setOnePizzaFixPos(engine::SceneObject& pizza, int index);
    // Links the stack's joints after `trs` joined its top.
    void setPizzaJoint(engine::SceneObject& trs);
    // The joints linked since start: one per pizza joining the top of a
    // stack, so adding n pizzas costs n links, never n².
    std::size_t stackLinksMade() const { return mStackLinksMade; }
    void removeJointComponentByIndex(int idx);
    void blockPizza(engine::Collider* cd);
    void correctPizza();

    // The delivery.
    void beginPizzaFlyToTableUp();
    void flyToTable();
    void dropPizzaToTable(int pizzaPointIndex);

    void onStart() override;
    void onPhysicsStep() override;
    int physicsStepOrder() const override { return static_cast<int>(PhysicsStepOrder::Player); }

private:
    // The prop as the class `tt` names, or nullptr (logged) when it is not one.
    template <class Prop>
    Prop* propAs(PropTrigger* pt, TriggerType tt) const;
    // A pizza-count gate: n copies of "Prefabs/prop/pisa" on top, or -n
    // pizzas off the top, destroyed at once.
    void changePizzaNumber(int change);
    // addPizza; false when the pizza was carried already or is no pizza.
    bool joinStack(engine::SceneObject& pizza);
    // joinStack without first dropping the entries of destroyed pizzas.
    bool stackPizza(engine::SceneObject& pizza);
    // Gives every carried pizza's joint the spring for its place and for
    // the pizzas it carries now; nothing without springs.
    void springPizzaJoints();
    // The share of the joint's spring and damping kept at `place` (1 for the
    // joint of the second pizza from the bottom): 1 without halving.
    float pizzaJointFirmness(std::size_t place) const;
    // The fix point's world position; the player's own without one.
    glm::vec3 fixPosition() const;
    std::size_t livePizzas() const;
    // Drops the entries of pizzas destroyed by someone else.
    void pruneDead();

    bool mReportedBadSpeed = false; // the one error line of a speed that is no number
    bool mStackLinksStale = false;  // pizzas left from below the top: every joint is linked again
    std::size_t mStackLinksMade = 0;

    // While the game is stopped: a sprung tower, which moves by its own
    // speed, stands still with the stopped rider instead of riding on.
    void holdTower();

    // Game time of the last knock-off sound; hits closer than the gap are
    // one hit.
    static constexpr double kLoseSoundGap = 0.3;
    double mLoseSoundTime = 0.0;
    bool mHasLoseSoundTime = false;
    // Radians per second, at most, of a knocked-off pizza's tumble.
    static constexpr float kKnockOffSpin = 9.0f;

    // The fix point at the last correctPizza, for the bottom pizza's speed.
    glm::vec3 mLastFixPos{0.0f};
    bool mHasLastFixPos = false;
    // The fix point's speed at the last correctPizza; a new pizza takes it.
    glm::vec3 mCarriedVelocity{0.0f};
};
