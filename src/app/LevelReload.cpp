#include "app/LevelReload.h"

#include "data/PlayerData.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "framework/common/GameXmlLoader.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/LevelRules.h"
#include "platform/anim/Tweens.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <map>

namespace {

constexpr const char* kNoticeName = "levelReloadNotice";

// The first error logged while it lives.
class FirstError {
public:
    FirstError()
        : id_(engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
              if (level == engine::LogLevel::Error && first_.empty())
                  first_ = message;
          }))
    {}
    ~FirstError() { engine::Log::unsubscribe(id_); }
    const std::string& text() const { return first_; }

private:
    std::string first_;
    std::size_t id_;
};

// The level's files as they are now; "" when they make a level that can be
// played, else why not.
std::string checkFiles(engine::World& world, std::map<int, qvo::Common::LevelData>& table)
{
    FirstError logged;
    const bool hadDataError = qvo::Common::DataError::failed();
    const bool tableRead = qvo::Common::GameXmlLoader::parserLevelData(table);
    // A refusal here keeps the game going: it is not the start's.
    if (!hadDataError)
        qvo::Common::DataError::clear();
    if (!tableRead)
        return logged.text().empty() ? "the level table xmlData/level.xml cannot be read" : logged.text();
    const auto row = table.find(PlayerData::mCurLevel);
    if (row == table.end())
        return "xmlData/level.xml: no level row with id " + std::to_string(PlayerData::mCurLevel) +
               ", the level being played";
    const std::string& path = row->second.mPrefab;
    const std::string file = path + ".template";
    const auto asset = engine::Resources::load<engine::Template>(path);
    if (!asset)
        return !logged.text().empty() ? logged.text() : file + ": the level template does not exist";

    // A trial copy under an inactive parent: it wakes nothing, and goes at once.
    engine::SceneObject& holder = world.createObject("levelReloadTrial");
    holder.setActive(false);
    engine::SceneObject* object = asset->instantiate(world, &holder);
    Level* level = object ? object->getComponent<Level>() : nullptr;
    std::string problem;
    if (!level) {
        problem = file + ": the level template has no Level component at its root";
    } else if (const std::string refusal = GameManager::levelRefusal(*level); !refusal.empty()) {
        problem = file + ": " + refusal;
    } else {
        level->mSourceName = file;
        level->init();
        for (const LevelRules::Violation& broken : LevelRules::check(*level)) {
            if (broken.fatal) {
                problem = file + ": " + broken.object + ": " + broken.problem;
                break;
            }
        }
    }
    world.destroyImmediate(holder);
    return problem;
}

} // namespace

bool LevelReload::reloadCurrentLevel(engine::World& world, std::string& error)
{
    if (!GameManager::Instance() || !GameManager::Instance()->mLevel) {
        error = "no level is being played";
        return false;
    }
    // What is cached was read from the files before they were changed.
    engine::Resources::unloadAll();
    std::map<int, qvo::Common::LevelData> table;
    error = checkFiles(world, table);
    if (!error.empty()) {
        engine::Log::error("F5: the level was not reloaded: " + error);
        showNotice(world, "Not reloaded: " + error);
        return false;
    }
    qvo::Common::GameConfigData::m_levelDatas = std::move(table);
    engine::Log::info("F5: reloading level " + std::to_string(PlayerData::mCurLevel) + " from its files");
    if (engine::Engine* engine = engine::Engine::current())
        engine->loadScene(GameManager::kGameScene);
    return true;
}

// A red line over the top of the screen, gone after kNoticeSeconds; a
// second notice replaces the first.
void LevelReload::showNotice(engine::World& world, const std::string& text)
{
    if (engine::SceneObject* old = world.find(kNoticeName))
        world.destroy(*old);
    engine::SceneObject& root = world.createObject(kNoticeName);
    auto* canvas = root.addComponent<engine::Canvas>();
    canvas->setSortingOrder(1000);
    // A pale strip across the top, the text on it.
    engine::SceneObject& strip = world.createObject("strip", &root);
    auto* band = strip.addComponent<engine::RectLayout>();
    band->anchorMin = glm::vec2(0.0f, 1.0f);
    band->anchorMax = glm::vec2(1.0f, 1.0f);
    band->pivot = glm::vec2(0.5f, 1.0f);
    band->sizeDelta = glm::vec2(0.0f, 130.0f);
    // Neither takes a touch: the buttons under them still work.
    auto* paper = strip.addComponent<engine::CanvasImage>();
    paper->color = glm::vec4(1.0f, 0.97f, 0.9f, 0.9f);
    paper->raycastTarget = false;
    engine::SceneObject& label = world.createObject("text", &root);
    auto* rect = label.addComponent<engine::RectLayout>();
    rect->anchorMin = glm::vec2(0.0f, 1.0f);
    rect->anchorMax = glm::vec2(1.0f, 1.0f);
    rect->pivot = glm::vec2(0.5f, 1.0f);
    rect->sizeDelta = glm::vec2(-40.0f, 110.0f);
    rect->setAnchoredPosition(glm::vec2(0.0f, -12.0f));
    auto* line = label.addComponent<engine::CanvasText>();
    line->text = text;
    line->fontSize = 22.0f;
    line->color = glm::vec4(0.85f, 0.1f, 0.08f, 1.0f);
    line->raycastTarget = false;
    // The scale tween is only a timer, on unscaled time: a paused game still
    // clears it.
    engine::Ref<engine::SceneObject> notice(&root);
    engine::Tweens::scaleTo(root.transform(), root.transform().localScale(), kNoticeSeconds)
        .setUnscaled()
        .onComplete([notice] {
            if (engine::SceneObject* o = notice.get())
                o->world().destroy(*o);
        });
}
