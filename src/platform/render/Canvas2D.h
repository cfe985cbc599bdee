#pragma once
#include "platform/render/DrawList2D.h"

#include <utility>
#include <vector>

namespace engine {

// The 2D layer of the current frame: draw lists by sorting order. Lower
// orders are painted first; all of them go above the 3D scene. Whatever
// is recorded during a frame (frame and after-frame hooks) is drawn at its
// end; a list is emptied the first time it is asked for in a new frame, so
// headless runs, which never draw, do not pile up commands.
class Canvas2D {
public:
    static DrawList2D& layer(int sortingOrder);
    // This frame's non-empty lists, lowest order first.
    static std::vector<std::pair<int, const DrawList2D*>> layers();
    static void clear();
};

} // namespace engine
