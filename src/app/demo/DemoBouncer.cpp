/*
 * Keeps an object bouncing by two tweens that start each other from their completion callbacks,
 * while a coroutine beside them writes the bounce count to the trace.
 */
#include "app/demo/DemoBouncer.h"

#include "platform/anim/Tweens.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <cstdio>

void DemoBouncer::onStart()
{
    // Must come before bounceUp(), whose targets are measured from it: resting at y 2 with height
    // 1, the object moves between 2 and 3.
    rest_ = transform().localPosition();
    bounceUp();
    schedule("report", reportAfter, [this] {
        char text[96];
        std::snprintf(text, sizeof text, "%s is at height %.3f", sceneObject().name().c_str(),
                      transform().position().y);
        engine::Log::info(text);
    });
    startRoutine(countBounces());
}

void DemoBouncer::bounceUp()
{
    const float half = period / 2.0f;
    engine::Tweens::moveLocalAxisTo(transform(), 1, rest_.y + height, half)
        .setEase(engine::Ease::OutQuad)
        .setOwner(*this)
        .onComplete([this, half] {
            engine::Tweens::moveLocalAxisTo(transform(), 1, rest_.y, half)
                .setEase(engine::Ease::InQuad)
                .setOwner(*this)
                .onComplete([this] {
                    // Counted on landing, so a bounce still in the air is not included.
                    ++bounces_;
                    bounceUp();
                });
        });
}

engine::Routine DemoBouncer::countBounces()
{
    while (true) {
        co_await engine::WaitSeconds{period};
        engine::Trace::record("demo").field("object", sceneObject().name()).field("bounces", bounces_).write();
    }
}
