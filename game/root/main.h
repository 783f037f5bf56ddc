// Main — the main scene's root: decides the role and starts the client or the dedicated server.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

// The dedicated server's own figures, printed when it runs with --frame-stats: every PERIOD_US one line with
// the frames of that period (count, median, 99th percentile and longest, in microseconds) and the ledger writes
// in it (count, their total time and the most of it one frame spent, counting with a frame the calls read while
// the server waited for it).
class ServerFrameStats : public engine::FrameHooks {
public:
    static constexpr int64_t PERIOD_US = 5'000'000;

    void poll_input(engine::SceneTree& tree) override;
    void draw(engine::SceneTree& tree) override;

private:
    struct Writes {
        int count = 0;
        int64_t us = 0;
    };
    static Writes writes(engine::SceneTree& tree);
    void print();

    int64_t frame_start_ = 0;
    int64_t period_start_ = -1;
    std::vector<int64_t> frames_;
    Writes period_start_writes_;
    Writes last_frame_writes_; // the writes when the last frame ended
    int64_t frame_write_max_us_ = 0;
    Writes period_writes_;
};

class Main : public engine::Node {
public:
    static constexpr int EXIT_HOSTING_FAILED = 1;
    static constexpr int EXIT_STORAGE_NOT_READY = 2;
    static constexpr int SERVER_FPS = 60;

    BEHAVIOUR_CLASS(Main, engine::Node)

    // Continues an existing solo save once the world, interface and online node are in the tree.
    void v78_auto_continue();

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void server_start();
    void client_start();

    std::unique_ptr<ServerFrameStats> frame_stats_;
};
