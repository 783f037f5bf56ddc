// Main — start-up of the client and of the dedicated server.
#include "game/root/main.h"

#include <algorithm>
#include <cinttypes>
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

// Picks the role from the --server argument as the node enters the tree. A server checks storage,
// hosts and then installs its socket wait and optional frame statistics; a client checks its
// figure models, adds its main nodes and may continue a save. What the server installs on the tree
// is taken off again in _exit_tree.
void Main::_enter_tree() {
    if (get_tree()->has_user_arg("--server")) {
        server_start();
    } else {
        client_start();
    }
}

// Returns running totals, not a period's share; callers subtract two snapshots. Without a world
// both totals are zero.
ServerFrameStats::Writes ServerFrameStats::writes(engine::SceneTree& tree) {
    const auto* world = tree.find<V9World>();
    return world != nullptr ? Writes{world->persists, world->persist_us_total} : Writes{};
}

void ServerFrameStats::poll_input(engine::SceneTree& tree) {
    frame_start_ = tree.clock().ticks_usec();
    // A negative start marks the first frame; taking the totals here keeps writes made before it,
    // such as those during hosting, out of the first period.
    if (period_start_ < 0) {
        period_start_ = frame_start_;
        period_start_writes_ = writes(tree);
        last_frame_writes_ = period_start_writes_;
    }
}

void ServerFrameStats::draw(engine::SceneTree& tree) {
    const int64_t now = tree.clock().ticks_usec();
    frames_.push_back(std::max<int64_t>(0, now - frame_start_));
    const Writes done = writes(tree);
    // Measured from the end of the previous frame rather than from poll_input, so writes caused by
    // calls read during the wait are included.
    frame_write_max_us_ = std::max(frame_write_max_us_, done.us - last_frame_writes_.us);
    last_frame_writes_ = done;
    // A period closes only at the end of a frame, so it can run slightly past PERIOD_US.
    if (now - period_start_ < PERIOD_US) {
        return;
    }
    // With 120 writes at the period's start and 150 now, the line reports 30.
    period_writes_ = {done.count - period_start_writes_.count, done.us - period_start_writes_.us};
    print();
    frames_.clear();
    frame_write_max_us_ = 0;
    period_start_ = now;
    period_start_writes_ = done;
}

void ServerFrameStats::print() {
    std::vector<int64_t> sorted = frames_;
    std::sort(sorted.begin(), sorted.end());
    // Takes the lower rank without interpolation: of 300 frames, p50 is sorted[149] and p99 is
    // sorted[296]. The empty check also keeps size() - 1 from wrapping around.
    const auto at = [&](double share) {
        return sorted.empty() ? int64_t{0}
                              : sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))];
    };
    std::printf("SERVER_FRAME_STATS frames=%zu p50_us=%" PRId64 " p99_us=%" PRId64 " max_us=%" PRId64
                " persists=%d persist_us=%" PRId64 " persist_frame_max_us=%" PRId64 "\n",
                sorted.size(), at(0.5), at(0.99), sorted.empty() ? int64_t{0} : sorted.back(), period_writes_.count,
                period_writes_.us, frame_write_max_us_);
    std::fflush(stdout);
}

void Main::_exit_tree() {
    // The wait callback holds a plain pointer to the network node, so it must not stay on the tree
    // after this node leaves.
    get_tree()->set_frame_wait({});
    // Hooks that someone else has set since are left in place.
    if (frame_stats_ != nullptr && get_tree()->frame_hooks() == frame_stats_.get()) {
        get_tree()->set_frame_hooks(nullptr);
    }
}

void Main::server_start() {
    engine::SceneTree* tree = get_tree();
    tree->set_max_fps(SERVER_FPS);
    auto* production = tree->find<V45Production>();
    if (production == nullptr || !production->storage_ready()) {
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    QNV54BattleLayout::prepare_rays();
    QNV55Bots::navigator();
    auto* network = tree->find<V7Network>();
    // A missing network node becomes an error code, so network is known to be non-null wherever
    // error is OK.
    const int error = network != nullptr ? network->host_game(true) : V7Network::ERR_CANT_CREATE;
    // Hosting loads the world (or makes and writes it) before the server says it is ready; production storage
    // that hands out no ledger stops it.
    const auto* world = tree->find<V9World>();
    // Checked only after successful hosting, so a hosting failure keeps its own exit code, 1
    // instead of 2.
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
        return;
    }
    // Between frames the server waits on its socket, reading each call as it arrives, until the next frame.
    tree->set_frame_wait([network](int64_t usec) { return network->read_arrivals(usec); });
    if (tree->has_user_arg("--frame-stats")) {
        frame_stats_ = std::make_unique<ServerFrameStats>();
        // The tree gets a plain pointer; frame_stats_ remains the owner.
        tree->set_frame_hooks(frame_stats_.get());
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
    Game* game = engine::find<Game>();
    if (game != nullptr && game->has_save()) {
        // Deferred, so the save is not loaded in the middle of entering the tree.
        call_deferred([this] { v78_auto_continue(); });
    }
}

void Main::v78_auto_continue() {
    Game* game = engine::find<Game>();
    // The state is checked again because a game may have started since the call was queued;
    // load_game comes last so that it cannot then replace the running one.
    if (game == nullptr || game->started || !game->load_game()) {
        return;
    }
    if (auto* ui = dynamic_cast<QNUI*>(game->ui.get())) {
        ui->start_play();
    }
}
