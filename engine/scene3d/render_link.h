// RenderLink: a node's entry in its tree's render scene, joined as the node enters the tree and left as it
// exits (or is destroyed inside one). Drawables, cameras, lights, environments and
// reflection probes each hold one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class Node;
class RenderScene;

class RenderLink {
public:
    // The render scene's list the owner goes into; the owner is of the class the kind names.
    enum class Kind : uint8_t { Geometry, Camera, Light, Environment, Probe };

    RenderLink(Node& owner, Kind kind);
    ~RenderLink();
    RenderLink(const RenderLink&) = delete;
    RenderLink& operator=(const RenderLink&) = delete;

    // The scene the owner is registered with; null outside a tree.
    RenderScene* scene() const { return scene_; }

private:
    friend class RenderScene;
    void leave();

    Node& owner_;
    Kind kind_;
    RenderScene* scene_ = nullptr;
    size_t slot_ = 0; // the owner's index in the scene's list, for constant-time removal
};

} // namespace engine
