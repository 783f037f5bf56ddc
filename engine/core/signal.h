// Signals: observers connect callables; emit calls them in connection order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Node;

// Lifetime token of a node; a connection tied to a node is skipped and dropped once the node is gone.
struct NodeLife {
    Node* node = nullptr;
};

template <typename... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;
    using Id = uint64_t;

    Signal() = default;
    // A copy takes the connections, never an emission in progress.
    Signal(const Signal& other) : connections_(other.connections_), next_id_(other.next_id_) {}
    Signal& operator=(const Signal& other) {
        connections_ = other.connections_;
        next_id_ = other.next_id_;
        return *this;
    }
    ~Signal() {
        if (destroyed_ != nullptr) {
            *destroyed_ = true;
        }
    }

    Id connect(Slot slot) { return add(std::move(slot), {}); }

    // The slot is dropped when `owner` is freed.
    Id connect(std::weak_ptr<NodeLife> owner, Slot slot) { return add(std::move(slot), std::move(owner)); }

    void disconnect(Id id) {
        for (auto& c : connections_) {
            if (c->id == id) {
                c->alive = false;
            }
        }
        compact();
    }

    void disconnect_all() {
        for (auto& c : connections_) {
            c->alive = false;
        }
        compact();
    }

    // Safe when a slot connects or disconnects during the emit: slots added meanwhile run from the next emit.
    // A slot may free the signal (with the node that holds it): the emit then ends after that slot.
    void emit(Args... args) {
        bool destroyed = false;
        const EmitScope scope(*this, destroyed);
        const auto snapshot = connections_;
        for (const auto& c : snapshot) {
            if (!c->alive) {
                continue;
            }
            if (c->tied) {
                const auto life = c->owner.lock();
                if (!life || life->node == nullptr) {
                    c->alive = false;
                    continue;
                }
            }
            c->slot(args...);
            if (destroyed) {
                return;
            }
        }
    }

    size_t connection_count() const {
        return static_cast<size_t>(
            std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->alive; }));
    }

private:
    // One emit in progress. Ending it, also by a slot's exception, hands the signal back to the enclosing
    // emit; when a slot freed the signal, only the enclosing emit is told, as it ends too.
    class EmitScope {
    public:
        EmitScope(Signal& signal, bool& destroyed)
            : signal_(signal), freed_(destroyed), outer_(std::exchange(signal.destroyed_, &destroyed)) {
            ++signal_.emitting_;
        }
        EmitScope(const EmitScope&) = delete;
        EmitScope& operator=(const EmitScope&) = delete;
        ~EmitScope() {
            if (freed_) {
                if (outer_ != nullptr) {
                    *outer_ = true;
                }
                return;
            }
            signal_.destroyed_ = outer_;
            --signal_.emitting_;
            signal_.compact();
        }

    private:
        Signal& signal_;
        const bool& freed_;
        bool* const outer_;
    };

    struct Connection {
        Id id = 0;
        Slot slot;
        std::weak_ptr<NodeLife> owner;
        bool tied = false;
        bool alive = true;
    };

    Id add(Slot slot, std::weak_ptr<NodeLife> owner) {
        auto c = std::make_shared<Connection>();
        c->id = ++next_id_;
        c->slot = std::move(slot);
        c->tied = !owner.expired();
        c->owner = std::move(owner);
        connections_.push_back(c);
        return c->id;
    }

    void compact() {
        if (emitting_ > 0) {
            return;
        }
        std::erase_if(connections_, [](const auto& c) { return !c->alive; });
    }

    std::vector<std::shared_ptr<Connection>> connections_;
    Id next_id_ = 0;
    int emitting_ = 0;
    // Set by the destructor, for the innermost emit in progress.
    bool* destroyed_ = nullptr;
};

} // namespace engine
