// V45Production's threads: the one background save and the polled requests, each with its result handed
// back to the main loop.
#pragma once

#include <atomic>
#include <thread>

#include "game/server_ops/v45_production.h"

struct V45Production::SaveWorker {
    std::thread thread;
    std::atomic<bool> done{false};
    engine::Variant result;
};

struct V45Production::AsyncRequest {
    std::thread thread;
    std::atomic<bool> done{false};
    engine::Variant answer;
    AsyncCallback callback;
};
