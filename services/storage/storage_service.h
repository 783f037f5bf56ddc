// StorageService — the storage service's HTTP front: the bearer check, the checked request bodies and the
// answers of /health, /load, /save, /status and /maintenance, served on the loopback interface only.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "services/storage/storage_store.h"

namespace httplib {
class Server;
}

namespace storage {

// A body larger than this is refused with 413. It is sized for a full save of the largest ledger a server
// keeps (100000 accounts) with room to spare; docs/operations.md gives the reckoning.
constexpr size_t MAX_BODY_BYTES = size_t{512} << 20;
// The ledger is nested at most 64 deep; a save request wraps it two levels further (patch, accounts).
constexpr int MAX_BODY_DEPTH = 66;

struct Reply {
    int status = 200;
    std::string body;
};

class StorageService {
public:
    // token must not be empty; it is only compared, never written anywhere. max_body_bytes is the body cap.
    StorageService(StorageStore& store, std::string token, size_t max_body_bytes = MAX_BODY_BYTES);
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    // Whether an Authorization header value is "Bearer " + the token, compared in constant time.
    bool authorised(std::string_view header) const;

    Reply health();
    Reply load();
    Reply save(std::string_view body);
    Reply post_status(std::string_view body);
    Reply read_status();
    Reply maintenance();

    // Binds 127.0.0.1:port (0: a free port the system picks); false when the port cannot be taken.
    bool bind(int port);
    // The bound port, 0 before bind succeeded.
    int port() const { return port_; }
    // Serves until stop(); returns at once when bind did not succeed.
    void serve();
    // Safe from any thread, also before serve() runs.
    void stop();
    bool running() const;

private:
    void routes();

    StorageStore& store_;
    std::string token_digest_;
    size_t max_body_bytes_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> serving_{false};
    std::atomic<bool> stopping_{false};
};

} // namespace storage
