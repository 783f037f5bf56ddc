// GameHooks — the start-up rules of higher folders that a game runs on its data and its solo state. The
// composition root fills the list, so the core names none of their owners.
#pragma once

#include <vector>

#include "engine/core/variant.h"

class Game;

struct GameHooks {
    // Each adds its owner's item rows to the loaded game data, once, before the first reset.
    std::vector<void (*)(engine::Variant& data)> item_tables;
    // Each gives a fresh or loaded solo state the keys its owner needs, in this order.
    std::vector<void (*)(Game& game)> ensure;
};
