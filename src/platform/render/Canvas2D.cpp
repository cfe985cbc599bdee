/*
 * Keeps one draw list per sorting order in a single shared state and empties each lazily, by its
 * frame stamp. Code records through layer() during the frame; layers() then runs the recorders and
 * gathers pointers to the lists stamped with that frame. clear() destroys the lists, so references
 * and pointers obtained earlier end there.
 */
#include "platform/render/Canvas2D.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct Layer {
    DrawList2D list;
    std::uint64_t frame = 0;
};

struct State {
    // Map nodes stay put, so references to lists survive the adding of other orders.
    std::map<int, Layer> layers;
    Canvas2D::Layers collected;
    std::vector<Canvas2D::Recorder> recorders;
    // The frame whose recorders have run; none after a clear().
    std::uint64_t recordedFrame = 0;
    bool recorded = false;
    bool drawn = true; // anything collects the layer
};

State& state()
{
    static State s;
    return s;
}

} // namespace

DrawList2D& Canvas2D::layer(int sortingOrder)
{
    Layer& layer = state().layers[sortingOrder];
    if (layer.frame != Time::frameCount()) {
        layer.list.clear();
        layer.frame = Time::frameCount();
    }
    return layer.list;
}

Canvas2D::Layers& Canvas2D::layers()
{
    State& s = state();
    if (!s.recorded || s.recordedFrame != Time::frameCount()) {
        // Marked before the loop, so a recorder that calls layers() does not start the recorders
        // again.
        s.recorded = true;
        s.recordedFrame = Time::frameCount();
        for (Recorder recorder : s.recorders)
            recorder();
    }
    s.collected.clear();
    for (const auto& [order, layer] : s.layers) {
        // A list not asked for this frame may still hold old commands; its stamp keeps it out.
        if (layer.frame == Time::frameCount() && !layer.list.empty())
            s.collected.emplace_back(order, &layer.list);
    }
    return s.collected;
}

void Canvas2D::addRecorder(Recorder recorder)
{
    auto& recorders = state().recorders;
    if (std::find(recorders.begin(), recorders.end(), recorder) == recorders.end())
        recorders.push_back(recorder);
}

bool Canvas2D::isCollected()
{
    return state().drawn;
}

void Canvas2D::setCollected(bool collected)
{
    state().drawn = collected;
}

void Canvas2D::clear()
{
    State& s = state();
    s.layers.clear();
    s.collected.clear();
    // Recorders stay registered and can run again within the same frame.
    s.recorded = false;
    s.drawn = true;
}

} // namespace engine
