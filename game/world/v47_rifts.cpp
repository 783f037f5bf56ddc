// V47Rifts — loading tickets, frame slices and loading steps.
#include "game/world/v47_rifts.h"

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/ui/v46_loading.h"

void V47Rifts::_enter_tree() {
    if (Game* game = Game::get()) {
        game->travel_requested.connect(life(), [this](int era) { from_state(era); });
    }
}

bool V47Rifts::request(int era) {
    travel_requests.push_back(era);
    return era >= 0 && era <= 5;
}

void V47Rifts::from_state(int era) {
    requested_eras.push_back(era);
}

void V47Rifts::invalidate_finished_arena() {}

bool V47Rifts::alive(int64_t ticket) {
    const bool current = transition_in_progress && ticket == generation;
    if (current && reason.empty() && get_tree() != nullptr &&
        get_tree()->clock().ticks_msec() - started_ms > timeout_ms) {
        reason = "Rift loading timeout.";
    }
    return current && reason.empty();
}

engine::Task<bool> V47Rifts::slice(int64_t ticket, std::string label) {
    if (ticket <= 0) {
        co_return true;
    }
    if (!alive(ticket)) {
        co_return false;
    }
    if (get_tree()->clock().ticks_usec() - slice_started_us < SLICE_US) {
        co_return true;
    }
    co_return co_await step(ticket, std::move(label));
}

engine::Task<bool> V47Rifts::slice(engine::SceneTree* tree, int64_t ticket, std::string label) {
    if (ticket <= 0) {
        co_return true;
    }
    V47Rifts* rifts = tree != nullptr ? tree->autoload<V47Rifts>() : nullptr;
    co_return rifts != nullptr&& co_await rifts->slice(ticket, std::move(label));
}

engine::Task<bool> V47Rifts::step(int64_t ticket, std::string label) {
    if (!alive(ticket)) {
        co_return false;
    }
    engine::SceneTree& tree = *get_tree();
    phase = label;
    if (auto* loading = tree.autoload<V46Loading>()) {
        loading->set_progress(label);
    }
    co_await engine::next_frame(tree);
    slice_started_us = tree.clock().ticks_usec();
    co_return alive(ticket);
}
