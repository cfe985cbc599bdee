#pragma once
#include "platform/core/EngineSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Draws the current world through its main camera with OpenGL 3.3, then the
// 2D layer (Canvas2D) above it: the loop's render step. Needs a current GL
// 3.3 core context from construction to destruction (the window device
// makes one). The viewport is the screen size that Input reports.
//
// Per frame: a clear to the ground colour and the sky gradient over it;
// moving solid objects sorted by mesh and material and drawn as one
// instanced call per group, nearest first; the still ones from the still
// batch, a call per program and texture, nearest first; blob shadows; see-through objects back to front; particles;
// collider wireframes when they are on; the 2D layer; the debug overlay
// when it is on. What is drawn and in which order is the RenderQueue's;
// the shader texts are RenderShaders'. The switches below are the
// caller's to flip (the window device binds them to F3 and F4).
class Renderer : public EngineSystem {
public:
    // What the last renderFrame drew; all zero until a frame has been drawn,
    // and reset at the start of each. Headless runs make no Renderer at all,
    // so there are no stats there.
    struct Stats {
        // Every GL draw call of the frame: sky, mesh groups, shadows,
        // particles, wireframes and the 2D layer's calls.
        int drawCalls = 0;
        // Mesh renderers drawn, after culling; 0 without a main camera.
        int objects = 0;
        // Of those, the ones drawn from the still batch (they have not moved
        // for a while), and the draw calls that drew them.
        int stillObjects = 0;
        int stillDrawCalls = 0;
        // Particles drawn; 0 without a main camera.
        int particles = 0;
        // Blob shadows drawn; 0 without a main camera.
        int shadows = 0;
        // Shader programs compiled during the frame: those it used for the
        // first time, and from the second frame on one more of the rest.
        int programsBuilt = 0;
    };

    // The renderer's own shader programs (the 2D layer has its own).
    static constexpr int programCount = 10;

    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes the buffers and compiles the sky's program (and the 2D layer's),
    // which tells whether the context runs our shaders; false with `error`
    // if it does not. The other programs are compiled the first time a
    // frame draws with them, and those no frame has needed yet one a frame
    // from the second frame on, so the first frame waits only for what it
    // draws. One that fails to compile then is logged as an error once and
    // what it would draw is left out.
    bool initialize(std::string& error);

    void render() override;
    // One frame into a width x height viewport.
    void renderFrame(int width, int height);

    // Off: every object is its own draw call, and nothing is drawn from
    // the still batch (kept for comparison).
    void setBatching(bool batching) { batching_ = batching; }
    bool batching() const { return batching_; }
    // Off: still objects are drawn by the instanced calls like the moving
    // ones (kept for comparison; on by default).
    void setStillBatching(bool on) { stillBatching_ = on; }
    bool stillBatching() const { return stillBatching_; }
    // The instanced calls the last frame's still objects would have taken
    // (RenderQueue::instancedCallsForStill).
    int instancedCallsForStill() const;
    // A bar over the top with the frame time, the physics steps of the last
    // frame, the draw calls and the objects drawn.
    void setDebugOverlay(bool on) { debugOverlay_ = on; }
    bool debugOverlay() const { return debugOverlay_; }
    // A line for the player over the bottom of the picture, for `seconds` of
    // real time (a key that cannot do what it says, for one); a new notice
    // replaces the last.
    void showNotice(std::string text, double seconds);
    // The physics colliders as wireframe boxes over the scene.
    void setColliderWireframes(bool on) { colliderWireframes_ = on; }
    bool colliderWireframes() const { return colliderWireframes_; }
    const Stats& lastStats() const { return stats_; }
    // Programs not compiled yet; 0 once every one has been compiled (or
    // has failed to, which was logged).
    int programsPending() const;

    // The frame buffer's pixels as RGBA rows, top row first; false if the
    // read failed. Call after renderFrame and before the buffers swap.
    bool readPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;
    // Waits until the graphics driver has finished every queued command.
    void finish() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool batching_ = true;
    bool stillBatching_ = true;
    bool debugOverlay_ = false;
    bool colliderWireframes_ = false;
    Stats stats_;
};

} // namespace engine
