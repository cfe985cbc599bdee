#include "platform/render/Canvas2D.h"

#include "platform/core/Time.h"

#include <map>

namespace engine {
namespace {

struct Layer {
    DrawList2D list;
    std::uint64_t frame = 0;
};

std::map<int, Layer>& layerMap()
{
    static std::map<int, Layer> layers;
    return layers;
}

} // namespace

DrawList2D& Canvas2D::layer(int sortingOrder)
{
    Layer& layer = layerMap()[sortingOrder];
    if (layer.frame != Time::frameCount()) {
        layer.list.clear();
        layer.frame = Time::frameCount();
    }
    return layer.list;
}

std::vector<std::pair<int, const DrawList2D*>> Canvas2D::layers()
{
    std::vector<std::pair<int, const DrawList2D*>> out;
    for (const auto& [order, layer] : layerMap()) {
        if (layer.frame == Time::frameCount() && !layer.list.empty())
            out.emplace_back(order, &layer.list);
    }
    return out;
}

void Canvas2D::clear()
{
    layerMap().clear();
}

} // namespace engine
