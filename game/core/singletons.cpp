// singletons — the creation order, so each service finds what it asks for.
// The platform answers before Game exists, Game exists before the rift service connects to it, and the production
// checks finish before the main scene starts.
#include "game/core/singletons.h"

#include "addons/network/v7_network.h"
#include "engine/input/input.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v27_audio.h"
#include "game/core/v73_platform.h"
#include "game/core/v78_saves.h"
#include "game/creatures/v22_magic.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v71_durable.h"
#include "game/online/v7_network_rules.h"
#include "game/online/v9_world.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/ui/v46_loading.h"
#include "game/world/v47_rifts.h"

namespace singletons {

void add_all(engine::SceneTree& tree) {
    tree.add_autoload(std::make_unique<engine::Input>());
    tree.add_autoload(std::make_unique<V73Platform>());
    tree.add_autoload(std::make_unique<V45Production>());
    if (tree.quit_requested()) {
        return;
    }
    tree.add_autoload(std::make_unique<Game>());
    if (tree.quit_requested()) {
        return;
    }
    tree.add_autoload(std::make_unique<Localization>());
    tree.add_autoload(std::make_unique<V46Loading>());
    tree.add_autoload(std::make_unique<V47Rifts>());
    tree.add_autoload(std::make_unique<QNV78Saves>());
    tree.add_autoload(std::make_unique<V9World>());
    tree.add_autoload(std::make_unique<V71Durable>());
    tree.add_autoload(std::make_unique<V10Arena>());
    tree.add_autoload(std::make_unique<V33Social>());
    tree.add_autoload(std::make_unique<V37Social>());
    tree.add_autoload(std::make_unique<V27Audio>());
    tree.add_autoload(std::make_unique<V56Central>());
    tree.add_autoload(std::make_unique<V7Network>())->set_rules(std::make_unique<V7NetworkRules>(tree));
    // Registers its calls on the add-on, so it comes after it.
    tree.add_autoload(std::make_unique<V22Magic>());
}

} // namespace singletons
