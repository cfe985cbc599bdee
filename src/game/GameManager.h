#pragma once
#include "game/TriggerType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <glm/glm.hpp>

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

    void stopGame();
    void resumeGame();
    void showFailedView();
    void calsulateRebirthPoint(glm::vec3 desPoint);
    void setEndPizzaCount(int pizzaCount);
    void calcLevelScore(int pzCount);
    void dealDropPizzaToTable(int pizzaPointIndex);
    void nextLevel();
    bool isLastLevel() const;
    void GameRestart();
    void GameContiune();
    void showInterstitialAds();

    glm::vec3 getTablePizzaPos(int pizzaPointIndex) const;
    float getTableUpDistance() const;
    glm::vec3 getDrftEndPoint() const;
    int getDirectorShowPizzaCount() const;
    float getDirectorShowPizzaTime() const;
    glm::vec3 getResultParentEulerAngles() const;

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
};
