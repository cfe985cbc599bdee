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
//
// Retained items (OverlayText) do not record in a hook: they record through
// a recorder when the layer is collected for drawing, once per frame, after
// what the hooks recorded in the same sorting order. Headless, where nothing
// collects the layer, they cost nothing per frame.
class Canvas2D {
public:
    using Layers = std::vector<std::pair<int, const DrawList2D*>>;
    using Recorder = void (*)();

    static DrawList2D& layer(int sortingOrder);
    // This frame's non-empty lists, lowest order first, after running the
    // recorders (once per frame). The vector is the canvas's own and is
    // refilled by the next call; the caller may add to it until then.
    static Layers& layers();
    // `recorder` runs at every frame's first layers(); adding it twice
    // changes nothing.
    static void addRecorder(Recorder recorder);
    // Empties every list and collects again (tests start from it).
    static void clear();

    // Whether anything collects the layer for drawing (on unless switched
    // off). Hooks that record only to be drawn (root canvases, UI panels)
    // record nothing while it is off; a headless run switches it off, since
    // nothing there draws. Hit tests and layout queries do not depend on it.
    static bool isCollected();
    static void setCollected(bool collected);
};

} // namespace engine
