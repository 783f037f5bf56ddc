// Main-thread queue and background worker.
#include "engine/core/threads.h"

namespace engine {

// Passes closures between threads under a mutex. One queue is emptied by whichever thread drains
// it, the other by a thread the worker owns. Both run closures with the mutex released, so a
// closure may itself post or queue more. The worker's destructor joins only after the jobs still
// queued have run.
void MainQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

size_t MainQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue leaves closures posted during the run for the next drain, so one
        // that reposts itself cannot keep this loop going.
        batch.swap(queue_);
    }
    for (auto& fn : batch) {
        fn();
    }
    return batch.size();
}

size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Worker::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_job_; });
}

bool Worker::busy() const {
    std::lock_guard lock(mutex_);
    return running_job_ || !jobs_.empty();
}

void Worker::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return; // stopping with nothing left to do
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Covers the time when the job has left the queue but is not done; without it wait_idle
        // could return early.
        running_job_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_job_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
}

} // namespace engine
