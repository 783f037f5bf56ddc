// Starts the storage service binary for tests.
#include "tests/support/storage_service.h"

#include <chrono>

#include <httplib.h>

#include "engine/core/crypto.h"
#include "tests/support/ports.h"

namespace testing_env {

// Runs the storage service as a child process and talks to it over loopback HTTP. The constructor
// settles the data folder and the token, then launches the binary until one launch prints its
// ready line. get() and post() put that token in a bearer header and go through storage_request(),
// which opens a new client for each call.
std::filesystem::path StorageServiceProcess::binary() {
    return std::filesystem::path(QUARNEL_BINARY).parent_path() / "quarnel-storage";
}

StorageServiceProcess::StorageServiceProcess(const std::filesystem::path& data_dir, const EnvChanges& extra) {
    if (data_dir.empty()) {
        own_dir_ = std::make_unique<TempDir>();
        data_dir_ = own_dir_->path();
    } else {
        data_dir_ = data_dir;
    }
    token_ = engine::to_hex(engine::secure_random_bytes(32));
    // Another process may take the free port before the service binds it: try a few.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        port_ = free_tcp_port();
        EnvChanges env = {
            {"VMN_STORAGE_TOKEN", token_}, {"VMN_STORAGE_PORT", std::nullopt}, {"VMN_DATA_DIR", data_dir_.string()}};
        // Entries replace those above by name; with another VMN_STORAGE_TOKEN here, get() and
        // post() still send token_.
        for (const auto& [name, value] : extra) {
            env[name] = value;
        }
        process_ =
            std::make_unique<Process>(std::vector<std::string>{binary().string(), "--port", std::to_string(port_),
                                                               "--data-dir", data_dir_.string()},
                                      env);
        // After three tries without the ready line the constructor still returns, with ready_
        // false, so a test checks ready() first.
        ready_ = process_->wait_for_output(
            [](const std::string& out) { return out.find("STORAGE_READY port=") != std::string::npos; },
            std::chrono::seconds(10));
    }
}

StorageReply StorageServiceProcess::get(const std::string& path) const {
    return storage_request(port_, "Bearer " + token_, path);
}

StorageReply StorageServiceProcess::post(const std::string& path, const std::string& body) const {
    return storage_request(port_, "Bearer " + token_, path, body);
}

StorageReply storage_request(int port, const std::optional<std::string>& authorization, const std::string& path,
                             const std::optional<std::string>& body) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(60));
    client.set_write_timeout(std::chrono::seconds(60));
    httplib::Headers headers;
    if (authorization) {
        headers.emplace("Authorization", *authorization);
    }
    // An empty string is still a body and makes a POST; only nullopt makes a GET.
    const httplib::Result result =
        body ? client.Post(path, headers, *body, "application/json") : client.Get(path, headers);
    // No HTTP answer gives status 0, while an error status such as 404 is returned as received,
    // with its body.
    if (!result) {
        return {};
    }
    return {result->status, result->body};
}

} // namespace testing_env
