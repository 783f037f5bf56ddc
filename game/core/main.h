// Main — the main scene's root: decides the role and starts the client or the dedicated server.
#pragma once

#include "engine/core/node.h"

class Main : public engine::Node {
public:
    static constexpr int EXIT_HOSTING_FAILED = 1;
    static constexpr int EXIT_STORAGE_NOT_READY = 2;
    static constexpr int SERVER_FPS = 60;
    static constexpr int SERVER_SLEEP_USEC = 8000;

    BEHAVIOUR_CLASS(Main, engine::Node)

    // Continues an existing solo save once the world, interface and online node are in the tree.
    void v78_auto_continue();

protected:
    void _enter_tree() override;

private:
    void server_start();
    void client_start();
};
