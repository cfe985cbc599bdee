#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class MeshRenderer;
class Transform;
} // namespace engine

// The component on every pizza: those the level places on the track and the
// "Prefabs/prop/pisa" copies a pizza-count gate makes. On the track it is a
// trigger without gravity; the player's body picking it up makes it part of
// the player's tower (Player::addPizza), and after the end line it flies to
// its table point (the delivery operations below, driven by the player's
// physics step).
//
// - trigger-enter hook: broadcasts CheckPickUp (the collider that entered,
//   this pizza's transform); the game manager keeps only the player's body.
class PickedPizza : public engine::Component {
public:
    engine::Ref<engine::SceneObject> mPizza;      // this pizza's own object; set when it joins the stack
    bool mIsFlyToUp = false;                      // first flight phase running
    glm::vec3 mMoveUpDir{0.0f, 1.0f, 1.0f};       // stored in the template: first phase direction, own axes
    float mUpCapFromTablePizza = 100.0f;          // stored in the template: waiting height above the table point
    float mFlyToUpBaseSpeed = 3.0f;               // stored in the template: first phase base speed
    float mFlyToUpSpeed = 0.0f;                   // first phase speed, base × (stack index + 1)
    float mFlyToUpTime = 2.0f;                    // stored in the template: first phase seconds
    float mFlyToUpAccumateTime = 0.0f;            // seconds flown in the first phase
    glm::vec3 mTablePointPos{0.0f};               // the table point this pizza goes to
    bool mIsFlytoPoint = false;                   // descent running
    glm::vec3 mMoveToPointDir{0.0f, -1.0f, 0.0f}; // stored in the template: descent direction, own axes
    float mFlyToPointSpeed = 30.0f;               // stored in the template: descent speed
    float mDropToCap = 1.0f;                      // stored in the template: snap height above the table top
    int mPizzaIndex = 0;                          // stack index when the delivery began = table point index
    // Stored in the template: the seconds a flying pizza's descent takes as
    // a glide, an eased path from wherever its drop finds it onto its table
    // point, bowing up by mGlideArc at its middle. While gliding is on
    // (above 0) a pizza whose first phase ends before its drop hovers where
    // it rose instead of moving to mUpCapFromTablePizza above its point.
    // 0: that jump and the straight fall at mFlyToPointSpeed.
    float mGlideTime = 0.0f;
    float mGlideArc = 0.0f;       // stored in the template
    glm::vec3 mGlideFrom{0.0f};   // where the glide began
    float mGlideElapsed = 0.0f;   // seconds glided
    int mPizzaBlockDownMass = 10; // stored in the template: mass once knocked off
    // Set when the delivery begins: false for a pizza beyond the level's
    // table points, which is put away (deactivated) after its first phase
    // instead of landing anywhere.
    bool mHasTablePoint = true;

    // Blob shadows of the pizza's own look: off while it is carried (the
    // tower would draw a dark ring on every pizza below), on again once it
    // leaves the stack. Only the parts the template made cast are switched.
    void setCastShadow(bool cast);

    // false: local Euler angles (0, 0, 0); true: world Euler angles = the
    // delivery area's (GameManager::getResultParentEulerAngles).
    void resetAngles(bool isResult = false);

    // The delivery, see Player::beginPizzaFlyToTableUp and dropPizzaToTable.
    // A directly shown pizza (index below the level's directly-shown count)
    // skips both flights: it is hidden high above its point when its drop
    // comes and placed on it by a timer of getDirectorShowPizzaTime().
    void setBeforeMove(glm::vec3 pizzaPointVector, int pzIndex);
    void beginFlyUp(glm::vec3 pizzaPointVector, int pzIndex);
    void flyToTableUp();
    void setFlytoTablePointStartPos();
    void flyToTablePoint();
    void setToTablePoint();

    void onTriggerEnter(engine::Collider& other) override;

private:
    bool gliding() const;
    // One step of the glide; lands the pizza when its time is up.
    void glide();

    std::vector<engine::Ref<engine::MeshRenderer>> mShadowCasters;
    bool mShadowCastersFound = false;
};
