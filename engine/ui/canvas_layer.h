// A canvas layer: its canvas items draw above every layer with a lower number (the 3D view is below all;
// items under no layer are on layer 0) and take pointer input before them.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/node.h"

namespace engine {

class CanvasLayer : public Node {
public:
    CanvasLayer();
    explicit CanvasLayer(std::string name);
    NODE_CLASS(CanvasLayer)

    int layer = 1;
    bool visible = true;
    // Placement of the layer's items on the canvas.
    glm::vec2 offset{0.0f};
    float scale = 1.0f;

protected:
    // Hands the tree's events to the interface; an override calls this one too.
    void _input(const InputEvent& event) override;
};

} // namespace engine
