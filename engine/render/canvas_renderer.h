// The 2D passes of the GL back end: the tree's interface (style boxes, colour rectangles, textures, text from
// the glyph atlas, 2D shaders) drawn over the 3D view, and the glyphs of the 3D labels.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace engine {

class Canvas;
class GLRenderer;
class SceneTree;
struct FrameList;

// What the last interface frame cost.
struct CanvasStats {
    int draw_calls = 0;
    // Different (shader, texture, clip) states the frame's quads need: the fewest calls it can be drawn in
    // when each state's quads come together.
    int states = 0;
    size_t quads = 0;
    size_t vertex_bytes = 0;  // the frame's quads, uploaded once
    size_t glyph_bytes = 0;   // coverage of new glyph pages and new glyphs
    int glyph_uploads = 0;    // rectangles of new glyphs uploaded
    size_t texture_bytes = 0; // interface textures sent: new ones and those replaced since
    size_t uploaded_bytes() const { return vertex_bytes + glyph_bytes + texture_bytes; }
};

class CanvasRenderer {
public:
    // Needs a current OpenGL 3.3 core context; null with the reason in error when the shaders do not build.
    static std::unique_ptr<CanvasRenderer> create(std::string* error = nullptr);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Draws the commands into the bound framebuffer of `output` pixels; the canvas spans canvas_size units.
    void draw(const Canvas& canvas, glm::ivec2 output, glm::vec2 canvas_size);
    // Draws the glyphs of the frame's 3D labels into the bound 3D view (depth tested unless a label says not).
    void draw_labels(const FrameList& list, glm::ivec2 size);
    // Draw calls of the last draw.
    int draw_calls() const;
    // The last draw's counters.
    const CanvasStats& stats() const;

    struct Impl;

private:
    CanvasRenderer();
    std::unique_ptr<Impl> impl_;
};

// Makes a GL renderer draw the tree's interface after its 3D view (through its overlay pass) and the 3D labels
// inside it (through its label pass). Called when the tree's render scene takes the renderer.
void attach_canvas(GLRenderer& renderer, SceneTree& tree);

} // namespace engine
