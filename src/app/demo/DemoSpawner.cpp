/*
 * Builds copies of a template in an endless coroutine and schedules the removal of each one.
 */
#include "app/demo/DemoSpawner.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

void DemoSpawner::onStart()
{
    startRoutine(spawnLoop());
}

engine::Routine DemoSpawner::spawnLoop()
{
    // Loaded once, before the loop; a later change of templatePath has no effect.
    auto sparkTemplate = engine::Resources::load<engine::Template>(templatePath);
    if (!sparkTemplate) {
        engine::Log::warning("demo spawner: no template " + templatePath);
        co_return;
    }
    while (true) {
        // The wait comes first, so the first copy appears one interval after the start.
        co_await engine::WaitSeconds{interval};
        engine::SceneObject* spark =
            sparkTemplate->instantiate(world(), transform().position(), transform().rotation());
        spark->setName(spark->name() + "-" + std::to_string(++spawned_));
        // The copy may be gone before its time is up; the callback therefore asks the Ref instead
        // of keeping the bare pointer.
        const engine::Ref<engine::SceneObject> sparkRef(spark);
        schedule("expire", lifetime, [this, sparkRef] {
            if (engine::SceneObject* expired = sparkRef.get())
                world().destroy(*expired);
        });
    }
}
