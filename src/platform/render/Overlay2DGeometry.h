#pragma once
#include <glm/glm.hpp>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class DrawList2D;
class Font;
class Texture;
struct DrawCommand2D;
struct Rect2D;
struct Transform2D;

// The triangles of 2D draw lists in window pixels (from the top-left, y
// down), built on the CPU with no graphics context, so tests can read what
// would be drawn. Consecutive commands with the same texture, glyph atlas
// and clip share one run; Overlay2DRenderer uploads the vertices once and
// makes one draw call per run. A transformed command's vertices are
// computed in its own units as an untransformed one's are, then mapped to
// the window; text under a transform is rasterised at its drawn size and,
// when the transform keeps rectangles upright, placed on whole pixels as
// untransformed text is. Keeps its buffers between builds, so a frame
// like the last one allocates nothing.
class Overlay2DGeometry {
public:
    struct Vertex {
        glm::vec2 pos;
        glm::vec2 uv;
        glm::vec4 color;
    };
    // Colour: vertex colour only; Image: times the texture; Glyphs: alpha
    // times the font atlas's coverage.
    enum class Mode { Colour, Image, Glyphs };
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
        Mode mode = Mode::Colour;
        std::shared_ptr<Texture> texture; // Image runs
        std::shared_ptr<Font> font;       // Glyphs runs
        bool clipped = false;
        int clip[4] = {0, 0, 0, 0}; // scissor box: x, y from the bottom, width, height
    };

    // Replaces what was built with the lists, in order, for a window of
    // width x height pixels (sizes below 1 count as 1).
    void build(const std::vector<std::pair<int, const DrawList2D*>>& lists, int width, int height);
    void clear();

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Run>& runs() const { return runs_; }

private:
    void flush();
    void setState(Mode mode, const std::shared_ptr<Texture>& texture, const std::shared_ptr<Font>& font);
    void quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 c00, glm::vec4 c10, glm::vec4 c11,
              glm::vec4 c01);
    void quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color);
    // Window corners in the order top-left, top-right, bottom-right, bottom-left of the image.
    void quad(const glm::vec2 (&corners)[4], glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color);
    glm::vec2 map(glm::vec2 p) const;
    void roundedRect(const Rect2D& r, float radius, glm::vec4 color);
    void nineSlice(const DrawCommand2D& c);
    void text(const DrawCommand2D& c);
    void scissor(const Rect2D& r);

    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<glm::vec2> outline_; // roundedRect's, kept between calls
    Mode mode_ = Mode::Colour;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Font> font_;
    bool clipped_ = false;
    int clip_[4] = {0, 0, 0, 0};
    std::size_t runStart_ = 0;
    // The command's transform while it is built; nullptr when untransformed.
    const Transform2D* transform_ = nullptr;
    int width_ = 1, height_ = 1;
};

} // namespace engine
