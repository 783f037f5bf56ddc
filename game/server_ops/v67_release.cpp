// V67Release — the orderly return to the main menu.
#include "game/server_ops/v67_release.h"

#include <memory>

#include "addons/network/v7_network.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/online/v9_world.h"
#include "game/ui/ui.h"

// Leaves play in a fixed order: checkpoint and scorecard while online, then the network session,
// then the title screen. The work runs as a coroutine, so waiting for the scorecard spans frames
// without blocking them, and exiting turns away a second request until it ends.
void V67Release::_enter_tree() {
    // The way out runs from the pause screen.
    set_process_mode(engine::ProcessMode::Always);
}

void V67Release::exit_to_main_menu() {
    engine::SceneTree* tree = get_tree();
    if (exiting || tree == nullptr) {
        return;
    }
    // Set before the spawn, because leave_to_title clears it at its end.
    exiting = true;
    engine::spawn(*tree, this, leave_to_title(*tree));
}

engine::Task<void> V67Release::leave_to_title(engine::SceneTree& tree) {
    const auto* ledger = engine::find<V9World>(&tree);
    if (session_active(tree) && ledger != nullptr && ledger->profile_ready) {
        co_await settle_online(tree);
    }
    // Asked again, since the session may have ended during the wait.
    if (session_active(tree)) {
        engine::find<V7Network>(&tree)->leave_game();
    }
    show_title(tree);
    exiting = false;
}

engine::Task<void> V67Release::settle_online(engine::SceneTree& tree) {
    engine::find<V9World>(&tree)->request_checkpoint();
    save_scorecard();
    const int64_t deadline = tree.clock().ticks_msec() + EXIT_SAVE_WAIT_MS;
    // The session is checked each frame too, so a lost connection ends the wait before the
    // deadline.
    while (scorecard_busy && session_active(tree) && tree.clock().ticks_msec() < deadline) {
        co_await engine::next_frame(tree);
    }
    // A timeout or a refused save only shows the message; the exit goes on.
    if (scorecard_busy || !engine::bool_field(saved_scorecard, "ok")) {
        if (Game* game = engine::find<Game>(&tree)) {
            game->say(SAVE_FAILED);
        }
    }
}

bool V67Release::session_active(const engine::SceneTree& tree) {
    const auto* network = engine::find<V7Network>(&tree);
    return network != nullptr && network->active();
}

void V67Release::show_title(engine::SceneTree& tree) {
    Game* game = engine::find<Game>(&tree);
    if (game == nullptr) {
        return;
    }
    game->save_game(false);
    auto* ui = dynamic_cast<QNUI*>(game->ui.get());
    if (ui != nullptr) {
        ui->clear_modal();
    }
    game->started = false;
    if (ui != nullptr) {
        ui->show_title();
    }
}
