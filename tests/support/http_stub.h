// Test helper: a small HTTP server on a free loopback port, served from its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace testing_env {

class HttpStub {
public:
    // routes adds the handlers; they are fixed once the server runs.
    explicit HttpStub(const std::function<void(httplib::Server&)>& routes);
    // Serves https with this certificate and key (copied; the caller keeps its own).
    HttpStub(const std::function<void(httplib::Server&)>& routes, X509* certificate, EVP_PKEY* key);
    ~HttpStub();
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(std::string_view path) const;

    // For handlers that stall: waits up to the given time, but returns at once when the stub is shutting
    // down, so a test never waits for a stalled handler at its end. True when cut short.
    bool stall(std::chrono::milliseconds limit);

private:
    void start(const std::function<void(httplib::Server&)>& routes);

    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::atomic<bool> finished_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
};

} // namespace testing_env
