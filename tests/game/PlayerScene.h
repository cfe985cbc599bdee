#pragma once
// The player's tests: the track scene with input, a game manager and a
// level that tests fill in by hand (their own start hooks never run: both
// sit on inactive objects), a player built like its template, pizzas built
// like theirs, the three sounds, and the trace in a temporary file.

#include "TrackScene.h"

#include "audio/AudioManager.h"
#include "framework/Global.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/PickedPizza.h"
#include "game/Player.h"
#include "game/ResultTable.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchTracker.h"
#include "platform/physics/SwingJoint.h"
#include "platform/render/RenderComponents.h"

#include <fstream>
#include <string>
#include <vector>

namespace player_test {

class PlayerScene : public track_test::TrackScene {
protected:
    static constexpr int screenWidth = 720;
    static constexpr int screenHeight = 1280;

    engine::InputSystem input;
    engine::TweenManager tweens;
    GameManager* manager = nullptr;
    Level* level = nullptr;

    PlayerScene()
    {
        engine.addSystem(input);
        engine.addSystem(tweens);
        engine::registerRenderComponents();
        engine::registerAnimComponents();
        engine::Input::reset();
        engine::Screen::setSize(screenWidth, screenHeight);
        engine::Random::seed(1);
        qvo::Global::mIsCanOperate = true;

        reset();
    }

    // A fresh scene: the objects, the sounds, the input and the trace.
    void reset()
    {
        engine::Trace::close();
        world().destroyAllExceptKept();
        engine::Input::reset();
        engine::Screen::setSize(screenWidth, screenHeight);
        AudioManager::mDicAudio.clear();
        AudioManager::m_soundEnable = true;
        AudioManager::m_soundVolume = 1.0f;
        for (const char* clip : {"finish_line", "get_pizza", "lose_pizza"})
            AudioManager::mDicAudio[clip] =
                engine::AudioClip::fromSamples(clip, std::vector<float>(480, 0.1f), 1, 48000);
        AudioManager::m_defaultPlayer = world().createObject("Main Camera").addComponent<engine::AudioSource>();

        engine::SceneObject& managerObject = world().createObject("GameManager");
        managerObject.setActive(false);
        manager = managerObject.addComponent<GameManager>();
        GameManager::mInstance = manager;
        engine::SceneObject& levelObject = world().createObject("Level");
        levelObject.setActive(false);
        level = levelObject.addComponent<Level>();
        manager->mLevel = level;

        engine::Trace::open((root / "trace.jsonl").string());
    }

    ~PlayerScene() override
    {
        engine::Screen::setSize(540, 960); // as a new process has it
        engine::Trace::close();
        GameManager::mInstance.reset();
        AudioManager::m_defaultPlayer.reset();
        AudioManager::mDicAudio.clear();
        engine::Input::reset();
        qvo::Global::mIsCanOperate = false;
        world().destroyAllExceptKept();
        engine.removeSystem(tweens);
        engine.removeSystem(input);
    }

    // A player as "Prefabs/player/player" holds it: body, animator, the fix
    // point 1.2 above the root and the edge-check point ahead of it.
    Player& makePlayer(glm::vec3 position = glm::vec3(0.0f), float speed = 10.0f)
    {
        engine::SceneObject& o = world().createObject("player");
        o.transform().setPosition(position);
        o.addComponent<engine::Animator>();
        auto* body = o.addComponent<engine::RigidBody>();
        body->setUseGravity(false);
        o.addComponent<engine::BoxCollider>()->setSize({1, 1, 1});
        world().createObject("FixPoint", &o).transform().setLocalPosition({0, 1.2f, 0});
        engine::SceneObject& edge = world().createObject("edge", &o);
        edge.transform().setLocalPosition({0, 0.1f, 0.6f});
        edge.addComponent<engine::BoxCollider>()->setSize(glm::vec3(0.2f));
        auto* player = o.addComponent<Player>();
        player->mUseSpeed = speed;
        player->mCheckEdge = edge;
        manager->mPlayer = player;
        return *player;
    }

    // A pizza as "Prefabs/prop/pisa" holds it: a trigger box, a body with
    // gravity off, and the look "pisa 1" with its animator off.
    engine::SceneObject& makePizza(const std::string& name, glm::vec3 position = {0, 0, 50},
                                   engine::SceneObject* parent = nullptr)
    {
        engine::SceneObject& o = world().createObject(name, parent);
        o.transform().setPosition(position);
        auto* box = o.addComponent<engine::BoxCollider>();
        box->setSize({0.5f, 0.2f, 0.5f});
        box->setTrigger(true);
        o.addComponent<engine::RigidBody>()->setUseGravity(false);
        o.addComponent<PickedPizza>();
        engine::SceneObject& look = world().createObject("pisa 1", &o);
        look.addComponent<engine::Animator>()->setEnabled(false);
        return o;
    }

    // The same pizza as a template, for the gates.
    void writePizzaTemplate()
    {
        writeTemplate("Prefabs/prop/pisa",
                      "<template><object name=\"pisa\">"
                      "<component type=\"BoxCollider\" size=\"0.5 0.2 0.5\" isTrigger=\"true\"/>"
                      "<component type=\"RigidBody\" useGravity=\"false\"/>"
                      "<component type=\"PickedPizza\"/>"
                      "<object name=\"pisa 1\"><component type=\"Animator\" enabled=\"false\"/></object>"
                      "</object></template>");
    }

    // A stack of `count` pizzas picked up in one step, named p0, p1, ...
    std::vector<engine::SceneObject*> stack(Player& player, int count)
    {
        std::vector<engine::SceneObject*> pizzas;
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& pizza = makePizza("p" + std::to_string(i));
            player.addPizza(pizza);
            pizzas.push_back(&pizza);
        }
        return pizzas;
    }

    // Presses the first finger at (x, y) and settles it into a frame.
    void press(float x, float y) { engine::Input::tracker().press(0, {x, y}); }
    void moveTo(float x, float y) { engine::Input::tracker().move(0, {x, y}); }
    void release() { engine::Input::tracker().release(0); }

    // Starts the run as a valid tap does, and lifts the finger again.
    void startRun()
    {
        press(360, 640);
        run();
        release();
        run();
    }

    // The trace lines written so far that contain `needle`.
    std::vector<std::string> traceLines(const std::string& needle) const
    {
        std::ifstream in(root / "trace.jsonl");
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);) {
            if (line.find(needle) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    // The clips played one-shot so far, in order.
    std::vector<std::string> sounds() const
    {
        std::vector<std::string> clips;
        for (const std::string& line : traceLines("\"op\":\"oneshot\"")) {
            const std::string key = "\"clip\":\"";
            const std::size_t at = line.find(key);
            if (at == std::string::npos)
                continue;
            const std::size_t from = at + key.size();
            clips.push_back(line.substr(from, line.find('"', from) - from));
        }
        return clips;
    }
};

inline float horizontalDistance(glm::vec3 a, glm::vec3 b)
{
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace player_test
