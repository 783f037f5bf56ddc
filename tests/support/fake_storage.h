// Test helper: an in-process storage service behind V45Production's transport. It keeps one ledger with a
// generation fence, applies `data`, `patch` and `changes` saves as the real service does, and lets a test queue
// answers, drop the answer of a committed save, or hold a save until released.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/http/http_client.h"
#include "game/server_ops/v45_production.h"
#include "services/storage/storage_changes.h"

namespace testing_env {

// Made with std::make_shared: the production service keeps it alive for its own last requests.
class FakeStorage : public std::enable_shared_from_this<FakeStorage> {
public:
    struct Call {
        std::string path;
        engine::Variant body; // null for a GET
    };

    // Serves `production` and marks its storage ready through its own health check.
    void attach(V45Production& production) {
        production.production = true;
        production.transport = [self = shared_from_this()](const engine::HttpRequest& request) {
            return self->serve(request);
        };
        production.connect_storage();
    }

    // --- Test controls (any thread)
    void set_ledger(const engine::Variant& data, int64_t generation = 0) {
        std::lock_guard lock(mutex_);
        data_ = data;
        generation_ = generation;
    }
    engine::Variant ledger() const {
        std::lock_guard lock(mutex_);
        return data_;
    }
    int64_t generation() const {
        std::lock_guard lock(mutex_);
        return generation_;
    }
    // Answers the next request to the path with this status and body instead of serving it.
    void queue(const std::string& path, int status, const std::string& body) {
        std::lock_guard lock(mutex_);
        queued_[path].push_back({status, body});
    }
    void queue(const std::string& path, const engine::Variant& answer) { queue(path, 200, engine::to_json(answer)); }
    // The next save commits and its answer is lost.
    void drop_next_save_answer() {
        std::lock_guard lock(mutex_);
        drop_save_answer_ = true;
    }
    // Saves wait until release() (each request of the path while held).
    void hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_ = path;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        wake_.notify_all();
    }
    // Waits until a held request arrived.
    void wait_held() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return waiting_ > 0; });
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<Call> calls(const std::string& path) const {
        std::vector<Call> out;
        for (const Call& call : calls()) {
            if (call.path == path) {
                out.push_back(call);
            }
        }
        return out;
    }
    void clear_calls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    void set_maintenance(bool on) {
        std::lock_guard lock(mutex_);
        maintenance_ = on;
    }

private:
    struct Answer {
        int status;
        std::string body;
    };

    engine::HttpResponse serve(const engine::HttpRequest& request) {
        const std::string path = request.url.substr(request.url.find('/', std::string("http://").size()));
        engine::Variant body;
        if (request.method == "POST") {
            engine::parse_json(request.body, body, {.max_bytes = V45Production::MAX_STORAGE_BYTES});
        }
        std::unique_lock lock(mutex_);
        calls_.push_back({path, body});
        if (held_ == path) {
            ++waiting_;
            wake_.notify_all();
            wake_.wait(lock, [&] { return held_ != path; });
            --waiting_;
        }
        if (auto& queued = queued_[path]; !queued.empty()) {
            const Answer answer = queued.front();
            queued.erase(queued.begin());
            return {answer.status, answer.body, "", {}};
        }
        return {200, engine::to_json(answer(path, body)), "", {}};
    }

    engine::Variant answer(const std::string& path, const engine::Variant& body) {
        if (path == "/health" || path == "/status") {
            return engine::Variant{{"ok", true}};
        }
        if (path == "/maintenance") {
            return engine::Variant{{"maintenance", maintenance_}};
        }
        if (path == "/load") {
            return engine::Variant{{"generation", generation_}, {"data", data_}, {"commit_id", commit_id_}};
        }
        if (path != "/save" || engine::int_field(body, "generation", -1) != generation_) {
            return engine::Variant{{"ok", false}, {"generation", generation_}};
        }
        if (body.contains("data")) {
            data_ = body["data"];
        } else if (body.contains("changes")) {
            storage::apply_changes(body["changes"], data_);
        } else {
            const engine::Variant& patch = body["patch"];
            if (patch.contains("world")) {
                engine::Variant accounts = data_.value("accounts", engine::Variant::object());
                data_ = patch["world"];
                data_["accounts"] = std::move(accounts);
            }
            for (const auto& [id, record] : patch["accounts"].items()) {
                data_["accounts"][id] = record;
            }
        }
        ++generation_;
        commit_id_ = engine::text_field(body, "commit_id");
        if (drop_save_answer_) {
            drop_save_answer_ = false;
            return engine::Variant::object();
        }
        return engine::Variant{{"ok", true}, {"generation", generation_}};
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    engine::Variant data_ = engine::Variant::object();
    int64_t generation_ = 0;
    std::string commit_id_;
    std::map<std::string, std::vector<Answer>> queued_;
    bool drop_save_answer_ = false;
    bool maintenance_ = false;
    std::string held_;
    int waiting_ = 0;
    std::vector<Call> calls_;
};

} // namespace testing_env
