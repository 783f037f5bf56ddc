// singletons — the creation order, so each service finds what it asks for.
// The platform answers before Game exists, Game exists before the rift service connects to it, and the production
// checks finish before the main scene starts.
#include "game/root/singletons.h"

#include "addons/network/v7_network.h"
#include "engine/input/input.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_weapons_standin.h"
#include "game/core/defeat_count.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v27_audio.h"
#include "game/core/v32_profile.h"
#include "game/core/v73_platform.h"
#include "game/core/v78_saves.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/items/economy.h"
#include "game/items/progression.h"
#include "game/items/v151_progress.h"
#include "game/items/v15_equipment.h"
#include "game/items/v16_pets.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_hud.h"
#include "game/items/v38_items.h"
#include "game/items/v47_progress.h"
#include "game/items/v68_consumables.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v71_durable.h"
#include "game/online/v7_network_rules.h"
#include "game/online/v9_world.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/raids/v52_items_standin.h"
#include "game/raids/v55_items_standin.h"
#include "game/scenery/era_figures.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/ui/hud_layers_standin.h"
#include "game/ui/v30_menu.h"
#include "game/ui/v46_loading.h"
#include "game/world/v47_rifts.h"

namespace singletons {

// Hands Game the functions of higher layers as plain lists, so Game need not include them. The
// lambdas fit functions to the Game& form of the list; two of them pass on only game.state. A new
// item table or account section has to be listed here to reach Game.
GameHooks game_hooks() {
    return {
        .item_tables = {QNV38Items::install, QNV52Items::install, QNV55Items::install, QNV68Consumables::install,
                        QNV68ArenaWeapons::install},
        .ensure = {QNEconomy::ensure, QNProgression::ensure, QNV15Quests::ensure, QNV15Equipment::ensure,
                   QNV151Progress::ensure, QNV16Progress::ensure, QNV18Content::ensure, QNV22Progress::ensure,
                   [](Game& game) { QNV32Profile::ensure(game); },
                   [](Game& game) { QNV47Progress::ensure(game.state); },
                   [](Game& game) { defeat_count::ensure(game.state); }},
    };
}

// Sets two interface hooks, then adds the services one by one, handing each to the tree. A quit
// request after the production checks or after Game ends the method early, leaving the later
// services absent; the caller can tell from the tree's quit request.
void add_all(engine::SceneTree& tree) {
    // The title's era cards show figures built by layers above the interface.
    QNV30Menu::build_figure = [](engine::Node3D& holder, const std::string& figure) {
        QNEraFigures::build(holder, figure);
    };
    // The new HUD belongs to root; the returned pointer only refers to it.
    QNHUDLayers::make_economy = [](engine::Control& root) -> engine::Control* { return root.add_new<QNV38HUD>(); };
    tree.add_autoload(std::make_unique<engine::Input>());
    tree.add_autoload(std::make_unique<V73Platform>());
    tree.add_autoload(std::make_unique<V45Production>());
    // Adding a service can already request a quit. Stopping here means Game is never constructed
    // when the platform or production step has refused to go on.
    if (tree.quit_requested()) {
        return;
    }
    // The hooks go in through the constructor, so Game has them before it joins the tree.
    tree.add_autoload(std::make_unique<Game>(game_hooks()));
    // The services below count on a usable Game, so none is added once it has asked to quit.
    if (tree.quit_requested()) {
        return;
    }
    tree.add_autoload(std::make_unique<Localization>());
    tree.add_autoload(std::make_unique<V46Loading>());
    tree.add_autoload(std::make_unique<V47Rifts>());
    tree.add_autoload(std::make_unique<QNV78Saves>());
    // Main's server start looks this node up by type, as it does V7Network and V45Production;
    // without it the server quits with the storage exit code even when hosting succeeds.
    tree.add_autoload(std::make_unique<V9World>());
    tree.add_autoload(std::make_unique<V71Durable>());
    tree.add_autoload(std::make_unique<V38Economy>());
    tree.add_autoload(std::make_unique<V10Arena>());
    tree.add_autoload(std::make_unique<V33Social>());
    tree.add_autoload(std::make_unique<V37Social>());
    tree.add_autoload(std::make_unique<V27Audio>());
    tree.add_autoload(std::make_unique<V56Central>());
    // The network node is added first and its rules are built afterwards, since the object
    // expression is evaluated before the call's arguments. The rules receive the tree by reference
    // at a point where Game, the world and the social services are already in it; moving this line
    // up would change what they can find there.
    tree.add_autoload(std::make_unique<V7Network>())->set_rules(std::make_unique<V7NetworkRules>(tree));
    // Registers its calls on the add-on, so it comes after it.
    tree.add_autoload(std::make_unique<V22Magic>());
}

} // namespace singletons
