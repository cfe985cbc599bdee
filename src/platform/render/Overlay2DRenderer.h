#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class DrawList2D;
class GlTextureCache;

// Plays 2D draw lists back with OpenGL over whatever is in the frame
// buffer: consecutive commands with the same texture and clip go into one
// draw call. Needs the GL context current.
class Overlay2DRenderer {
public:
    Overlay2DRenderer();
    ~Overlay2DRenderer();
    bool initialize(std::string& error);
    // Draws the lists in order into a width x height viewport; returns the
    // number of draw calls made.
    int draw(const std::vector<std::pair<int, const DrawList2D*>>& lists, int width, int height,
             GlTextureCache& textures);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
