// The container base.
#include "engine/ui/container.h"

namespace engine {

Container::Container() : Container(std::string()) {}

Container::Container(std::string name) : Control(std::move(name)) {
    // Containers are mostly invisible frames: the pointer reaches what is under them too.
    mouse_filter = MouseFilter::Pass;
}

std::vector<Control*> Container::sorted_children() const {
    std::vector<Control*> out;
    for (const auto& child : get_children()) {
        auto* c = dynamic_cast<Control*>(child.get());
        if (c != nullptr && c->is_visible()) {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace engine
