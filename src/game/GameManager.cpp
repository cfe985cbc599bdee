/*
 * Drives one run of a level from the load of the game scene to its outcome. The creation hook does
 * the once-per-process boot and sets up the audio sources; the start hook then builds the level,
 * the player and the camera, and subscribes to the game's events last. From there the handlers
 * pass trigger events on to the player, level and camera, whose references are tested before use
 * because any of them may be gone. A failure or victory opens the settlement dialog. A continue
 * replaces the player inside the same level, while a restart or the next level loads the scene
 * again.
 */
#include "game/GameManager.h"

#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "game/CameraControl.h"
#include "game/GameLoader.h"
#include "game/Level.h"
#include "game/LevelRules.h"
#include "game/MyEvent.h"
#include "game/Player.h"
#include "game/PickedPizza.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/render/OverlayText.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/ui/UiPackages.h"
#include "screens/ui_main.h"
#include "screens/ui_settlement.h"
#include "services/AdsScript.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Here the path is only put into messages. The boot's table reader is not given it, so changing it
// does not change which table is read.
constexpr const char* kLevelTable = "xmlData/level.xml";

// The world box of a pizza pickup's trigger, turned and scaled with it.
struct PickupBox {
    // Opposite corners of an upright box in world space, low being the smaller value on every
    // axis. The overlap tests rely on that order.
    glm::vec3 low, high;
    const engine::SceneObject* pizza;
};

// The first two pizza pickups of `level` whose trigger boxes overlap, or
// nothing. Pickups piled at one spot make every pair of their triggers a
// contact on every physics step (a thousand of them: half a million), so a
// level is refused for the first overlap. Sorted along x, each box is held
// against the ones that start before it ends: n log n, and it stops at the
// first overlap.
std::optional<std::pair<const engine::SceneObject*, const engine::SceneObject*>>
overlappingPickups(const engine::SceneObject& level)
{
    std::vector<PickupBox> boxes;
    for (const PickedPizza* pizza : level.getComponentsInChildren<PickedPizza>(true)) {
        const auto* box = pizza->getComponent<engine::BoxCollider>();
        // A pizza without a trigger box has no pickup contact to pile up, so it takes no part in
        // the check.
        if (!box || !box->isTrigger())
            continue;
        const glm::mat4 toWorld = pizza->transform().localToWorldMatrix();
        const glm::vec3 middle = glm::vec3(toWorld * glm::vec4(box->center(), 1.0f));
        // Half the size of the upright box that encloses the turned trigger: each local axis adds
        // the absolute value of its world direction times half the box's length along it. A 2 x 1
        // x 1 box turned a quarter about y, unscaled, gives 0.5, 0.5, 1. The absolute value keeps
        // a negative scale or direction from shrinking the sum.
        glm::vec3 half(0.0f);
        for (int axis = 0; axis < 3; ++axis)
            half += glm::abs(glm::vec3(toWorld[axis])) * (box->size()[axis] * 0.5f);
        boxes.push_back({middle - half, middle + half, &pizza->sceneObject()});
    }
    std::sort(boxes.begin(), boxes.end(), [](const PickupBox& a, const PickupBox& b) { return a.low.x < b.low.x; });
    // The boxes are in order of low.x, so once one starts at or past the end of box i, the later
    // ones do too and the inner loop can stop. With x ranges 0 to 1, 0.5 to 1.5 and 2 to 3, the
    // first box is held against the second only. The comparisons are strict: boxes that merely
    // share a face do not overlap.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].low.x < boxes[i].high.x; ++j) {
            const PickupBox& a = boxes[i];
            const PickupBox& b = boxes[j];
            if (a.low.y < b.high.y && b.low.y < a.high.y && a.low.z < b.high.z && b.low.z < a.high.z)
                return std::pair{a.pizza, b.pizza};
        }
    }
    return std::nullopt;
}

// The static lives inside the function, so it is made on first use and can be set before there is
// a GameManager. It outlasts each manager, so a requester stays in force across scene loads.
std::function<void()>& interstitialRequester()
{
    static std::function<void()> requester;
    return requester;
}

// Adds the fields to the caller's record without writing it; the caller may add more and must call
// write itself.
void tracePosition(engine::Trace::Record& record, const glm::vec3& p)
{
    record.field("x", p.x).field("y", p.y).field("z", p.z);
}

// Control comes back to the caller after this request, so each caller follows it with its own null
// or false return to stop building.
void endRun()
{
    engine::Platform::quitWithStatus(qvo::Common::DataError::kExitStatus);
}

} // namespace

engine::Ref<GameManager> GameManager::mInstance;

// An empty function takes the requester away again, and showInterstitialAds goes back to
// AdsScript.
void GameManager::setInterstitialRequester(std::function<void()> requester)
{
    interstitialRequester() = std::move(requester);
}

void GameManager::stopGame()
{
    mIsStopGame = true;
}
void GameManager::resumeGame()
{
    mIsStopGame = false;
}

void GameManager::showFailedView()
{
    // Traced before the isGameEnd test, so a road section that falls after the run is over still
    // leaves a record, but raises no second failure.
    engine::Trace::record("fall").field("cause", "road-down").write();
    if (isGameEnd)
        return;
    // No rebirth point is chosen on this path. A later continue works only if the level already
    // holds one or calsulateRebirthPoint has run.
    if (Level* level = mLevel.get())
        level->clearPlayer();
    MyEvent::Broadcast(EventId::GameFailed);
    isGameEnd = true;
}

void GameManager::calsulateRebirthPoint(glm::vec3 desPoint)
{
    Level* level = mLevel.get();
    if (!level)
        return;
    // Set even when the level turns out to have no usable point. GameContiune then knows that a
    // null point means the player's start position, and not that nothing has failed yet.
    mRebirthChosen = true;
    const int count = level->getRebirthTransCount();
    int chosen = -1;
    float best = 0.0f;
    for (int i = 0; i < count; ++i) {
        const engine::SceneObject* point = level->getRebirthTrans(i);
        if (!point)
            continue;
        const float d = glm::distance(desPoint, point->transform().position());
        // The first point present is taken whatever its distance, so best needs no large starting
        // value. The comparison is strict, so a tie keeps the lower index: distances 5, 3, 3
        // choose index 1. If every entry is null, chosen stays -1 and is traced as such.
        if (chosen < 0 || d < best) {
            chosen = i;
            best = d;
        }
    }
    auto record = engine::Trace::record("rebirth");
    record.field("index", chosen);
    if (chosen >= 0) {
        engine::SceneObject* point = level->getRebirthTrans(chosen);
        level->setRebirthTrans(point);
        tracePosition(record, point->transform().position());
    } else {
        // Reported at init; the continue goes back to the player's start.
        level->setRebirthTrans(nullptr);
        tracePosition(record, mStartPos);
    }
    record.write();
}

void GameManager::setEndPizzaCount(int pizzaCount)
{
    if (Level* level = mLevel.get())
        level->setEndPizzaCount(pizzaCount);
    // The score is added even when the level is gone. It adds to the running total, so a second
    // call for the same finish would count the pizzas twice.
    calcLevelScore(pizzaCount);
}

// The k-th pair is worth 20 times k, up to 200 from the tenth pair on, and a pizza left over is
// worth half of what the next pair would bring. Five pizzas give 20 + 40 for two pairs and 30 for
// the odd one, 90 in all; 21 give 1100 for ten pairs and 100 more, 1200. Zero or a negative count
// scores nothing.
int GameManager::levelScore(int pzCount)
{
    if (pzCount <= 0)
        return 0;
    const int pairs = pzCount / 2;
    int sum = 0;
    for (int k = 1; k <= pairs; ++k)
        sum += k <= 10 ? 20 * k : 200;
    if (pzCount % 2 == 1)
        sum += pzCount <= 19 ? pairs * 10 + 10 : 100;
    return sum;
}

void GameManager::calcLevelScore(int pzCount)
{
    const int added = levelScore(pzCount);
    mCurLevelScore += added;
    engine::Trace::record("score")
        .field("pizzas", pzCount)
        .field("added", added)
        .field("total", mCurLevelScore)
        .write();
}

void GameManager::dealDropPizzaToTable(int pizzaPointIndex)
{
    if (Player* player = mPlayer.get())
        player->dropPizzaToTable(pizzaPointIndex);
}

bool GameManager::isLastLevel() const
{
    // The row count stands for the last id plus one, which holds while ids run from 0 without
    // gaps: with three rows, index 2 is the last since 2 + 1 reaches 3. The 64-bit sum keeps the
    // largest int index from overflowing, and an empty table makes any index from 0 up the last.
    const auto rows = static_cast<std::int64_t>(qvo::Common::GameConfigData::m_levelDatas.size());
    return static_cast<std::int64_t>(PlayerData::mCurLevel) + 1 >= rows;
}

void GameManager::loadGameScene()
{
    if (engine::Engine* engine = engine::Engine::current())
        engine->loadScene(kGameScene);
}

void GameManager::nextLevel()
{
    // The last level is played again; the saved index never passes the
    // last row.
    if (!isLastLevel()) {
        // The boot does not run again on a scene load, so the next onStart takes its level from
        // this value in memory. It is raised before the save so that the file holds the new level
        // as well.
        PlayerData::mCurLevel += 1;
        PlayerData::saveToFile();
    }
    // The next load shows the notice again if this save failed.
    loadGameScene();
}

// The level index is left alone, so the reload builds the same level again.
void GameManager::GameRestart()
{
    loadGameScene();
}

void GameManager::GameContiune()
{
    Level* level = mLevel.get();
    engine::SceneObject* point = level ? level->RebirthTrans() : nullptr;
    // A null point alone is no reason to refuse: after a failure in a level without rebirth
    // points, the player goes back to mStartPos and mStartRot. The continue is ignored only when
    // there is no level or no failure has chosen yet.
    if (!level || (!point && !mRebirthChosen)) {
        engine::Log::warning("GameManager: a continue before any failure has no rebirth point; ignored");
        return;
    }
    MyEvent::Broadcast(EventId::DestroyView);
    // Cleared so that the next fall is announced again; checkEdge and showFailedView raise
    // GameFailed only while this is false.
    isGameEnd = false;
    if (Player* old = mPlayer.get())
        world().destroy(old->sceneObject());
    // If makePlayer fails below, the handlers find no player instead of the one just destroyed.
    mPlayer.reset();

    const glm::vec3 position = point ? point->transform().position() : mStartPos;
    const glm::quat rotation = point ? point->transform().rotation() : mStartRot;
    engine::SceneObject* player = makePlayer(&position, &rotation);
    auto record = engine::Trace::record("continue");
    record.field("ok", player != nullptr);
    tracePosition(record, position);
    record.write();
    // makePlayer has already reported the reason and asked for the run to end. The trace record
    // above is written either way, with ok telling which it was.
    if (!player)
        return;
    if (CameraControl* camera = mCameraControl.get())
        camera->init(*player, true);
    level->setPlay(*player);
}

void GameManager::showInterstitialAds()
{
    // Indexes 0, 1 and 3 request nothing; index 2 and all from 4 up do. The index is read when
    // this runs, not when the outcome handlers schedule it.
    const int index = PlayerData::mCurLevel;
    if (index != 2 && index < 4)
        return;
    if (interstitialRequester())
        interstitialRequester()();
    else
        AdsScript::RequestInterstitial();
}

// This getter and the ones after it answer zero when there is no level. Zero is also a possible
// real value, so a caller cannot tell the two apart from the result.
glm::vec3 GameManager::getTablePizzaPos(int pizzaPointIndex) const
{
    return mLevel ? mLevel->getTablePizzaPos(pizzaPointIndex) : glm::vec3(0.0f);
}
float GameManager::getTableUpDistance() const
{
    return mLevel ? mLevel->getTableUpDistance() : 0.0f;
}
glm::vec3 GameManager::getDrftEndPoint() const
{
    return mLevel ? mLevel->getDrftEndPoint() : glm::vec3(0.0f);
}
int GameManager::getDirectorShowPizzaCount() const
{
    return mLevel ? mLevel->DirectorShowPizzaCount() : 0;
}
float GameManager::getDirectorShowPizzaTime() const
{
    return mLevel ? mLevel->DirectorShowPizzaTime() : 0.0f;
}
glm::vec3 GameManager::getResultParentEulerAngles() const
{
    return mLevel ? mLevel->getResultParentEulerAngles() : glm::vec3(0.0f);
}

// The player's own body: the collider on the player's root object. Its
// edge-check point, its pizzas and a falling road section are not it.
bool GameManager::isPlayerBody(const engine::Collider* cd) const
{
    // A true answer also means that mPlayer is set, which is why the handlers use mPlayer directly
    // after this test.
    const Player* player = mPlayer.get();
    return cd && player && &cd->sceneObject() == &player->sceneObject();
}

void GameManager::checkEdge(engine::Collider* cd)
{
    Player* player = mPlayer.get();
    if (!cd || !player || !player->mCheckEdge || &cd->sceneObject() != player->mCheckEdge.get() ||
        player->IsReachEndPoint())
        return;
    // Chosen before the failure is broadcast, so a continue from the settlement dialog finds its
    // point ready. The edge-check point's own position is the one measured from.
    calsulateRebirthPoint(cd->transform().position());
    engine::Trace::record("fall").field("cause", "edge").write();
    player->fall();
    // The edge may be reported again after the run has ended. The point and the fall are then
    // dealt with once more, but the failure is announced once per run.
    if (!isGameEnd) {
        MyEvent::Broadcast(EventId::GameFailed);
        isGameEnd = true;
    }
    if (CameraControl* camera = mCameraControl.get())
        camera->setStopFollowPlayer(true);
}

void GameManager::pickUp(engine::Collider* cd, engine::Transform* tf)
{
    if (tf && isPlayerBody(cd))
        mPlayer->pickUpPizza(tf->sceneObject());
}

// Unlike pickUp, this is not narrowed to the player's body: whatever collider the event carries
// goes to the player.
void GameManager::block(engine::Collider* cd)
{
    if (Player* player = mPlayer.get())
        player->blockPizza(cd);
}

void GameManager::dealEndPoint(engine::Collider* cd)
{
    // A player already dead does not finish the level by sliding or falling into the end trigger.
    if (!isPlayerBody(cd) || mPlayer->IsDead())
        return;
    mPlayer->reachEndPoint();
    CameraControl* camera = mCameraControl.get();
    Level* level = mLevel.get();
    if (camera && level) {
        camera->setEndFollowPoint(level->mEndFollowPoint.get());
        camera->setStopFollowPlayer(true);
        camera->setBenginFollowEndPoint(true);
    }
}

// Props entered after the end point are ignored, but dealEixtProp has no such test, so a player
// who reached the end while inside a prop still gets the matching exit.
void GameManager::dealEnterProp(PropTrigger* pt, engine::Collider* cd, TriggerType tt)
{
    if (isPlayerBody(cd) && !mPlayer->IsReachEndPoint())
        mPlayer->dealEnterProp(pt, tt);
}

void GameManager::dealEixtProp(PropTrigger* pt, engine::Collider* cd, TriggerType tt)
{
    if (isPlayerBody(cd))
        mPlayer->dealEixtProp(pt, tt);
}

void GameManager::collectRoadDown(RoadDown* rd)
{
    if (Level* level = mLevel.get())
        level->collectRoadDown(rd);
}

void GameManager::GameVictory()
{
    // Set before the dialog opens. Both outcomes open it with the same argument, so that argument
    // does not tell victory from failure.
    isVictory = true;
    engine::Trace::record("outcome")
        .field("result", "victory")
        .field("level", PlayerData::mCurLevel)
        .field("score", mCurLevelScore)
        .write();
    ui_settlement::showDialog(2);
    schedule("showInterstitialAds", 2.0f, [this] { showInterstitialAds(); });
}

void GameManager::GameFaild()
{
    isVictory = false;
    engine::Trace::record("outcome")
        .field("result", "failure")
        .field("level", PlayerData::mCurLevel)
        .field("score", mCurLevelScore)
        .write();
    ui_settlement::showDialog(2);
    schedule("showInterstitialAds", 2.0f, [this] { showInterstitialAds(); });
}

void GameManager::showBlast(int pizzaIndex)
{
    // The confetti of a table goes off once, when the pizza of its first
    // point lands; with two points to a table, points 2k and 2k + 1 are
    // table k's. A table with more points bursts over itself all the same.
    Level* level = mLevel.get();
    if (!level || !level->isFirstPointOfItsTable(pizzaIndex))
        return;
    const int table = level->tableOfPizzaPoint(pizzaIndex);
    const std::array<glm::vec3, 2> positions = level->getBlastPos(table);
    for (std::size_t j = 0; j < positions.size(); ++j) {
        // The two positions use two templates, the base name followed by 0 and by 1. One that is
        // missing costs only its own burst; the other burst and the table's animators still run.
        const std::string path = kConfettiTemplate + std::to_string(j);
        const auto confetti = engine::Resources::load<engine::Template>(path);
        if (!confetti) {
            engine::Log::warning("GameManager: no confetti template " + path);
            continue;
        }
        engine::Ref<engine::SceneObject> blast =
            confetti->instantiate(world(), positions[j], glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The callback holds its own reference and tests it, because the confetti may have been
        // destroyed by other means before the delay is over.
        schedule("clearConfetti", kConfettiSeconds, [this, blast] {
            if (engine::SceneObject* over = blast.get())
                world().destroy(*over);
        });
    }
    level->enableAllAnimator(table);
}

// Brings the notice into line with the last save result: at most one object, found by its name, is
// made, reused or removed. It must run after the load and save it reports on, hence its place
// after the boot in onCreate.
void GameManager::showSaveProblem()
{
    engine::SceneObject* shown = world().find(kSaveProblemNotice);
    const std::string& problem = PlayerData::lastSaveProblem();
    if (problem.empty()) {
        if (shown)
            world().destroy(*shown);
        return;
    }
    if (!shown)
        shown = &world().createObject(kSaveProblemNotice);
    auto* notice = shown->getComponent<engine::OverlayText>();
    if (!notice)
        notice = shown->addComponent<engine::OverlayText>();
    notice->text = "Your progress cannot be saved: " + problem +
                   ". Free some space on the disk, or check that the game's data folder can be written.";
    notice->position = {16.0f, 16.0f};
    notice->width = 560.0f;
    notice->size = 22.0f;
    notice->color = {1.0f, 1.0f, 1.0f, 1.0f};
    notice->backgroundColor = {0.75f, 0.12f, 0.1f, 0.9f};
    notice->sortingOrder = 1000;
    engine::Trace::record("notice").field("text", notice->text).write();
}

void GameManager::onCreate()
{
    mInstance = this;
    // initData sets this flag itself as its first step, so later loads of the scene skip the boot.
    // Its result is not needed here, since onStart looks at whether the engine was asked to quit.
    if (!qvo::Global::mInitRes) {
        qvo::Global::mIsShowLogo = true;
        qvo::Common::GameLoader::initData();
        if (PlayerData::mIsNewPlayer) {
            // Cleared and saved at once, so a run cut short does not leave the player marked as
            // new at the next start.
            PlayerData::mIsNewPlayer = false;
            PlayerData::saveToFile();
        }
    }
    showSaveProblem();

    engine::AudioSource* music = nullptr;
    if (engine::Camera* camera = engine::Camera::main()) {
        music = camera->getComponent<engine::AudioSource>();
        if (!music)
            music = camera->sceneObject().addComponent<engine::AudioSource>();
    }
    if (music)
        music->setVolume(PlayerData::m_musicVolume);
    // These are plain pointers to components of the current scene, so they are set again on every
    // load. Without a main camera the default player is null.
    AudioManager::m_defaultPlayer = music;
    AudioManager::m_weatherPlayer = sceneObject().addComponent<engine::AudioSource>();

    mGameManager = this;
    isGameStart = false;
    engine::UiPackages::addPackage(kCommonPackage);
}

// Position and rotation go together: give both or neither, as the rotation is read whenever a
// position is given. With neither, the template's own placing is used. Null means that the reason
// has been reported and the end of the run requested.
engine::SceneObject* GameManager::makePlayer(const glm::vec3* position, const glm::quat* rotation)
{
    const auto asset = engine::Resources::load<engine::Template>(kPlayerTemplate);
    if (!asset) {
        qvo::Common::DataError::report(std::string(kPlayerTemplate) + ".template",
                                       engine::Resources::exists(kPlayerTemplate, engine::Template::fileExtensions())
                                           ? "the player template cannot be read"
                                           : "the player template does not exist");
        endRun();
        return nullptr;
    }
    engine::SceneObject* object =
        position ? asset->instantiate(world(), *position, *rotation) : asset->instantiate(world());
    Player* player = object ? object->getComponent<Player>() : nullptr;
    if (!player) {
        qvo::Common::DataError::report(std::string(kPlayerTemplate) + ".template",
                                       "the player template has no Player component at its root");
        if (object)
            world().destroy(*object);
        endRun();
        return nullptr;
    }
    mPlayer = player;
    // mGameManager is filled in by onCreate, so no player can be made before that hook has run.
    player->setGameManager(mGameManager.get());
    return object;
}

bool GameManager::buildLevel()
{
    const auto& table = qvo::Common::GameConfigData::m_levelDatas;
    // A saved index past the table's last row (a table that has since lost
    // rows) is the last level, as a negative one is the first: the player
    // keeps playing rather than being locked out at every start. A level
    // asked for by --level that is not there is a mistake, and refused below.
    if (!table.empty() && PlayerData::mCurLevel > table.rbegin()->first && !qvo::Common::GameLoader::startLevelId()) {
        engine::Log::warning("save file " + PlayerData::saveFilePath() + " holds level index " +
                             std::to_string(PlayerData::mCurLevel) + ", past the last row (id " +
                             std::to_string(table.rbegin()->first) + ") of " + kLevelTable +
                             "; playing the last level");
        // Only the value in memory changes; nothing is saved here. With last id 4, a saved 9 plays
        // level 4.
        PlayerData::mCurLevel = table.rbegin()->first;
    }
    const int index = PlayerData::mCurLevel;
    const auto row = table.find(index);
    if (row == table.end()) {
        const std::string asked = qvo::Common::GameLoader::startLevelId()
                                      ? std::string("asked for by --level")
                                      : "for the saved level index (" + PlayerData::saveFilePath() + ")";
        qvo::Common::DataError::report(kLevelTable, "no level row with id " + std::to_string(index) + " " + asked +
                                                        "; the table has " + std::to_string(table.size()) +
                                                        (table.size() == 1 ? " row" : " rows"));
        endRun();
        return false;
    }
    const std::string& path = row->second.mPrefab;
    const std::string file = path + ".template";
    const std::string which = " (level id " + std::to_string(index) + " in " + kLevelTable + ")";
    const auto asset = engine::Resources::load<engine::Template>(path);
    if (!asset) {
        qvo::Common::DataError::report(file, (engine::Resources::exists(path, engine::Template::fileExtensions())
                                                  ? "the level template cannot be read"
                                                  : "the level template does not exist") +
                                                 which);
        endRun();
        return false;
    }
    engine::SceneObject* object = asset->instantiate(world());
    Level* level = object ? object->getComponent<Level>() : nullptr;
    if (!level) {
        qvo::Common::DataError::report(file, "the level template has no Level component at its root" + which);
        if (object)
            world().destroy(*object);
        endRun();
        return false;
    }
    // Checked before mLevel is set and before init, so a refused level is destroyed without the
    // rest of the manager ever having seen it.
    if (const std::string refusal = levelRefusal(*level); !refusal.empty()) {
        qvo::Common::DataError::report(file, refusal + which);
        world().destroy(*object);
        endRun();
        return false;
    }
    mLevel = level;
    // Set ahead of init so that the name is already there while init runs.
    level->mSourceName = file;
    level->init();
    // These rules are checked on the initialised level. On a fatal one mLevel stays set and the
    // object stays in the world, but false keeps onStart from adding a player.
    return keepsLevelRules(*level, file);
}

// An empty string means the level is accepted; otherwise the text is the first reason found, ready
// for the caller to add the level's id.
std::string GameManager::levelRefusal(const Level& level)
{
    // A disabled Level never moves its guide: a run that never ends.
    if (!level.enabled())
        return "the Level component at its root is disabled (enabled=\"false\"); the run could never end";
    if (const auto overlap = overlappingPickups(level.sceneObject()))
        return "pizzas '" + overlap->first->name() + "' and '" + overlap->second->name() +
               "' overlap (their pickup boxes touch); place each pizza apart from the others";
    return "";
}

bool GameManager::keepsLevelRules(const Level& level, const std::string& file)
{
    std::string fatal;
    for (const LevelRules::Violation& broken : LevelRules::check(level)) {
        engine::Trace::record("level_rule")
            .field("file", file)
            .field("object", broken.object)
            .field("problem", broken.problem)
            .field("fatal", broken.fatal)
            .write();
        // The first fatal problem is kept for the report and every other one is logged, later
        // fatal ones included: for fatal A, minor B and fatal C, A is reported while B and C go to
        // the log. The report waits until the loop is over, so that all of them are traced first.
        if (broken.fatal && fatal.empty())
            fatal = broken.object + ": " + broken.problem;
        else
            engine::Log::error(file + ": " + broken.object + ": " + broken.problem);
    }
    if (fatal.empty())
        return true;
    qvo::Common::DataError::report(file, fatal);
    endRun();
    return false;
}

void GameManager::onStart()
{
    // A boot that ended the run leaves nothing to build.
    if (const engine::Engine* engine = engine::Engine::current(); engine && engine->quitRequested())
        return;

    ui_main::showView(0);
    if (!buildLevel())
        return;
    engine::SceneObject* player = makePlayer(nullptr, nullptr);
    if (!player)
        return;
    // Kept as the place a continue falls back to when the level has no rebirth point, so it is
    // taken before the player has moved.
    mStartPos = player->transform().position();
    mStartRot = player->transform().rotation();
    mLevel->setPlay(*player);

    CameraControl* camera = sceneObject().addComponent<CameraControl>();
    camera->init(*player);
    mCameraControl = camera;

    // Last, so that no handler is called through these subscriptions before the level, player and
    // camera exist. The early returns above leave mSubscribed false, and onDestroy then has
    // nothing to take back.
    subscribe();
}

// The order of subscription is the order in which handlers of one event
// run; the road-down props announce themselves after this start hook.
void GameManager::subscribe()
{
    MyEvent::AddListener(EventId::CheckEdge, this, &GameManager::checkEdge);
    MyEvent::AddListener(EventId::CheckPickUp, this, &GameManager::pickUp);
    MyEvent::AddListener(EventId::CheckBlock, this, &GameManager::block);
    MyEvent::AddListener(EventId::CheckEndPoint, this, &GameManager::dealEndPoint);
    MyEvent::AddListener(EventId::DropPizzaToTable, this, &GameManager::dealDropPizzaToTable);
    MyEvent::AddListener(EventId::CheckEnterProp, this, &GameManager::dealEnterProp);
    MyEvent::AddListener(EventId::CheckExitProp, this, &GameManager::dealEixtProp);
    MyEvent::AddListener(EventId::BornRoadDown, this, &GameManager::collectRoadDown);
    MyEvent::AddListener(EventId::GameVictory, this, &GameManager::GameVictory);
    MyEvent::AddListener(EventId::GameFailed, this, &GameManager::GameFaild);
    MyEvent::AddListener(EventId::Restart, this, &GameManager::GameRestart);
    MyEvent::AddListener(EventId::Contiune, this, &GameManager::GameContiune);
    MyEvent::AddListener(EventId::ShowBlast, this, &GameManager::showBlast);
    mSubscribed = true;
}

// Mirrors subscribe line for line. A listener added there needs its counterpart here, or the event
// would go on holding a manager that has been destroyed.
void GameManager::unsubscribe()
{
    if (!mSubscribed)
        return;
    MyEvent::RemoveListener(EventId::CheckEdge, this, &GameManager::checkEdge);
    MyEvent::RemoveListener(EventId::CheckPickUp, this, &GameManager::pickUp);
    MyEvent::RemoveListener(EventId::CheckBlock, this, &GameManager::block);
    MyEvent::RemoveListener(EventId::CheckEndPoint, this, &GameManager::dealEndPoint);
    MyEvent::RemoveListener(EventId::DropPizzaToTable, this, &GameManager::dealDropPizzaToTable);
    MyEvent::RemoveListener(EventId::CheckEnterProp, this, &GameManager::dealEnterProp);
    MyEvent::RemoveListener(EventId::CheckExitProp, this, &GameManager::dealEixtProp);
    MyEvent::RemoveListener(EventId::BornRoadDown, this, &GameManager::collectRoadDown);
    MyEvent::RemoveListener(EventId::GameVictory, this, &GameManager::GameVictory);
    MyEvent::RemoveListener(EventId::GameFailed, this, &GameManager::GameFaild);
    MyEvent::RemoveListener(EventId::Restart, this, &GameManager::GameRestart);
    MyEvent::RemoveListener(EventId::Contiune, this, &GameManager::GameContiune);
    MyEvent::RemoveListener(EventId::ShowBlast, this, &GameManager::showBlast);
    mSubscribed = false;
}

void GameManager::onDestroy()
{
    unsubscribe();
    // A newer manager may have put itself in mInstance already, so only this one's own entry is
    // cleared.
    if (mInstance.get() == this)
        mInstance.reset();
}
