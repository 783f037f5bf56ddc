// The loopback HTTP stub of the tests.
#include "tests/support/http_stub.h"

namespace testing_env {

// Both constructors hand over to start(), which adds the routes, binds a loopback port and runs
// the accept loop on its own thread. The port is stored last, so running() stays false when the
// server is invalid or the bind fails. The destructor wakes stalled handlers before it stops the
// server and joins the thread.
HttpStub::HttpStub(const std::function<void(httplib::Server&)>& routes) : server_(std::make_unique<httplib::Server>()) {
    start(routes);
}

HttpStub::HttpStub(const std::function<void(httplib::Server&)>& routes, X509* certificate, EVP_PKEY* key)
    : server_(std::make_unique<httplib::SSLServer>(certificate, key)), tls_(true) {
    start(routes);
}

void HttpStub::start(const std::function<void(httplib::Server&)>& routes) {
    if (!server_->is_valid()) {
        return;
    }
    routes(*server_);
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    // stop() is ignored until the accept loop runs, so wait for it before handing the stub out.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    port_ = port;
}

HttpStub::~HttpStub() {
    {
        // Set under the mutex, so a handler between its check and its wait in stall() can't miss
        // the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    if (thread_.joinable()) {
        // finished_ ends this wait when the loop has already returned by itself.
        while (!server_->is_running() && !finished_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        server_->stop();
        thread_.join();
    }
}

std::string HttpStub::url(std::string_view path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool HttpStub::stall(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return released_.wait_for(lock, limit, [this] { return stopping_; });
}

} // namespace testing_env
