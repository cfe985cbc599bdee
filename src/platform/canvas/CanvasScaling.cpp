/*
 * Turns a window size into a canvas scale, taking the tighter axis: 1440 x 1280 gives min(2, 1) =
 * 1.
 */
#include "platform/canvas/CanvasScaling.h"

#include <algorithm>

namespace engine {

float CanvasScaling::scaleFor(glm::vec2 screen) const
{
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f))
        return 1.0f;
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

} // namespace engine
