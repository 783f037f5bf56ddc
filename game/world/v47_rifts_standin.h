// Stand-in: V47Rifts — rift transfers and loading tickets: records travel requests; no transition ever runs.
// Its frame slice lets long builders yield a frame once 8 ms of the frame are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"

class V47Rifts : public engine::Node {
    BEHAVIOUR_CLASS(V47Rifts, engine::Node)

    bool transition_in_progress = false;
    std::vector<int> requested_eras;

    std::vector<int> travel_requests;

    void from_state(int era) { requested_eras.push_back(era); }
    // Asks for a transfer to the era; the stand-in accepts every era 0..5.
    bool request(int era) {
        travel_requests.push_back(era);
        return era >= 0 && era <= 5;
    }

protected:
    void _enter_tree() override;
};

// `slice` of V47Rifts, kept beside the class until the rift service has a field for the slice start: answers
// whether a loading ticket still lives and yields a frame once the slice is used up.
namespace V47RiftsSlice {

constexpr int64_t SLICE_US = 8000;
inline constexpr const char* STARTED_KEY = "v47_slice_started_us";

// The stand-in has no generations: a positive ticket lives while a transfer is in progress.
inline bool alive(const V47Rifts* rifts, int64_t ticket) {
    return ticket <= 0 || (rifts != nullptr && rifts->transition_in_progress);
}

// Ticket 0 or less never yields. A live ticket keeps going until 8 ms have passed since the slice began, then
// waits one frame and starts a new slice; false once the ticket is dead.
inline engine::Task<bool> slice(engine::SceneTree* tree, int64_t ticket, std::string label) {
    if (ticket <= 0) {
        co_return true;
    }
    V47Rifts* rifts = tree != nullptr ? tree->autoload<V47Rifts>() : nullptr;
    if (!alive(rifts, ticket)) {
        co_return false;
    }
    // The stand-in rift service has no field for it, so the slice start rides on its metadata.
    const int64_t now = tree->clock().ticks_usec();
    if (!rifts->has_meta(STARTED_KEY)) {
        rifts->set_meta(STARTED_KEY, now);
    }
    if (now - engine::to_int(rifts->get_meta(STARTED_KEY), now) < SLICE_US) {
        co_return true;
    }
    rifts->set_meta("v47_phase", label);
    co_await engine::next_frame(*tree);
    rifts = tree->autoload<V47Rifts>();
    if (!alive(rifts, ticket)) {
        co_return false;
    }
    rifts->set_meta(STARTED_KEY, tree->clock().ticks_usec());
    co_return true;
}

} // namespace V47RiftsSlice
