/*
 * Scales the turn by frame time, keeping its speed independent of frame rate.
 */
#include "app/demo/DemoSpinner.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void DemoSpinner::onFrame()
{
    transform().rotate(degreesPerSecond * engine::Time::deltaTime());
}
