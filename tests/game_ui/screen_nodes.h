// The nodes of an open screen as its tests look for them: every node of a type below one, and the buttons and
// labels showing a source text.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"

namespace screen_nodes {

template <typename T> void collect(engine::Node* node, std::vector<T*>& out) {
    if (auto* hit = dynamic_cast<T*>(node)) {
        out.push_back(hit);
    }
    for (const auto& child : node->get_children()) {
        collect(child.get(), out);
    }
}

inline std::vector<engine::Button*> buttons(const Localization& loc, engine::Node* under, const std::string& source) {
    std::vector<engine::Button*> all;
    collect(under, all);
    std::vector<engine::Button*> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&](engine::Button* b) { return loc.source_text(b) == source; });
    return out;
}

inline bool has_label(const Localization& loc, engine::Node* under, const std::string& text) {
    std::vector<engine::Label*> all;
    collect(under, all);
    return std::any_of(all.begin(), all.end(), [&](engine::Label* l) { return loc.source_text(l) == text; });
}

} // namespace screen_nodes
