// V67Release — the release services. Built: the orderly return to the main menu from the pause screen. The
// scorecard save, the connection probes and the performance monitor are still the stand-in's
// (v67_release_standin.h).
#pragma once

#include <cstdint>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "game/server_ops/v67_release_standin.h"

class V67Release : public V67ReleaseStandin {
    BEHAVIOUR_CLASS(V67Release, V67ReleaseStandin)

    // How long the way out waits for the scorecard save's answer while online.
    static constexpr int64_t EXIT_SAVE_WAIT_MS = 6000;
    static constexpr const char* SAVE_FAILED = "SAVE FAILED — RETRY";

    // A return to the main menu is in progress.
    bool exiting = false;

    // From the pause menu's "MENIUL PRINCIPAL", once at a time: online, asks the server to write the account and
    // saves the scorecard (waiting for its answer at most EXIT_SAVE_WAIT_MS), then leaves the session; then saves
    // the solo game quietly, closes any menu, stops play and shows the title screen.
    void exit_to_main_menu();

protected:
    void _enter_tree() override;

private:
    engine::Task<void> leave_to_title(engine::SceneTree& tree);
    engine::Task<void> settle_online(engine::SceneTree& tree);
    static bool session_active(const engine::SceneTree& tree);
    static void show_title(engine::SceneTree& tree);
};
