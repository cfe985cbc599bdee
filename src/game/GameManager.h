#pragma once
#include "game/TriggerType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace engine {
class Collider;
class Transform;
} // namespace engine
class CameraControl;
class Level;
class Player;
class PropTrigger;
class RoadDown;

// Runs one attempt at one level. It sits on the game scene's camera object,
// so every load of "Game" makes a new one; restart and next level load the
// scene again. The player, the level, the camera rig and the screens reach
// the attempt through Instance().
//
// - creation hook: Instance, the once-per-process boot, audio set-up, the
//   shared package "Panels/common".
// - start hook: the main screen, the level of the saved index, the player,
//   the camera rig, then the bus handlers.
// - destruction hook: removes its handlers; clears Instance if it is this.
//   A pending interstitial request is dropped with it.
//
// A start that cannot build its level (no level row for the saved index, a
// level or player template that cannot be loaded, a level that breaks a
// level rule it could never end with: LevelRules) reports one error naming
// the file and the row or object through DataError and ends the run with
// status 3. The rules a level can live with are error lines, and it plays.
// Restart and next level on the last level reload it at the same index.
class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> mInstance;

    engine::Ref<Player> mPlayer;
    engine::Ref<Level> mLevel;
    engine::Ref<GameManager> mGameManager;
    engine::Ref<CameraControl> mCameraControl;
    bool mIsStopGame = false;
    bool isVictory = true;
    bool isGameEnd = false;
    bool isGameStart = false;
    int mCurLevelScore = 0;

    static GameManager* Instance() { return mInstance.get(); }
    bool IsStopGame() const { return mIsStopGame; }
    void setIsStopGame(bool stop) { mIsStopGame = stop; }
    bool IsVictory() const { return isVictory; }
    void setIsVictory(bool victory) { isVictory = victory; }
    bool IsGameEnd() const { return isGameEnd; }
    void setIsGameEnd(bool end) { isGameEnd = end; }
    bool IsGameStart() const { return isGameStart; }
    void setIsGameStart(bool start) { isGameStart = start; }
    int CurLevelScore() const { return mCurLevelScore; }
    void setCurLevelScore(int score) { mCurLevelScore = score; }

    // The scene that restart and next level load again.
    static constexpr const char* kGameScene = "Game";
    static constexpr const char* kPlayerTemplate = "Prefabs/player/player";
    static constexpr const char* kConfettiTemplate = "Prefabs/effect/ConfettiBlast";
    // A burst is over by then; its object is destroyed so that a long
    // finale does not keep every burst it made.
    static constexpr float kConfettiSeconds = 4.0f;
    static constexpr const char* kCommonPackage = "Panels/common";
    // The on-screen notice of a save that failed: an OverlayText of this name.
    static constexpr const char* kSaveProblemNotice = "saveProblemNotice";

    // Pause / resume (the main screen's settings button, the settings dialog).
    void stopGame();
    void resumeGame();
    // The failure by a road-down trap (called by the player): once per
    // failure, clears the level's player and broadcasts GameFailed.
    void showFailedView();
    // Picks the rebirth point nearest desPoint (3D; ties keep the earlier)
    // into Level::RebirthTrans. A level without points falls back to the
    // player's start.
    void calsulateRebirthPoint(glm::vec3 desPoint);
    // Called by the player at the end line with the pizzas it carries.
    void setEndPizzaCount(int pizzaCount);
    // Adds the score of pzCount pizzas to mCurLevelScore.
    void calcLevelScore(int pzCount);
    void dealDropPizzaToTable(int pizzaPointIndex);
    // Next button: advances and saves the level index, then reloads the
    // scene; on the last level reloads it at the same index, saving nothing.
    void nextLevel();
    bool isLastLevel() const;
    // Back buttons: reloads the scene at the same level; never saves.
    void GameRestart();
    // After a rewarded video: closes the dialog and puts a new player at the
    // chosen rebirth point. Before any failure there is none: a warning and
    // nothing else.
    void GameContiune();
    // 2 s after an outcome: an interstitial on level indexes 2 and >= 4.
    void showInterstitialAds();
    // The score of one end line for pzCount pizzas (integer arithmetic).
    static int levelScore(int pzCount);

    // Why a level just built from its template cannot be played at all
    // (its Level is disabled, or two of its pizza pickups overlap); "" when
    // it can. The start refuses such a level, and so does F5's reload.
    static std::string levelRefusal(const Level& level);

    // Who is asked for the interstitial; AdsScript::RequestInterstitial
    // unless a test puts a recorder in (an empty function restores it).
    static void setInterstitialRequester(std::function<void()> requester);

    glm::vec3 getTablePizzaPos(int pizzaPointIndex) const;
    float getTableUpDistance() const;
    glm::vec3 getDrftEndPoint() const;
    int getDirectorShowPizzaCount() const;
    float getDirectorShowPizzaTime() const;
    glm::vec3 getResultParentEulerAngles() const;

    // The contacts the handlers keep: a collider on the current player's own
    // object (its body). The edge-check point, pizzas, props and a falling
    // road section are not the player; nullptr is not either.
    bool isPlayerBody(const engine::Collider* cd) const;

    // Bus handlers.
    void checkEdge(engine::Collider* cd);
    void pickUp(engine::Collider* cd, engine::Transform* tf);
    void block(engine::Collider* cd);
    void dealEndPoint(engine::Collider* cd);
    void dealEnterProp(PropTrigger* pt, engine::Collider* cd, TriggerType tt);
    void dealEixtProp(PropTrigger* pt, engine::Collider* cd, TriggerType tt);
    void collectRoadDown(RoadDown* rd);
    void GameVictory();
    void GameFaild();
    void showBlast(int pizzaIndex);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    // False (reported, the run ending) when the level cannot be built.
    bool buildLevel();
    // Reports every level rule `level` breaks (an error line each, and a
    // "level_rule" trace line); false, the run ending with status 3, when
    // one of them keeps the level from ever ending.
    bool keepsLevelRules(const Level& level, const std::string& file);
    engine::SceneObject* makePlayer(const glm::vec3* position, const glm::quat* rotation);
    void subscribe();
    void unsubscribe();
    void loadGameScene();
    // Tells the player, on screen, that progress cannot be saved, while the
    // last save of the run failed; takes the notice away once one works.
    void showSaveProblem();

    // Where the first player of this load stood: the rebirth point of a
    // level without any.
    glm::vec3 mStartPos{0.0f};
    glm::quat mStartRot{1.0f, 0.0f, 0.0f, 0.0f};
    // A failure has chosen where a continue puts the player.
    bool mRebirthChosen = false;
    bool mSubscribed = false;
};
