// HTTP exchanges on cpp-httplib with a hard deadline, and the worker pool of the asynchronous client.
#include "engine/http/http_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <exception>

#include <httplib.h>

namespace engine {

namespace http_detail {

// Shared between an exchange's thread, its watchdog and whoever may cancel it.
struct Exchange {
    // Guards the three flags below; the watchdog takes it too when it reads or sets them.
    std::mutex mutex;
    std::condition_variable changed;
    // Set by the watchdog's destructor once the send has returned; it is what ends the watchdog's
    // loop.
    bool done = false;
    bool cancelled = false;
    // Set only when the watchdog's wait reaches the deadline with neither of the other flags set,
    // so an exchange cancelled in time does not count as late.
    bool expired = false;

    // Setting the flag under the mutex keeps the wake-up from slipping in between the watchdog's
    // test and its sleep. A cancel that comes before the watchdog exists still counts, because its
    // wait tests the flag first.
    void cancel() {
        std::lock_guard lock(mutex);
        cancelled = true;
        changed.notify_all();
    }
    bool cut_short() {
        std::lock_guard lock(mutex);
        return cancelled || expired;
    }
    bool was_cancelled() {
        std::lock_guard lock(mutex);
        return cancelled;
    }
    bool was_expired() {
        std::lock_guard lock(mutex);
        return expired;
    }
};

} // namespace http_detail

namespace {

using http_detail::Exchange;
using SteadyClock = std::chrono::steady_clock;

// parse_url sets https to true but never back to false, so it has to be given a fresh Url.
struct Url {
    bool https = false;
    std::string host;
    int port = 0;
    std::string target;
};

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because std::tolower is undefined for negative values, which
               // a plain char past 0x7f can have.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Control characters or spaces would let a caller's text end a header line early.
bool has_control_or_space(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool has_line_break(std::string_view text) {
    // The explicit length keeps the NUL in the set searched for; a view made from the bare literal
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

bool parse_port(std::string_view text, int& port) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character it cannot use, so the pointer test is what rejects
    // "80x".
    return ec == std::errc() && ptr == text.data() + text.size() && port >= 1 && port <= 65535;
}

// Returns "" or why the URL cannot be used.
std::string parse_url(std::string_view url, Url& out) {
    if (has_control_or_space(url)) {
        return "invalid url";
    }
    const size_t scheme_end = url.find("://");
    if (scheme_end == url.npos) {
        return "invalid url";
    }
    const std::string_view scheme = url.substr(0, scheme_end);
    if (iequals(scheme, "https")) {
        out.https = true;
    } else if (!iequals(scheme, "http")) {
        return "unsupported url scheme";
    }
    std::string_view rest = url.substr(scheme_end + 3);
    // The fragment goes first, so that a '/' or '?' behind the '#' is not taken for the end of the
    // authority.
    rest = rest.substr(0, rest.find('#'));
    const size_t authority_end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, authority_end);
    out.target = authority_end == rest.npos ? "/" : std::string(rest.substr(authority_end));
    if (out.target.front() == '?') {
        out.target.insert(0, "/");
    }
    if (authority.find('@') != authority.npos) {
        return "credentials in urls are not supported";
    }
    std::string_view port_text;
    // An IPv6 address has colons of its own, so the port is looked for only behind the bracket:
    // "[::1]:8080" gives host "::1" and port 8080.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == authority.npos) {
            return "invalid url";
        }
        out.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return "invalid url";
        }
        port_text = after.empty() ? after : after.substr(1);
    } else {
        const size_t colon = authority.rfind(':');
        out.host = std::string(authority.substr(0, colon));
        port_text = colon == authority.npos ? std::string_view() : authority.substr(colon + 1);
    }
    if (out.host.empty()) {
        return "invalid url";
    }
    out.port = out.https ? 443 : 80;
    if (!port_text.empty() && !parse_port(port_text, out.port)) {
        return "invalid url port";
    }
    return "";
}

std::string check_request(const HttpRequest& request) {
    // Only capital letters pass: "get" is refused, not converted.
    const bool token = !request.method.empty() && std::all_of(request.method.begin(), request.method.end(),
                                                              [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!token) {
        return "invalid method";
    }
    for (const auto& [name, value] : request.headers) {
        // A value may contain spaces but a name may not; a line break in either would start a
        // header line of its own.
        if (name.empty() || has_control_or_space(name) || name.find(':') != name.npos || has_line_break(value)) {
            return "invalid header";
        }
    }
    if (has_line_break(request.content_type)) {
        return "invalid content type";
    }
    if (request.deadline_ms <= 0) {
        return "deadline exceeded";
    }
    return "";
}

// SSLClient derives from ClientImpl, so the caller drives both kinds through one pointer type.
std::unique_ptr<httplib::ClientImpl> make_client(const Url& url) {
    if (!url.https) {
        return std::make_unique<httplib::ClientImpl>(url.host, url.port);
    }
    auto client = std::make_unique<httplib::SSLClient>(url.host, url.port);
    client->enable_server_certificate_verification(true);
    return client;
}

void set_timeouts(httplib::ClientImpl& client, int deadline_ms) {
    // The setters take whole seconds and the remaining microseconds: 2500 ms becomes 2 and 500000.
    const time_t sec = deadline_ms / 1000;
    const time_t usec = static_cast<time_t>(deadline_ms % 1000) * 1000;
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    // Each exchange makes its own client, so there is no later request to keep the connection for.
    client.set_keep_alive(false);
    client.set_follow_location(false);
}

// cpp-httplib's time-outs apply to each connect, send and receive on its own, so a server that trickles bytes
// could hold an exchange far past its deadline. The watchdog shuts the socket once the deadline (or a cancel)
// comes. A stop that lands before the request owns its socket does nothing, hence the repeats.
class Watchdog {
public:
    Watchdog(Exchange& exchange, httplib::ClientImpl& client, SteadyClock::time_point deadline)
        : exchange_(exchange), client_(client), deadline_(deadline), thread_([this] { run(); }) {}
    // After the join no other thread touches the client or sets expired, so the exchange can read
    // its outcome and destroy the client.
    ~Watchdog() {
        {
            std::lock_guard lock(exchange_.mutex);
            exchange_.done = true;
        }
        exchange_.changed.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void run() {
        std::unique_lock lock(exchange_.mutex);
        // wait_until returns the condition's value, so false means the deadline passed with
        // neither flag set.
        const bool woken =
            exchange_.changed.wait_until(lock, deadline_, [this] { return exchange_.done || exchange_.cancelled; });
        if (!woken) {
            exchange_.expired = true;
        }
        while (!exchange_.done) {
            // The mutex is released around stop so that the destructor can set done and cancel can
            // get in meanwhile.
            lock.unlock();
            client_.stop();
            lock.lock();
            exchange_.changed.wait_for(lock, std::chrono::milliseconds(5), [this] { return exchange_.done; });
        }
    }

    Exchange& exchange_;
    httplib::ClientImpl& client_;
    SteadyClock::time_point deadline_;
    // Declared last, because the thread starts during construction and run uses the members above.
    std::thread thread_;
};

// Lets a response be refused on its headers, before its body is read. A missing or unreadable
// length answers false; the content receiver still counts the bytes that really arrive.
bool declared_length_over(const httplib::Response& response, size_t cap) {
    if (!response.has_header("Content-Length")) {
        return false;
    }
    const std::string text = response.get_header_value("Content-Length");
    uint64_t length = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    return ec == std::errc() && ptr == text.data() + text.size() && length > cap;
}

HttpResponse failure(std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

HttpResponse exchange(const HttpRequest& request, const Url& url, Exchange& state) {
    // Taken before the client is made, so that setting it up counts against the deadline as well.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(request.deadline_ms);
    auto client = make_client(url);
    if (!client->is_valid()) {
        return failure("cannot set up the connection");
    }
    set_timeouts(*client, request.deadline_ms);

    httplib::Request req;
    req.method = request.method;
    req.path = url.target;
    for (const auto& [name, value] : request.headers) {
        req.headers.emplace(name, value);
    }
    if (!request.content_type.empty()) {
        req.set_header("Content-Type", request.content_type);
    }
    req.body = request.body;

    std::string body;
    bool too_large = false;
    bool late = false;
    req.response_handler = [&](const httplib::Response& head) {
        too_large = declared_length_over(head, request.max_response_bytes);
        // Returning false makes send fail; too_large keeps the real reason for afterwards.
        return !too_large;
    };
    req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        late = SteadyClock::now() > deadline;
        if (late) {
            return false;
        }
        // body never grows past the cap, so the subtraction cannot wrap. With a cap of 10 and 8
        // bytes held, a chunk of 3 is refused because 3 > 2.
        if (length > request.max_response_bytes - body.size()) {
            too_large = true;
            return false;
        }
        body.append(data, length);
        return true;
    };

    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    bool sent = false;
    {
        // The inner scope ends the watchdog as soon as send returns, before the flags are read
        // below.
        Watchdog watchdog(state, *client, deadline);
        sent = client->send(req, res, error);
    }
    // A cancel, a passed deadline and an oversized body all make send fail too, so these causes
    // are tested before the general failure.
    if (state.was_cancelled()) {
        return failure("cancelled");
    }
    // The library's own read time-out can fire a moment before the watchdog does: a send that failed once
    // the deadline had passed failed because of it.
    if (late || state.was_expired() || (!sent && SteadyClock::now() >= deadline)) {
        return failure("deadline exceeded");
    }
    if (too_large) {
        return failure("response larger than " + std::to_string(request.max_response_bytes) + " bytes");
    }
    if (!sent) {
        return failure("request failed: " + httplib::to_string(error));
    }
    HttpResponse response;
    response.status = res.status;
    response.body = std::move(body);
    for (const auto& [name, value] : res.headers) {
        response.headers.emplace_back(name, value);
    }
    return response;
}

// Turns every failure into a response with status 0. The workers depend on that: an exception
// leaving a thread's function would end the program.
HttpResponse perform(const HttpRequest& request, Exchange& state) {
    try {
        // The client's destructor may cancel a job between a worker taking it and this point; then
        // no connection is opened.
        if (state.cut_short()) {
            return failure("cancelled");
        }
        if (std::string problem = check_request(request); !problem.empty()) {
            return failure(std::move(problem));
        }
        Url url;
        if (std::string problem = parse_url(request.url, url); !problem.empty()) {
            return failure(std::move(problem));
        }
        return exchange(request, url, state);
    } catch (const std::exception& e) {
        return failure(std::string("request failed: ") + e.what());
    } catch (...) {
        return failure("request failed");
    }
}

} // namespace

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) {
            return value;
        }
    }
    return "";
}

HttpResponse http_request(const HttpRequest& request) {
    // Nobody else can reach this local state, so a blocking request is cut short only by its
    // deadline.
    Exchange state;
    return perform(request, state);
}

HttpClient::HttpClient(SceneTree& tree, size_t threads)
    : queue_(tree.main_queue()), self_(std::make_shared<HttpClient*>(this)) {
    // With no threads at all, queued requests would never be answered, so 0 counts as 1.
    const size_t count = std::max<size_t>(1, threads);
    threads_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        threads_.emplace_back([this] { worker_loop(); });
    }
}

HttpClient::~HttpClient() {
    // Comes first so that deliveries from here on find the weak handle expired, pass on nullptr
    // and leave the dying client's counter alone.
    self_.reset();
    std::deque<Job> unstarted;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Unstarted jobs are taken out under the lock but delivered after the joins, when the lock
        // is no longer held.
        unstarted.swap(jobs_);
        for (const auto& exchange : running_) {
            // cancel takes the exchange's mutex while mutex_ is held. That cannot deadlock,
            // because a worker never asks for mutex_ while holding an exchange's mutex.
            exchange->cancel();
        }
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
    for (auto& job : unstarted) {
        // nullptr lets a task that awaits the answer be marked finished; plain callbacks are just
        // not called.
        job.deliver(nullptr);
    }
}

void HttpClient::request(HttpRequest request, Callback done) {
    this->request(std::move(request), nullptr, std::move(done));
}

void HttpClient::request(HttpRequest request, Node* owner, Callback done) {
    // Kept apart from the weak pointer, since a request without an owner and one whose owner is
    // gone both lock to null.
    const bool tied = owner != nullptr;
    std::weak_ptr<NodeLife> life = tied ? owner->life() : std::weak_ptr<NodeLife>();
    enqueue(std::move(request), [tied, life = std::move(life), done = std::move(done)](HttpResponse* answer) {
        if (answer == nullptr || !done) {
            return;
        }
        if (tied) {
            const auto alive = life.lock();
            if (!alive || alive->node == nullptr) {
                return;
            }
        }
        done(std::move(*answer));
    });
}

void HttpClient::Fetch::start(std::coroutine_handle<> handle, std::weak_ptr<TaskRoot> task) {
    // The closure holds its own reference to the response, because the Fetch lives in the
    // coroutine's frame and may be gone by the time the answer comes. The handle is resumed only
    // after the task's root proves it is still alive and unfinished.
    client_->enqueue(std::move(request_), [handle, task = std::move(task), response = response_](HttpResponse* answer) {
        const auto root = task.lock();
        if (answer == nullptr || !root || root->finished || !root->owner_alive()) {
            if (root) {
                root->finished = true; // the tree drops it at its next sweep
            }
            return;
        }
        *response = std::move(*answer);
        handle.resume();
    });
}

void HttpClient::enqueue(HttpRequest request, Delivery deliver) {
    ++pending_;
    // The weak handle is taken here, on the main thread, so workers never read self_ itself.
    std::weak_ptr<HttpClient*> watch = self_;
    auto delivery = [watch = std::move(watch), deliver = std::move(deliver)](HttpResponse* answer) {
        const auto client = watch.lock();
        if (client) {
            // Counted down before the delivery, so a callback that asks for pending() no longer
            // finds its own request in it.
            --(*client)->pending_;
        }
        deliver(client ? answer : nullptr);
    };
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(request), std::move(delivery)});
    }
    wake_.notify_one();
}

void HttpClient::worker_loop() {
    for (;;) {
        Job job;
        // Each job gets a new Exchange, since its flags are never set back.
        auto exchange = std::make_shared<Exchange>();
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tested before the queue, so a stopping worker starts nothing more even if jobs were
            // left.
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Registered under the same lock that takes the job, so the destructor finds each
            // request either in jobs_ or in running_ and can cancel it.
            running_.push_back(exchange);
        }
        // Runs without mutex_, so the other workers and new requests do not wait for this
        // exchange.
        HttpResponse response = perform(job.request, *exchange);
        {
            std::lock_guard lock(mutex_);
            std::erase(running_, exchange);
        }
        // The posted closure may outlive the client: it reaches it only through the weak handle
        // taken in enqueue. It is mutable because the receiver moves the response out.
        queue_.post(
            [deliver = std::move(job.deliver), response = std::move(response)]() mutable { deliver(&response); });
    }
}

} // namespace engine
