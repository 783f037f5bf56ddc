// HTTP requests: a blocking exchange with one deadline for all of it, and an asynchronous client whose answers
// arrive on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    // "http://host[:port]/path?query" or "https://..."
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Sent as the Content-Type header when not empty, with or without a body.
    std::string content_type;
    // For the whole exchange: connecting, sending, waiting and reading the body.
    int deadline_ms = 10000;
    size_t max_response_bytes = size_t{8} << 20;
};

struct HttpResponse {
    // 0 when there is no answer (then error says why).
    int status = 0;
    std::string body;
    std::string error;
    HttpHeaders headers;

    bool ok() const { return status >= 200 && status < 300; }
    // The first value of the named header (names compared without case), or "".
    std::string header(std::string_view name) const;
};

// Blocks until the answer or the deadline. Never throws; redirects are not followed. Over https the server's
// certificate is checked against the system's authorities.
HttpResponse http_request(const HttpRequest& request);

namespace http_detail {
struct Exchange;
}

// Runs requests on a few worker threads and hands each answer to the main thread through the tree's queue,
// so callbacks and awaiting tasks see it when the tree steps. Use it from the main thread and destroy it before
// its tree: it cancels the requests under way, waits for its threads, and drops answers not yet delivered.
class HttpClient {
public:
    using Callback = std::function<void(HttpResponse)>;
    static constexpr size_t DEFAULT_THREADS = 4;

    explicit HttpClient(SceneTree& tree, size_t threads = DEFAULT_THREADS);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void request(HttpRequest request, Callback done);
    // As above, but done is dropped when owner is freed before the answer is delivered.
    void request(HttpRequest request, Node* owner, Callback done);
    // Requests started and neither delivered nor dropped yet.
    size_t pending() const { return pending_.load(); }

    // co_await client.fetch(request) inside a spawned Task yields the HttpResponse; the task is dropped
    // instead of resumed when its owner was freed meanwhile or the client is gone.
    class Fetch {
    public:
        Fetch(HttpClient& client, HttpRequest request) : client_(&client), request_(std::move(request)) {}
        bool await_ready() const noexcept { return false; }
        template <typename P> void await_suspend(std::coroutine_handle<P> handle) {
            start(handle, handle.promise().root);
        }
        HttpResponse await_resume() { return std::move(*response_); }

    private:
        void start(std::coroutine_handle<> handle, std::weak_ptr<TaskRoot> root);

        HttpClient* client_;
        HttpRequest request_;
        std::shared_ptr<HttpResponse> response_ = std::make_shared<HttpResponse>();
    };
    Fetch fetch(HttpRequest request) { return Fetch(*this, std::move(request)); }

private:
    // Called on the main thread: with the answer, or with nullptr when it will never come.
    using Delivery = std::function<void(HttpResponse*)>;
    struct Job {
        HttpRequest request;
        Delivery deliver;
    };

    void enqueue(HttpRequest request, Delivery deliver);
    void worker_loop();

    MainQueue& queue_;
    // Watched by the posted answers: once it is gone, they are dropped.
    std::shared_ptr<HttpClient*> self_;
    std::atomic<size_t> pending_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::shared_ptr<http_detail::Exchange>> running_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine
