#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <string>

// Every `interval` seconds, builds `templatePath` at its own position and
// destroys the copy again `lifetime` seconds later.
class DemoSpawner : public engine::Component {
public:
    std::string templatePath = "Prefabs/demo/spark";
    float interval = 0.5f;
    float lifetime = 0.75f;

    void onStart() override;

private:
    engine::Routine spawnLoop();
    int spawned_ = 0;
};
