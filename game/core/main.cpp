// Main — start-up of the client and of the dedicated server.
#include "game/core/main.h"

#include <cstdio>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/files.h"
#include "engine/core/scene_tree.h"
#include "game/battle/v54_battle_layout_standin.h"
#include "game/battle/v55_bots_standin.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/avatar.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

void Main::_enter_tree() {
    if (get_tree()->has_user_arg("--server")) {
        server_start();
    } else {
        client_start();
    }
}

void Main::server_start() {
    engine::SceneTree* tree = get_tree();
    tree->set_max_fps(SERVER_FPS);
    tree->set_low_processor_mode(true, SERVER_SLEEP_USEC);
    auto* production = tree->autoload<V45Production>();
    if (production == nullptr || !production->storage_ready()) {
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    QNV54BattleLayout::prepare_rays();
    QNV55Bots::navigator();
    auto* network = tree->autoload<V7Network>();
    const int error = network != nullptr ? network->host_game(true) : V7Network::ERR_CANT_CREATE;
    // Hosting loads the world (or makes and writes it) before the server says it is ready; production storage
    // that hands out no ledger stops it.
    const auto* world = tree->autoload<V9World>();
    if (error == V7Network::OK && (world == nullptr || !world->prepared())) {
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    if (error == V7Network::OK) {
        std::printf("V10_SERVER_READY port=%d capacity=100\n", static_cast<int>(network->listen_port));
    } else {
        std::printf("V10_SERVER_FAILED %d\n", error);
    }
    std::printf("V18_DATA_DIR %s\n", engine::user_data_dir().string().c_str());
    std::fflush(stdout);
    if (error != V7Network::OK) {
        tree->quit(EXIT_HOSTING_FAILED);
    }
}

void Main::client_start() {
    // The figures' bodies are ours, like the game data: a broken one stops the client before anything is shown.
    if (const std::string error = QNAvatar::check_models(); !error.empty()) {
        std::fprintf(stderr, "quarnel: %s\n", error.c_str());
        std::fflush(stderr);
        get_tree()->quit(Game::EXIT_GAME_DATA);
        return;
    }
    add_child(std::make_unique<QNWorld>());
    add_child(std::make_unique<QNUI>());
    add_child(std::make_unique<QNOnline>());
    Game* game = Game::get();
    if (game != nullptr && game->has_save()) {
        call_deferred([this] { v78_auto_continue(); });
    }
}

void Main::v78_auto_continue() {
    Game* game = Game::get();
    if (game == nullptr || game->started || !game->load_game()) {
        return;
    }
    if (auto* ui = dynamic_cast<QNUI*>(game->ui.get())) {
        ui->start_play();
    }
}
