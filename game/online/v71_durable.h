// V71Durable — holds back the acknowledgements of account changes until a verified write has stored them.
// Callers change the ledger in memory, enqueue a ticket naming the accounts touched, and go on; the ledger's
// one storage writer writes at most every 100 ms, and each write confirms every ticket its snapshot covers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"

class V71Durable : public engine::Node {
    BEHAVIOUR_CLASS(V71Durable, engine::Node)

    static constexpr size_t MAX_PENDING = 2048;
    static constexpr int64_t COMMIT_BATCH_MS = 100;

    struct DurableTicket {
        int64_t ticket = 0;
        std::vector<std::string> owners;
        std::function<void()> callback;
    };

    // Number of the last ticket issued; 0 before the first.
    int64_t next_ticket = 0;
    std::deque<DurableTicket> pending;
    // Account id to its unconfirmed tickets; absent at none.
    std::map<std::string, int> owners;
    // Monotonic milliseconds: the earliest start of the next write.
    int64_t save_not_before = 0;

    // False (nothing queued) when the queue is full or the storage writer cannot take more.
    bool enqueue(const std::vector<std::string>& account_ids, std::function<void()> callback);
    // After a verified write whose snapshot was taken at this watermark.
    void confirm(int64_t ticket);
    // The session's ledger is gone after its last write: every ticket is confirmed when that write stored it,
    // else dropped with its follow-up, so no ticket outlives the ledger it would write.
    void settle(bool stored);
    int64_t watermark() const { return next_ticket; }
    bool blocked(const std::string& owner) const { return owners.contains(owner); }
    // Starts a write when tickets wait and the batch window has passed; run every frame.
    void drive();

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    int64_t now_ms() const;
    bool writer_refuses() const;
};
