// Test helper: the real storage service binary on a free loopback port, with a random token and a data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/process.h"
#include "tests/support/test_env.h"

namespace testing_env {

struct StorageReply {
    int status = 0; // 0: no answer
    std::string body;
};

class StorageServiceProcess {
public:
    // The quarnel-storage executable built beside quarnel.
    static std::filesystem::path binary();

    // Starts the service and waits for its ready line. data_dir empty: a folder of its own, removed at the end;
    // given: that folder is used and kept (a restart on the same database). extra changes the child's
    // environment after the helper's own settings.
    explicit StorageServiceProcess(const std::filesystem::path& data_dir = {}, const EnvChanges& extra = {});

    bool ready() const { return ready_; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    std::filesystem::path database() const { return data_dir_ / "storage.sqlite3"; }
    Process& process() { return *process_; }

    // One request with the bearer (or the given Authorization value); a body makes it a POST.
    StorageReply get(const std::string& path) const;
    StorageReply post(const std::string& path, const std::string& body) const;

private:
    std::unique_ptr<TempDir> own_dir_;
    std::filesystem::path data_dir_;
    std::string token_;
    int port_ = 0;
    bool ready_ = false;
    std::unique_ptr<Process> process_;
};

// A request to a storage service on 127.0.0.1:port; authorization nullopt sends no Authorization header.
StorageReply storage_request(int port, const std::optional<std::string>& authorization, const std::string& path,
                             const std::optional<std::string>& body = std::nullopt);

} // namespace testing_env
