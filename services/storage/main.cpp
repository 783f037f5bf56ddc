// quarnel-storage — the production server's local storage service, and its operator commands.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "services/storage/storage_service.h"
#include "services/storage/storage_store.h"

namespace {

// Exit codes (docs/operations.md).
constexpr int EXIT_STOPPED = 0;
constexpr int EXIT_LISTEN_FAILED = 1;
// Covers a missing token, a database that does not open and a maintenance switch that cannot be
// written. A port that cannot be bound has its own code, 1.
constexpr int EXIT_NOT_READY = 2;
constexpr int EXIT_USAGE = 3;
constexpr int DEFAULT_PORT = 18745;

constexpr const char* USAGE = "usage: quarnel-storage [--port N] [--data-dir DIR]\n"
                              "       quarnel-storage maintenance on|off [--data-dir DIR]\n"
                              "The token comes from VMN_STORAGE_TOKEN; VMN_STORAGE_PORT and VMN_DATA_DIR give the\n"
                              "port (default 18745) and the folder of storage.sqlite3 when no option does.\n";

struct Options {
    int port = DEFAULT_PORT;
    std::filesystem::path data_dir;
    // Three states: no value means serve, true means switch maintenance on, false means switch it
    // off.
    std::optional<bool> maintenance;
};

// An unset variable and one set to nothing both come back empty, so callers treat them alike.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// 1..65535 written in plain digits, else 0.
int port_of(const std::string& text) {
    // The length limit keeps std::stoi within int, so it cannot throw. "70000" passes this test
    // and fails the range check below, "00080" gives 80, and "+80" stops here. "0" also ends as 0,
    // the mark for a bad port.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const int port = std::stoi(text);
    return port <= 65535 ? port : 0;
}

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "quarnel-storage: %s\n", message.c_str());
    return code;
}

// Empty when the arguments read, else the complaint.
std::string read_options(const std::vector<std::string>& args, Options& options) {
    // The environment is read first so that options can override it. A malformed VMN_STORAGE_PORT
    // is still refused when --port is given.
    if (const std::string port = env_text("VMN_STORAGE_PORT"); !port.empty()) {
        options.port = port_of(port);
        if (options.port == 0) {
            return "VMN_STORAGE_PORT is not a port";
        }
    }
    options.data_dir = env_text("VMN_DATA_DIR");
    size_t i = 0;
    // The command is recognised only as the first argument; option parsing then starts behind its
    // on or off.
    if (!args.empty() && args[0] == "maintenance") {
        if (args.size() < 2 || (args[1] != "on" && args[1] != "off")) {
            return "maintenance takes on or off";
        }
        options.maintenance = args[1] == "on";
        i = 2;
    }
    for (; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        // Maintenance opens no port, so "maintenance on --port 80" falls through to "unknown
        // argument --port". An option without its value ends there too.
        if (args[i] == "--port" && has_value && options.maintenance == std::nullopt) {
            options.port = port_of(args[++i]);
            if (options.port == 0) {
                return "--port takes a port number";
            }
        } else if (args[i] == "--data-dir" && has_value) {
            options.data_dir = args[++i];
        } else {
            return "unknown argument " + args[i];
        }
    }
    if (options.data_dir.empty()) {
        return "no data folder: pass --data-dir or set VMN_DATA_DIR";
    }
    return "";
}

int set_maintenance(const Options& options) {
    storage::StorageStore store;
    if (const std::string problem = store.open(options.data_dir / storage::StorageStore::DATABASE_FILE);
        !problem.empty()) {
        return fail(EXIT_NOT_READY, problem);
    }
    // main calls this function only when maintenance holds a value, so it is dereferenced without
    // a test.
    if (!store.set_maintenance(*options.maintenance)) {
        return fail(EXIT_NOT_READY, "the maintenance switch could not be written");
    }
    std::printf("maintenance %s\n", *options.maintenance ? "on" : "off");
    return EXIT_STOPPED;
}

int serve(const Options& options) {
    const std::string token = env_text("VMN_STORAGE_TOKEN");
    if (token.empty()) {
        return fail(EXIT_NOT_READY, "VMN_STORAGE_TOKEN is empty or not set; refusing to start without a token");
    }
    const std::filesystem::path database = options.data_dir / storage::StorageStore::DATABASE_FILE;
    storage::StorageStore store;
    if (const std::string problem = store.open(database); !problem.empty()) {
        return fail(EXIT_NOT_READY, problem);
    }
    // SIGTERM and SIGINT end the service in order: every thread blocks them and one thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    // New threads inherit the signal mask, so this must come before any thread starts. A thread
    // left unblocked could take SIGTERM, whose default action ends the process at once.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    storage::StorageService service(store, token);
    // Binding comes before the waiter starts: returning early with an unjoined std::thread would
    // terminate the program.
    if (!service.bind(options.port)) {
        return fail(EXIT_LISTEN_FAILED, "cannot listen on 127.0.0.1:" + std::to_string(options.port));
    }
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        service.stop();
    });
    std::fprintf(stderr, "quarnel-storage: serving %s on 127.0.0.1:%d\n", database.c_str(), options.port);
    std::printf("STORAGE_READY port=%d\n", options.port);
    // A piped stdout is buffered in full, so without the flush the ready line could stay unseen
    // while the service runs.
    std::fflush(stdout);
    service.serve();
    // Wakes the waiter when the service ended by itself.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // If the waiter has already taken a signal, the extra one stays blocked and does no harm. The
    // join must precede the return, because the waiter uses service and stop_signals by reference.
    waiter.join();
    std::fprintf(stderr, "quarnel-storage: stopped\n");
    return EXIT_STOPPED;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const std::string problem = read_options(std::vector<std::string>(argv + 1, argv + argc), options);
        !problem.empty()) {
        std::fputs(USAGE, stderr);
        return fail(EXIT_USAGE, problem);
    }
    // This tests whether a value is present, not what it is: "maintenance off" holds false and
    // still goes to set_maintenance.
    return options.maintenance ? set_maintenance(options) : serve(options);
}
