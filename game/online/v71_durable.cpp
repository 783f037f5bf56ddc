// V71Durable — the durable commit queue: tickets held until a verified ledger write stores them, blocked accounts,
// and the settle at a session's end.
#include "game/online/v71_durable.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"
#include "game/server_ops/v45_production.h"

namespace {

// Gives the node only while its `production` flag is set. A null result covers both a missing node
// and an idle one, and either way the world's personal save is the writer that counts.
const V45Production* production_of(const engine::SceneTree* tree) {
    const auto* production = engine::find<V45Production>(tree);
    return production != nullptr && production->production ? production : nullptr;
}

} // namespace

void V71Durable::_ready() {
    set_process(true);
}

void V71Durable::_process(double /*delta*/) {
    drive();
}

int64_t V71Durable::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

// Asks one writer only: under production a failed personal save is ignored. With neither a
// production writer nor a world nothing refuses, so tickets queue up and wait.
bool V71Durable::writer_refuses() const {
    if (const auto* production = production_of(get_tree())) {
        return !production->storage_ready();
    }
    const auto* world = engine::find<V9World>(get_tree());
    return world != nullptr && world->personal_save_failed;
}

bool V71Durable::enqueue(const std::vector<std::string>& account_ids, std::function<void()> callback) {
    // Refused before a number is issued or an owner counted. The callback is then dropped
    // uncalled, so the caller must act on false.
    if (pending.size() >= MAX_PENDING || writer_refuses()) {
        return false;
    }
    // Numbers only grow and tickets join at the back, so the queue stays sorted, which lets
    // confirm() stop at the first larger number.
    DurableTicket ticket{++next_ticket, {}, std::move(callback)};
    for (const std::string& id : account_ids) {
        // Each account counts once per ticket: {"a", "", "a"} gives one owner and raises the count
        // of "a" by 1, matching the single decrement in confirm().
        if (id.empty() || std::find(ticket.owners.begin(), ticket.owners.end(), id) != ticket.owners.end()) {
            continue;
        }
        ticket.owners.push_back(id);
        ++owners[id];
    }
    // Only the first waiting ticket opens the window. One queued at 1000 sets 1100, and another at
    // 1050 leaves it there, so steady traffic cannot keep postponing the write.
    if (pending.empty()) {
        save_not_before = now_ms() + COMMIT_BATCH_MS;
    }
    pending.push_back(std::move(ticket));
    return true;
}

void V71Durable::confirm(int64_t ticket) {
    std::vector<std::function<void()>> callbacks;
    while (!pending.empty() && pending.front().ticket <= ticket) {
        DurableTicket& front = pending.front();
        for (const std::string& id : front.owners) {
            const auto it = owners.find(id);
            if (it != owners.end() && --it->second <= 0) {
                owners.erase(it);
            }
        }
        if (front.callback) {
            callbacks.push_back(std::move(front.callback));
        }
        pending.pop_front();
    }
    if (callbacks.empty()) {
        return;
    }
    // Never inside the storage result or a ledger transaction that confirmed: after this frame's processing.
    auto run_all = [callbacks = std::move(callbacks)] {
        for (const auto& callback : callbacks) {
            callback();
        }
    };
    if (get_tree() != nullptr) {
        get_tree()->call_deferred(std::move(run_all));
    } else {
        run_all();
    }
}

void V71Durable::settle(bool stored) {
    if (stored) {
        confirm(next_ticket);
        return;
    }
    // The callbacks go uncalled, but next_ticket keeps counting, so a late confirmation with an
    // old watermark cannot reach tickets issued afterwards.
    pending.clear();
    owners.clear();
}

void V71Durable::drive() {
    if (pending.empty() || now_ms() < save_not_before || get_tree() == nullptr) {
        return;
    }
    // Only a served ledger is written: between sessions its tables are empty.
    auto* world = get_tree()->find<V9World>();
    if (world == nullptr || !world->serving()) {
        return;
    }
    if (auto* production = get_tree()->find<V45Production>(); production != nullptr && production->production) {
        if (!production->storage_ready() || production->background_save_running()) {
            return;
        }
        save_not_before = now_ms() + COMMIT_BATCH_MS;
        // Tickets queued after this call have numbers above the watermark and wait for a later
        // write. If this one is never confirmed, its tickets stay pending and drive() tries again
        // once the window has passed.
        production->persist_background(world->ledger(), watermark());
        return;
    }
    if (world->personal_save_failed || world->personal_save_running()) {
        return;
    }
    save_not_before = now_ms() + COMMIT_BATCH_MS;
    world->make_personal_save_due_now();
    world->tick_personal_save();
}
