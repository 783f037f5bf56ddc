// A control that places its children itself; its minimum size follows theirs.
#pragma once

#include <vector>

#include "engine/ui/control.h"

namespace engine {

class Container : public Control {
public:
    Container();
    explicit Container(std::string name);
    CONTROL_CLASS(Container)

    // Emitted after the children were placed.
    Signal<> sort_children;

protected:
    // The children a container places: visible controls, in order.
    std::vector<Control*> sorted_children() const;
};

} // namespace engine
