// The HTTP client against a loopback stub: answers, the whole-exchange deadline, the size cap, refused
// requests, and the asynchronous client's delivery on the main thread.
#include "engine/http/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/task.h"
#include "tests/support/http_stub.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using namespace engine;
using namespace std::chrono_literals;
using testing_env::HttpStub;

namespace {

HttpRequest get(const std::string& url, int deadline_ms = 5000) {
    HttpRequest request;
    request.url = url;
    request.deadline_ms = deadline_ms;
    return request;
}

// Routes shared by most cases; /stall and /trickle hold the answer back until the stub shuts down.
void standard_routes(httplib::Server& server, HttpStub*& self) {
    server.Get("/hello",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("salut", "text/plain"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("nu", "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
        res.set_content(req.method + " " + req.get_header_value("X-Test") + " " + req.body, "text/plain");
    });
    server.Get("/stall", [&self](const httplib::Request&, httplib::Response& res) {
        self->stall(30s);
        res.set_content("late", "text/plain");
    });
    // Each byte comes well inside any per-read time-out, but the whole body takes far longer than a deadline.
    server.Get("/trickle", [&self](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&self](size_t, httplib::DataSink& sink) {
            if (self->stall(50ms)) {
                return false;
            }
            sink.write("x", 1);
            return true;
        });
    });
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "text/plain");
    });
    server.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const size_t total = std::stoul(req.matches[1]);
        res.set_chunked_content_provider("text/plain", [total](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            const std::string chunk(std::min<size_t>(100, total - offset), 'c');
            sink.write(chunk.data(), chunk.size());
            return true;
        });
    });
}

class HttpClientTest : public ::testing::Test {
protected:
    HttpStub* self = nullptr;
    HttpStub stub{[this](httplib::Server& server) { standard_routes(server, self); }};

    void SetUp() override {
        self = &stub;
        ASSERT_TRUE(stub.running());
    }
};

} // namespace

TEST_F(HttpClientTest, ReturnsStatusBodyAndHeaders) {
    struct Case {
        std::string method, path, body, content_type;
        int status;
        std::string expected_body;
    };
    const std::vector<Case> cases = {
        {"GET", "/hello", "", "", 200, "salut"},
        {"GET", "/missing", "", "", 404, "nu"},
        {"GET", "/hello?x=1#part", "", "", 200, "salut"},
        {"POST", "/echo", "{\"a\":1}", "application/json", 200, "POST doi {\"a\":1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        HttpRequest request = get(stub.url(c.path));
        request.method = c.method;
        request.body = c.body;
        request.content_type = c.content_type;
        request.headers = {{"X-Test", "doi"}};
        const HttpResponse response = http_request(request);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.expected_body);
        EXPECT_EQ(response.error, "");
        EXPECT_EQ(response.ok(), c.status == 200);
        if (!c.content_type.empty()) {
            EXPECT_EQ(response.header("x-seen-type"), c.content_type);
        }
    }
}

TEST_F(HttpClientTest, DeadlineCoversTheWholeExchange) {
    for (const char* path : {"/stall", "/trickle"}) {
        SCOPED_TRACE(path);
        const HttpResponse response = http_request(get(stub.url(path), 300));
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, "deadline exceeded");
        EXPECT_EQ(response.body, "");
    }
}

namespace {

// A bare TCP server that answers with a status line and then drips header bytes, which cpp-httplib reads
// line by line with a fresh time-out for every read.
class HeaderTrickler {
public:
    HeaderTrickler() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(addr);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HeaderTrickler() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
    }
    int port() const { return port_; }
    // Waits for the drip to end; true when it ended because the client hung up rather than because it ran out.
    bool client_hung_up() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return hung_up_;
    }

private:
    void serve() {
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0) {
            return;
        }
        const std::string head = "HTTP/1.1 200 OK\r\n";
        ::send(peer, head.data(), head.size(), MSG_NOSIGNAL);
        for (int i = 0; i < 200 && !stopping_; ++i) {
            if (::send(peer, "X", 1, MSG_NOSIGNAL) != 1) {
                hung_up_ = true;
                break;
            }
            std::this_thread::sleep_for(25ms);
        }
        ::close(peer);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    bool hung_up_ = false;
    std::thread thread_;
};

} // namespace

TEST(HttpDeadline, HoldsAgainstAServerThatDripsItsHeaders) {
    HeaderTrickler server;
    ASSERT_GT(server.port(), 0);
    const HttpResponse response = http_request(get("http://127.0.0.1:" + std::to_string(server.port()) + "/", 300));
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, "deadline exceeded");
    EXPECT_TRUE(server.client_hung_up());
}

TEST_F(HttpClientTest, CapsTheResponseSize) {
    struct Case {
        std::string path;
        bool accepted;
    };
    // With and without a declared length, so both the header check and the running count are exercised.
    const std::vector<Case> cases = {
        {"/bytes/1000", true}, {"/bytes/1001", false}, {"/chunked/1000", true}, {"/chunked/5000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = get(stub.url(c.path));
        request.max_response_bytes = 1000;
        const HttpResponse response = http_request(request);
        if (c.accepted) {
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(response.body.size(), 1000u);
        } else {
            EXPECT_EQ(response.status, 0);
            EXPECT_EQ(response.error, "response larger than 1000 bytes");
            EXPECT_EQ(response.body, "");
        }
    }
}

TEST(HttpRequestRefused, BadRequestsAnswerWithAnErrorAndSendNothing) {
    std::atomic<int> seen{0};
    HttpStub stub([&](httplib::Server& server) {
        server.Get(".*", [&](const httplib::Request&, httplib::Response&) { ++seen; });
    });
    ASSERT_TRUE(stub.running());
    const std::string base = stub.url("/");
    struct Case {
        std::string label;
        HttpRequest request;
    };
    std::vector<Case> cases = {
        {"no scheme", get("127.0.0.1/")},
        {"other scheme", get("ftp://127.0.0.1/")},
        {"no host", get("http:///x")},
        {"port out of range", get("http://127.0.0.1:70000/")},
        {"space in url", get(base + "a b")},
        {"credentials in url", get("http://user:pass@127.0.0.1:" + std::to_string(stub.port()) + "/")},
        {"line break in header", get(base)},
        {"bad method", get(base)},
        {"no deadline", get(base, 0)},
    };
    cases[6].request.headers = {{"X-A", "1\r\nX-Injected: 2"}};
    cases[7].request.method = "GET /x HTTP/1.1\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const HttpResponse response = http_request(c.request);
        EXPECT_EQ(response.status, 0);
        EXPECT_NE(response.error, "");
    }
    EXPECT_EQ(seen.load(), 0);
}

TEST(HttpRequestRefused, NoServerGivesNoAnswer) {
    const int port = testing_env::free_tcp_port();
    ASSERT_GT(port, 0);
    const HttpResponse response = http_request(get("http://127.0.0.1:" + std::to_string(port) + "/health", 2000));
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.error, "");
}

namespace {

// A throwaway self-signed certificate for 127.0.0.1, which no system authority vouches for.
struct SelfSigned {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();

    SelfSigned() {
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

class HttpsRequest : public ::testing::Test {
protected:
    SelfSigned identity;
    std::atomic<int> seen{0};
    HttpStub stub{[this](httplib::Server& server) {
                      server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
                          ++seen;
                          res.set_content("secret", "text/plain");
                      });
                  },
                  identity.certificate, identity.key};

    void SetUp() override { ASSERT_TRUE(stub.running()); }
};

} // namespace

TEST_F(HttpsRequest, RefusesAServerWhoseCertificateIsNotTrusted) {
    const HttpResponse response = http_request(get(stub.url("/")));
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.error.find("SSL"), std::string::npos) << response.error;
    EXPECT_EQ(seen.load(), 0);
}

// OpenSSL's default trust store honours SSL_CERT_FILE, so the test can vouch for its own certificate.
TEST_F(HttpsRequest, AcceptsAServerTheSystemTrusts) {
    testing_env::TempDir dir;
    const auto bundle = dir.path() / "trusted.pem";
    FILE* file = std::fopen(bundle.c_str(), "w");
    ASSERT_NE(file, nullptr);
    PEM_write_X509(file, identity.certificate);
    std::fclose(file);
    testing_env::ScopedEnv trust("SSL_CERT_FILE", bundle.string());
    const HttpResponse response = http_request(get(stub.url("/")));
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "secret");
}

namespace {

// Waits (without stepping the tree) until a worker has posted an answer to the main thread.
bool wait_for_posted(SceneTree& tree, size_t count = 1) {
    for (int i = 0; i < 1000 && tree.main_queue().pending() < count; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    return tree.main_queue().pending() >= count;
}

Task<void> fetch_into(HttpClient& client, HttpRequest request, HttpResponse& out, bool& resumed) {
    out = co_await client.fetch(std::move(request));
    resumed = true;
}

class AsyncHttpTest : public HttpClientTest {
protected:
    SceneTree tree;
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(tree, 2);
};

} // namespace

TEST_F(AsyncHttpTest, CallbackRunsOnTheMainThreadWhenTheTreeSteps) {
    std::vector<std::string> bodies;
    std::thread::id delivered_on;
    client->request(get(stub.url("/hello")), [&](HttpResponse response) {
        bodies.push_back(response.body);
        delivered_on = std::this_thread::get_id();
    });
    client->request(get(stub.url("/missing")),
                    [&](HttpResponse response) { bodies.push_back(std::to_string(response.status)); });
    EXPECT_EQ(client->pending(), 2u);
    ASSERT_TRUE(wait_for_posted(tree, 2));
    EXPECT_TRUE(bodies.empty());
    tree.step(0.0);
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"404", "salut"}));
    EXPECT_EQ(delivered_on, std::this_thread::get_id());
    EXPECT_EQ(client->pending(), 0u);
}

TEST_F(AsyncHttpTest, CallbackTiedToAFreedNodeIsDropped) {
    auto* owner = tree.root()->add_new<Node>("owner");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    HttpStub gated([&](httplib::Server& server) {
        server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
            opened.wait_for(10s);
            res.set_content("ok", "text/plain");
        });
    });
    bool called = false;
    client->request(get(gated.url("/")), owner, [&](HttpResponse) { called = true; });
    owner->queue_free();
    tree.step(0.0);
    gate.set_value();
    ASSERT_TRUE(wait_for_posted(tree));
    tree.step(0.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(client->pending(), 0u);
}

TEST_F(AsyncHttpTest, AwaitingTaskResumesWithTheResponse) {
    HttpResponse response;
    bool resumed = false;
    spawn(tree, nullptr, fetch_into(*client, get(stub.url("/hello")), response, resumed));
    ASSERT_TRUE(wait_for_posted(tree));
    EXPECT_FALSE(resumed);
    tree.step(0.0);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "salut");
    EXPECT_EQ(tree.running_tasks(), 0u);
}

TEST_F(AsyncHttpTest, AwaitingTaskIsDroppedWithItsOwner) {
    auto* owner = tree.root()->add_new<Node>("owner");
    HttpResponse response;
    bool resumed = false;
    spawn(tree, owner, fetch_into(*client, get(stub.url("/hello")), response, resumed));
    ASSERT_TRUE(wait_for_posted(tree));
    tree.root()->remove_child(owner); // freed now, before the answer is delivered
    tree.step(0.0);
    tree.step(0.0);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(tree.running_tasks(), 0u);
}

TEST_F(AsyncHttpTest, NothingArrivesAfterTheClientIsGone) {
    bool called = false;
    bool resumed = false;
    HttpResponse response;
    client->request(get(stub.url("/stall"), 20000), [&](HttpResponse) { called = true; });
    spawn(tree, nullptr, fetch_into(*client, get(stub.url("/stall"), 20000), response, resumed));
    client.reset(); // cancels both exchanges
    tree.step(0.0);
    tree.step(0.0);
    EXPECT_FALSE(called);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(tree.running_tasks(), 0u);
}
