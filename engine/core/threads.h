// The main-thread queue and the one-at-a-time background worker. Threads work on copies; results come back
// as closures posted to the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// Closures posted from any thread, run on the main thread when the scene tree drains the queue each frame.
class MainQueue {
public:
    void post(std::function<void()> fn);
    // Runs what was posted before the call; returns how many ran.
    size_t drain();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

// Runs jobs one at a time, in order, on a single background thread.
class Worker {
public:
    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void run(std::function<void()> job);
    // Blocks until every job queued so far has finished.
    void wait_idle();
    bool busy() const;

private:
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_job_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace engine
