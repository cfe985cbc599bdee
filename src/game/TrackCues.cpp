#include "game/TrackCues.h"

#include "audio/AudioManager.h"
#include "game/CameraControl.h"
#include "game/FloatingText.h"
#include "game/GameManager.h"
#include "platform/anim/Tweens.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ParticleEmitter.h"

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace {

constexpr const char* kClips[] = {"gate_plus", "gate_minus", "speed_up", "brake", "fist_hit", "road_down"};

// Destroys `object` after `seconds` of game time; a scale tween to its own
// scale times it, so it stops with the object.
void destroyLater(engine::SceneObject& object, float seconds)
{
    engine::Ref<engine::SceneObject> later(&object);
    engine::Tweens::scaleTo(object.transform(), object.transform().localScale(), seconds).onComplete([later] {
        if (engine::SceneObject* over = later.get())
            over->world().destroy(*over);
    });
}

// A particle burst on a new object at `at`; the object goes once the last
// particle has had time to fade, `seconds` on.
engine::ParticleEmitter& effect(engine::World& world, const char* name, glm::vec3 at, float seconds)
{
    engine::SceneObject& object = world.createObject(name);
    object.transform().setPosition(at);
    auto* emitter = object.addComponent<engine::ParticleEmitter>();
    destroyLater(object, seconds);
    return *emitter;
}

void shakeCamera(float amplitude, float seconds)
{
    GameManager* manager = GameManager::Instance();
    if (!manager)
        return;
    if (CameraControl* camera = manager->mCameraControl.get())
        camera->shake(amplitude, seconds);
}

} // namespace

void TrackCues::preload()
{
    if (!AudioManager::m_soundEnable)
        return;
    for (const char* clip : kClips)
        AudioManager::addClip(clip);
}

void TrackCues::gate(engine::World& world, glm::vec3 gate, int change)
{
    if (change == 0)
        return;
    const bool gain = change > 0;
    AudioManager::playAudio(gain ? "gate_plus" : "gate_minus");
    // U+2212, the minus sign, reads better at this size than a hyphen.
    const std::string text =
        gain ? "+" + std::to_string(change) : "\u2212" + std::to_string(-static_cast<long long>(change));
    FloatingText::spawn(world, text, gate + glm::vec3(0.0f, 3.6f, 0.0f), gain ? gainColor : lossColor);
}

void TrackCues::speedUp(engine::SceneObject& player)
{
    AudioManager::playAudio("speed_up");
    // Streaks: an emitter riding on the player, its up axis turned to point
    // backwards, bursting every few frames for a second. Particles live in
    // world space, so they trail behind the rider towards the camera.
    engine::World& world = player.world();
    engine::SceneObject& object = world.createObject("SpeedStreaks");
    object.transform().setParent(&player.transform(), false);
    object.transform().setLocalPosition({0.0f, 0.9f, -0.4f});
    object.transform().setLocalRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
    auto* streaks = object.addComponent<engine::ParticleEmitter>();
    streaks->count = 9;
    streaks->lifetime = 0.4f;
    streaks->speedMin = 12.0f;
    streaks->speedMax = 20.0f;
    streaks->spread = 35.0f;
    streaks->gravity = 0.0f;
    streaks->drag = 0.0f;
    streaks->colors = {glm::vec3(1.0f), glm::vec3(1.0f, 0.9f, 0.45f), glm::vec3(0.6f, 0.9f, 1.0f)};
    streaks->sizeStart = 0.3f;
    streaks->sizeEnd = 0.05f;
    streaks->repeatInterval = 0.04f;
    streaks->seed = 0x5eed;
    destroyLater(object, 1.0f);
}

void TrackCues::brake(engine::SceneObject& player)
{
    AudioManager::playAudio("brake");
    engine::ParticleEmitter& splash =
        effect(player.world(), "CheeseSplash", player.transform().position() + glm::vec3(0.0f, 0.15f, 0.0f), 1.2f);
    splash.count = 28;
    splash.lifetime = 0.7f;
    splash.speedMin = 2.5f;
    splash.speedMax = 4.5f;
    splash.spread = 55.0f;
    splash.gravity = 12.0f;
    splash.drag = 0.5f;
    splash.colors = {glm::vec3(1.0f, 0.82f, 0.22f), glm::vec3(1.0f, 0.72f, 0.12f), glm::vec3(1.0f, 0.9f, 0.5f)};
    splash.sizeStart = 0.2f;
    splash.sizeEnd = 0.1f;
    splash.seed = 0xc4ee5e;
}

void TrackCues::fistHit(engine::SceneObject& player)
{
    AudioManager::playAudio("fist_hit");
    shakeCamera(0.35f, 0.4f);
    const glm::vec3 at = player.transform().position() + glm::vec3(0.0f, 1.2f, 0.0f);
    // Over the rider's head, smaller than a gate's count, so the rider
    // stays in sight.
    FloatingText& pow =
        FloatingText::spawn(player.world(), "POW!", at + glm::vec3(0.0f, 1.6f, 0.0f), {1.0f, 0.85f, 0.25f, 1.0f});
    pow.lifetime = 0.7f;
    pow.rise = 1.0f;
    pow.heightShare = 0.06f;
    engine::ParticleEmitter& stars = effect(player.world(), "FistStars", at, 1.0f);
    stars.count = 22;
    stars.lifetime = 0.55f;
    stars.speedMin = 3.0f;
    stars.speedMax = 6.0f;
    stars.spread = 180.0f;
    stars.gravity = 3.0f;
    stars.drag = 2.0f;
    stars.colors = {glm::vec3(1.0f), glm::vec3(1.0f, 0.85f, 0.25f)};
    stars.sizeStart = 0.22f;
    stars.sizeEnd = 0.05f;
    stars.seed = 0xf157;
}

void TrackCues::roadDown(engine::World& world, glm::vec3 section)
{
    AudioManager::playAudio("road_down");
    shakeCamera(0.18f, 0.6f);
    engine::ParticleEmitter& dust = effect(world, "RoadDust", section + glm::vec3(0.0f, 0.3f, 0.0f), 2.0f);
    dust.count = 60;
    dust.lifetime = 1.3f;
    dust.speedMin = 1.5f;
    dust.speedMax = 4.0f;
    dust.spread = 80.0f;
    dust.gravity = 2.0f;
    dust.drag = 1.5f;
    dust.colors = {glm::vec3(0.62f, 0.58f, 0.52f), glm::vec3(0.48f, 0.44f, 0.4f), glm::vec3(0.75f, 0.7f, 0.62f)};
    dust.sizeStart = 0.35f;
    dust.sizeEnd = 0.6f;
    dust.seed = 0xd057;
}
