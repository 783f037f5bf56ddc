// Stand-in: V76Privacy — the player's acceptance of the terms, as far as the online session asks for it: the
// accepted version, the current one, and the privacy dialog, whose openings are only counted.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"

class V76Privacy : public engine::Node {
    BEHAVIOUR_CLASS(V76Privacy, engine::Node)

    inline static const std::string VERSION = "2026-10-25-v81";
    // Nothing accepted until the player says so in the dialog.
    engine::Variant preferences = engine::Variant{{"terms_version", ""}};
    int opened = 0;
    void open() { ++opened; }
};
