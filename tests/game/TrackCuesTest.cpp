#include "game/TrackCues.h"

#include "game/BrakeRoad.h"
#include "game/CameraControl.h"
#include "game/ChangePizzaNumber.h"
#include "game/FloatingText.h"
#include "game/FlyFist.h"
#include "game/SpeedUpRoad.h"

#include "PlayerScene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using player_test::PlayerScene;

class TrackCuesTest : public PlayerScene {
protected:
    TrackCuesTest() { loadClips(); }

    // The cue clips in the effect cache, so their plays are traced by name.
    void loadClips()
    {
        for (const char* clip : {"gate_plus", "gate_minus", "speed_up", "brake", "fist_hit", "road_down"})
            AudioManager::mDicAudio[clip] =
                engine::AudioClip::fromSamples(clip, std::vector<float>(480, 0.1f), 1, 48000);
    }

    // Every live floating word, in creation order.
    std::vector<FloatingText*> words()
    {
        std::vector<FloatingText*> found;
        for (const auto& object : world().roots())
            if (auto* word = object->getComponent<FloatingText>(); word && !object->isDestroying())
                found.push_back(word);
        return found;
    }

    // The main camera, with the camera rig on it, 6 behind and 4 above the
    // origin.
    CameraControl& makeCamera(engine::SceneObject& player)
    {
        engine::SceneObject& object = world().createObject("Camera");
        object.transform().setPosition({0, 4, -6});
        object.addComponent<engine::Camera>();
        auto* rig = object.addComponent<CameraControl>();
        rig->init(player);
        manager->mCameraControl = rig;
        return *rig;
    }
};

// Catches a prop that acts in silence or without its visual: each prop the
// player rides into plays its own clip once and leaves its cue in the world.
TEST_F(TrackCuesTest, EveryPropThePlayerEntersSoundsItsClipAndLeavesItsCue)
{
    writePizzaTemplate();
    struct Case {
        const char* name;
        std::function<void(Player&)> enter;
        const char* clip;
        const char* cue; // the object the cue leaves
    };
    const std::vector<Case> cases = {
        {"a gate that adds",
         [this](Player& p) {
             auto& gate = volume<ChangePizzaNumber>("gate", {0, -100, 0}, {1, 1, 1});
             gate.mChangeNumber = 4;
             p.dealEnterProp(&gate, TriggerType::ChangePizzaNumber);
         },
         "gate_plus", "FloatingText"},
        {"a gate that takes",
         [this](Player& p) {
             auto& gate = volume<ChangePizzaNumber>("gate", {0, -100, 0}, {1, 1, 1});
             gate.mChangeNumber = -2;
             p.dealEnterProp(&gate, TriggerType::ChangePizzaNumber);
         },
         "gate_minus", "FloatingText"},
        {"a speed-up pad",
         [this](Player& p) {
             p.dealEnterProp(&volume<SpeedUpRoad>("pad", {0, -100, 0}, {1, 1, 1}), TriggerType::SpeedUpRoad);
         },
         "speed_up", "SpeedStreaks"},
        {"the cheese puddle",
         [this](Player& p) {
             p.dealEnterProp(&volume<BrakeRoad>("puddle", {0, -100, 0}, {1, 1, 1}), TriggerType::BrakeRoad);
         },
         "brake", "CheeseSplash"},
        {"the flying fist",
         [this](Player& p) {
             p.dealEnterProp(&volume<FlyFist>("fist", {0, -100, 0}, {1, 1, 1}), TriggerType::FlyFist);
         },
         "fist_hit", "FistStars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        loadClips();
        Player& player = makePlayer();
        run();
        c.enter(player);
        run();
        EXPECT_EQ(sounds(), std::vector<std::string>{c.clip});
        engine::SceneObject* cue = world().find(c.cue);
        if (!cue)
            cue = player.sceneObject().findChild(c.cue);
        ASSERT_NE(cue, nullptr);
        if (std::string(c.cue) != "FloatingText") {
            EXPECT_NE(cue->getComponent<engine::ParticleEmitter>(), nullptr);
        }
    }
}

// Catches the gate's word showing the wrong count or colour, a word that
// never goes away, and a gate of 0 that says "+0".
TEST_F(TrackCuesTest, AGateShowsItsCountOverItselfInItsColourAndTheWordGoes)
{
    struct Case {
        int change;
        const char* text;
        glm::vec4 color;
    };
    const Case cases[] = {
        {4, "+4", TrackCues::gainColor},
        {-2, "\u22122", TrackCues::lossColor},
        {-2147483647 - 1, "\u22122147483648", TrackCues::lossColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reset();
        loadClips();
        TrackCues::gate(world(), {1, 0, 20}, c.change);
        const auto shown = words();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->text, c.text);
        EXPECT_EQ(shown[0]->color, c.color);
        EXPECT_EQ(shown[0]->anchor.x, 1.0f);
        EXPECT_GT(shown[0]->anchor.y, 2.0f) << "over the gate's board";
        run(static_cast<int>(shown[0]->lifetime / 0.02f) + 2);
        EXPECT_TRUE(words().empty());
    }
    reset();
    TrackCues::gate(world(), {0, 0, 0}, 0);
    EXPECT_TRUE(words().empty());
    EXPECT_TRUE(sounds().empty());
}

// Catches a floating word drawn where its spot is not (it follows the
// spot through the camera), one that does not pop, fade and rise, and one
// drawn while its spot is behind the camera.
TEST_F(TrackCuesTest, AFloatingWordIsDrawnOverItsSpotAndPopsRisesAndFades)
{
    engine::SceneObject& player = world().createObject("player");
    makeCamera(player);
    FloatingText& word = FloatingText::spawn(world(), "+4", {0, 2, 10}, TrackCues::gainColor);
    std::vector<float> sizes, alphas, heights;
    // Frames of the scene's 0.02 s, until just before the word's 0.9 s are up.
    for (int f = 0; f < 43; ++f) {
        run();
        sizes.push_back(word.sizeAt(static_cast<float>(screenHeight)));
        alphas.push_back(word.alpha());
        const auto& commands = engine::Canvas2D::layer(FloatingText::sortingOrder).commands();
        ASSERT_FALSE(commands.empty()) << "frame " << f;
        const engine::Rect2D box = commands.back().rect;
        EXPECT_NEAR(box.x + box.width / 2, screenWidth / 2.0f, 1.0f) << "straight ahead";
        heights.push_back(box.y);
    }
    EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()), sizes.back()) << "pops past its size";
    EXPECT_FLOAT_EQ(alphas.front(), 1.0f);
    EXPECT_LT(alphas.back(), 0.3f);
    EXPECT_LT(heights.back(), heights.front()) << "rises up the screen";

    FloatingText& behind = FloatingText::spawn(world(), "-1", {0, 2, -20}, TrackCues::lossColor);
    word.lifetime = 0.0f;
    run();
    EXPECT_TRUE(engine::Canvas2D::layer(FloatingText::sortingOrder).commands().empty());
    EXPECT_EQ(behind.text, "-1");
}

// Catches a hit that does not jolt the camera, a jolt that drifts the
// camera off its follow (it must come back to where the follow puts it),
// and the road-down's cue missing its sound or its dust.
TEST_F(TrackCuesTest, TheFistShakesTheCameraWhichSettlesBackOnItsFollow)
{
    engine::SceneObject& player = world().createObject("player");
    CameraControl& rig = makeCamera(player);
    run(5);
    const glm::vec3 still = rig.transform().position();
    TrackCues::fistHit(player);
    float largest = 0.0f;
    for (int f = 0; f < 10; ++f) {
        run();
        largest = std::max(largest, glm::length(rig.shakeOffset()));
    }
    EXPECT_GT(largest, 0.05f);
    EXPECT_NE(world().find("FloatingText"), nullptr) << "POW!";
    run(60);
    EXPECT_EQ(rig.shakeOffset(), glm::vec3(0.0f));
    EXPECT_NEAR(glm::distance(rig.transform().position(), still), 0.0f, 1e-3f);

    TrackCues::roadDown(world(), {0, 0, 30});
    run();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"fist_hit", "road_down"}));
    EXPECT_NE(world().find("RoadDust"), nullptr);
}

} // namespace
