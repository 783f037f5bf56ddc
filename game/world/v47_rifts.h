// V47Rifts — rift transfers and loading tickets: one scene transfer at a time, saved before and after, rolled
// back to where the player came from when the destination cannot be reached.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"

class QNWorld;

class V47Rifts : public engine::Node {
    BEHAVIOUR_CLASS(V47Rifts, engine::Node)

    // A transfer's time limit, and the work budget of one frame for long builders.
    static constexpr int64_t TIMEOUT_MS = 120000;
    static constexpr int64_t SLICE_US = 8000;

    bool transition_in_progress = false;
    // Raised by every new transfer, restart, rollback, watchdog and abandonment; a loading ticket is its value
    // when its run began.
    int64_t generation = 0;
    int64_t started_ms = 0;
    // The current transfer's failure; empty while it is healthy.
    std::string reason;
    engine::Variant previous = engine::Variant::object();
    engine::Variant target = engine::Variant::object();
    // A newer state that superseded the current transfer; empty when none.
    engine::Variant pending = engine::Variant::object();
    // "idle", "save" at the start of a transfer, then the label of its latest step.
    std::string phase = "idle";
    int64_t timeout_ms = TIMEOUT_MS;
    int64_t slice_started_us = 0;
    // The save state as it was when the last transfer succeeded; empty before the first.
    engine::Variant last_scene = engine::Variant::object();
    // Whether that scene was loaded while an online session was open.
    bool last_scene_online = false;

    // Emitted at the end of every transfer that was not abandoned: accepted, and the failure reason.
    engine::Signal<bool, std::string> completed;

    // Travel by rift to an era; true when the transfer (or, online, the server request) started.
    bool request(int era);
    // Loads the scene the save state describes, for the given era.
    void from_state(int era);
    // True while the ticket's transfer is current and healthy; also declares the time-out.
    bool alive(int64_t ticket);
    // Lets a long builder keep going until the frame's 8 ms are used, then yields one frame; false once the
    // ticket is dead. Ticket 0 (work outside any transfer) never yields.
    engine::Task<bool> slice(int64_t ticket, std::string label);
    // One loading step: records and shows the label and yields one frame; false when the ticket is dead
    // before or after it.
    engine::Task<bool> step(int64_t ticket, std::string label);
    // `slice` of the tree's rift service, for builders that hold a tree: ticket 0 never yields, a live ticket
    // without the service is dead.
    static engine::Task<bool> slice(engine::SceneTree* tree, int64_t ticket, std::string label);
    // Forgets battle-arena locations in the rollback snapshots once a match is over.
    void invalidate_finished_arena();

    // Texts the player sees, and the failure reasons passed to `completed`.
    static constexpr const char* TRANSFER_FAILED = "Rift transfer failed. Returned to the last SafeSpawn.";
    static constexpr const char* SAVE_CANCELLED = "Progress could not be saved. Rift transfer cancelled.";
    static constexpr const char* PREPARING = "Preparing safe transfer\u2026";
    static constexpr const char* TIMEOUT = "Rift loading timeout.";
    static constexpr const char* SUPERSEDED = "Scene transfer superseded.";
    static constexpr const char* INVALID_SPAWN = "Invalid SafeSpawn.";
    static constexpr const char* DESTINATION_SAVE_FAILED = "Destination save failed.";
    static constexpr const char* VALIDATION_FAILED = "Scene validation failed.";
    static constexpr const char* WATCHDOG = "Rift watchdog recovery.";
    // A transfer whose reason is set and that is this much older than the time limit lost its run.
    static constexpr int64_t WATCHDOG_GRACE_MS = 3000;

    // A world root leaves the tree: when a run works on it, that run goes with it (a run belongs to its world
    // root, so that nothing of a freed world is touched), and the transfer is abandoned at once.
    void world_leaving(const QNWorld& world);

protected:
    void _enter_tree() override;
    // The time-out and the watchdog; runs while the game and the tree are paused.
    void _process(double delta) override;

private:
    void start_transfer();
    void schedule_run(int64_t ticket);
    engine::Task<void> _run(int64_t ticket);
    void _finish(bool ok, const std::string& error);
    void _abandon_world(int64_t ticket);
    // The ticket's run lost its world root (replaced or being deleted) and was abandoned.
    bool world_lost(const engine::NodeRef<QNWorld>& world, int64_t ticket);
    // s with its position moved to the safe position of s.
    engine::Variant at_safe_position(const engine::Variant& s) const;
    int64_t now_ms() const;

    // The world root the scheduled or running run belongs to.
    engine::NodeRef<QNWorld> run_world_;
};
