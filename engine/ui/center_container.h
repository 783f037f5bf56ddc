// Children at their minimum size, centred in the container.
#pragma once

#include "engine/ui/container.h"

namespace engine {

class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "");
    CONTROL_CLASS(CenterContainer)

    // The minimum size is 0 instead of the children's: they may overflow.
    bool use_top_left = false;
    glm::vec2 get_minimum_size() override;

protected:
    uint64_t layout_fingerprint() const override;
    void _sort_children() override;
};

} // namespace engine
