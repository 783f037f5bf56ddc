// Test helpers for the passes that walk a zone's scenery under a loading slice: a clock on which every reading
// costs a millisecond (so a long pass runs out of its 8 ms slice), a node of the game's own classes, and a
// runner that keeps a pass's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/task.h"
#include "engine/scene3d/node3d.h"

namespace testing_env {

class TickingClock final : public engine::Clock {
public:
    int64_t ticks_usec() const override { return now_ += 1000; }
    int64_t unix_time_ms() const override { return 1'767'225'600'000; }
    void sleep_usec(int64_t usec) override { now_ += usec; }

private:
    mutable int64_t now_ = 0;
};

// A node of the game's own classes (a creature, say): scenery passes stay out of it.
class Behaviour : public engine::Node3D {
public:
    Behaviour() : Node3D("Behaviour") {}
    bool is_behaviour() const override { return true; }
};

inline engine::Task<void> run(engine::Task<bool> pass, std::optional<bool>& result) {
    result = co_await std::move(pass);
}

} // namespace testing_env
