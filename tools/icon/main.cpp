// crust_icon OUT_FOLDER SIZE...
//
// Draws the game's icon from its own art: the pizza template
// ("Prefabs/prop/pisa") seen from above, every cylinder of it a disc in its
// own colour, nearest on top, on a rounded square of the sky's blue. Writes
// OUT_FOLDER/<SIZE>x<SIZE>/apps/crust-courier.png for each size, the layout
// of an icon theme. Exit 0 when every picture was written, 2 for bad
// arguments, 3 when the template cannot be had or a file cannot be written.
#include "app/AppComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Disc {
    glm::vec2 centre; // in the pizza's top view, x right and z down
    float radius;
    float height;
    glm::vec4 colour;
};

const glm::vec4 skyBlue{0.42f, 0.72f, 0.95f, 1.0f};

// The pizza's cylinders seen from above, lowest first.
std::vector<Disc> discsOf(engine::SceneObject& pizza)
{
    std::vector<Disc> discs;
    for (engine::MeshRenderer* mesh : pizza.getComponentsInChildren<engine::MeshRenderer>(true)) {
        const engine::Transform& t = mesh->sceneObject().transform();
        const glm::vec3 at = t.position();
        const glm::vec3 scale = t.lossyScale();
        discs.push_back({{at.x, at.z}, 0.5f * std::max(scale.x, scale.z), at.y, mesh->color});
    }
    std::stable_sort(discs.begin(), discs.end(), [](const Disc& a, const Disc& b) { return a.height < b.height; });
    return discs;
}

// Coverage of a pixel by a shape whose signed distance (negative inside) is
// `distance` pixels: a one-pixel soft edge.
float coverage(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

void blend(std::uint8_t* pixel, const glm::vec4& colour, float alpha)
{
    const float a = colour.a * alpha;
    const float below = pixel[3] / 255.0f;
    const float out = a + below * (1.0f - a);
    for (int c = 0; c < 3; ++c) {
        const float mixed = out > 0.0f ? (colour[c] * a + pixel[c] / 255.0f * below * (1.0f - a)) / out : 0.0f;
        pixel[c] = static_cast<std::uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255.0f));
    }
    pixel[3] = static_cast<std::uint8_t>(std::lround(out * 255.0f));
}

std::vector<std::uint8_t> draw(const std::vector<Disc>& discs, int size)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    float extent = 0.0f;
    for (const Disc& d : discs)
        extent = std::max(extent, glm::length(d.centre) + d.radius);
    const float half = 0.5f * static_cast<float>(size);
    const float corner = 0.18f * static_cast<float>(size);
    const float pizzaScale = extent > 0.0f ? 0.8f * half / extent : 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* pixel =
                &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
            const glm::vec2 p(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half);
            // The rounded square behind the pizza.
            const glm::vec2 q = glm::abs(p) - glm::vec2(half - corner);
            const float square = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - corner;
            blend(pixel, skyBlue, coverage(square));
            for (const Disc& d : discs)
                blend(pixel, d.colour, coverage(glm::length(p - d.centre * pizzaScale) - d.radius * pizzaScale));
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: crust_icon OUT_FOLDER SIZE...\n";
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        const std::string text = argv[i];
        if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(text) < 16 || std::stoi(text) > 1024) {
            std::cerr << "crust_icon: a size is a whole number of pixels from 16 to 1024, not '" << text << "'\n";
            return 2;
        }
        sizes.push_back(std::stoi(text));
    }
    registerAppComponents();
    engine::Engine engine;
    const auto pizzaTemplate = engine::Resources::load<engine::Template>("Prefabs/prop/pisa");
    engine::SceneObject* pizza = pizzaTemplate ? pizzaTemplate->instantiate(engine.world()) : nullptr;
    if (!pizza) {
        std::cerr << "crust_icon: Prefabs/prop/pisa.template cannot be had\n";
        return 3;
    }
    const std::vector<Disc> discs = discsOf(*pizza);
    for (const int size : sizes) {
        const std::string edge = std::to_string(size);
        const std::filesystem::path file =
            std::filesystem::path(argv[1]) / (edge + "x" + edge) / "apps" / "crust-courier.png";
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::string error;
        if (ec || !engine::Texture::writePng(file, size, size, draw(discs, size), error)) {
            std::cerr << "crust_icon: " << file.string() << ": " << (ec ? ec.message() : error) << "\n";
            return 3;
        }
    }
    return 0;
}
