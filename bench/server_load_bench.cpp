// The dedicated server under a crowd. Simulated clients on loopback speak the game's protocol through the
// engine's transport, each on its own connection with its own device token: they log in and report their scene
// ready, then walk a circle at 20 poses/s (everyone within 200 m of everyone), send a heartbeat and a ping every
// 2 s, their look once, and requests alternating a kind nobody knows (refused, still written) and a cosmetic
// (applied and shown to the others). Two phases: steady (one request per client every 5 s) and max-rate (the next
// request once the last one's profile is in and at least 140 ms after its send). Against the test server (its
// ledger file) and a production server beside the storage service; the server runs with --frame-stats. Each
// runs over a ledger seeded with 100 or 10 000 played accounts besides the clients' own, so that the figures show
// what a write costs as the ledger grows.
//
// By hand: 100 clients, 120 s per phase. QUARNEL_LOAD_CLIENTS and QUARNEL_LOAD_SECONDS change those (the test
// run takes a few clients for a few seconds). The figures are printed per phase after each run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_user_dir.h"
#include "bench/ledger_accounts.h"
#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"
#include "game/core/game.h"
#include "game/items/v20_progress.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v43_release.h"
#include "services/storage/storage_service.h"

namespace {

using engine::Variant;
using engine::net::Authority;
using engine::net::CallConfig;
using engine::net::Delivery;
using engine::net::Multiplayer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// take_reply compares the third argument of an answer with this text exactly, so a refusal of the
// probe kind in any other wording counts as an unexpected answer.
const std::string UNKNOWN_REFUSAL = "Acțiune online necunoscută.";
constexpr auto POSE_EVERY = 50ms;
constexpr auto BEAT_EVERY = 2s;
constexpr auto STEADY_EVERY = 5s;
// The server takes a request at least 120 ms after the peer's last one; its frames pace when requests are read.
constexpr auto MIN_GAP = 140ms;
// Counted from last_send_, which a repeat also renews, so a request that stays open goes out again
// about every 2 s and not on each tick.
constexpr auto RESEND_AFTER = 2s;
// How long a hundred clients may take to join, one after another, on a busy machine.
constexpr auto LOGIN_LIMIT = 300s;
// Client i lives in crew i % THREADS at slot i / THREADS: client 9 is slot 2 of crew 1. run_load
// relies on this split both when it admits clients and when it looks one up.
constexpr int THREADS = 4;

// Unset or empty text gives the fallback unclamped. Anything else goes through atoi and the clamp,
// so with the range 1 to 100 "500" becomes 100, and text without a leading number reads as 0 and
// becomes 1.
int env_int(const char* name, int fallback, int low, int high) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    return std::clamp(std::atoi(text), low, high);
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// ------------------------------------------------------------------------------------------------ the server

// A private folder for one run, removed with everything in it at the end.
struct RunDir {
    // Stays empty when the folder could not be made; run_load tests for that before it starts
    // anything.
    std::filesystem::path path;
    explicit RunDir(const char* what) {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
        // holds the real name afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string("quarnel-load-") + what + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    // The error_code form keeps a failed removal from throwing out of a destructor. run_load
    // declares its RunDir before the storage service and the server, so the folder goes only after
    // both have ended.
    ~RunDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would remove the folder a second time, or while the other one still uses it.
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
};

// The campaign passport a fresh solo game sends with its login, as a new player's client does, and the account
// the server makes for a newcomer.
struct Newcomer {
    Variant passport = Variant::object();
    Variant account = Variant::object();
};

// Built once, on the first call, inside a scene tree and user folder that are gone again before
// the value is returned. run_load makes that first call on the main thread before any crew starts;
// later calls only read the result. If a singleton is not found, both parts stay empty objects,
// and run_load checks the passport before going on.
const Newcomer& newcomer() {
    static const Newcomer made = [] {
        BenchUserDir home{"server-load"};
        engine::SceneTree tree;
        singletons::add_all(tree);
        Game* game = tree.find<Game>();
        const V9World* world = tree.find<V9World>();
        if (game == nullptr || world == nullptr) {
            return Newcomer{};
        }
        game->reset();
        return Newcomer{QNV20Progress::passport(game->state), world->new_account()};
    }();
    return made;
}

const Variant& fresh_passport() {
    return newcomer().passport;
}

// Hosting on port 0 lets the system pick a free port. The probe is destroyed on return, which
// frees the number for the server process. 0 means that no port could be had.
int free_udp_port() {
    Multiplayer probe;
    return probe.host(0, 1) == engine::net::OK ? probe.local_port() : 0;
}

// One SERVER_FRAME_STATS line of the server, with the time it was read.
struct StatsLine {
    // Stamped by the reader thread with this process's steady clock, so that stats_between can
    // match lines to a phase without a clock shared with the server.
    Clock::time_point at;
    int64_t frames = 0;
    int64_t p50_us = 0;
    int64_t p99_us = 0;
    int64_t max_us = 0;
    int64_t persists = 0;
    int64_t persist_us = 0;
    int64_t persist_frame_max_us = 0;
};

// The space before the key and the "=" after it keep "max_us" from matching inside
// "persist_frame_max_us=". In " p50_us=180" the value starts 8 characters after the match: 6 for
// the key and 2 for the space and "=". atoll stops at the next non-digit, and a missing key reads
// as 0.
int64_t field_of(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? 0 : std::atoll(line.c_str() + at + key.size() + 2);
}

// The real `quarnel --server` as a child, its standard output read on a thread of its own.
class ServerProcess {
public:
    // Starts the child and the reader thread but does not wait for the server; wait_ready does
    // that. If the pipe cannot be made, pid_ stays -1 and no reader runs, so wait_ready returns
    // false at its limit and the destructor has nothing to kill.
    ServerProcess(const std::filesystem::path& dir, int port, bool production, int storage_port,
                  const std::string& storage_token)
        : dir_(dir) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        const std::filesystem::path config = dir / "production.json";
        if (production) {
            // The temporary stream is flushed and closed at the end of this statement, so the
            // configuration is whole on disk before the fork.
            std::ofstream(config) << engine::to_json(Variant{{"storage_port", storage_port}, {"port", port}});
        }
        // From here both processes run this code: the child sees 0, redirects its output, sets its
        // own environment and becomes the server, while the parent keeps the child's id. The
        // setenv calls therefore do not touch the benchmark's environment.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // Errors go to a file in the run folder and not into the pipe, so the reader gets
            // standard output alone.
            const int err = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            ::close(out[0]);
            ::setenv("QUARNEL_USER_DIR", (dir / "user").c_str(), 1);
            ::setenv("VMN_DATA_DIR", (dir / "data").c_str(), 1);
            ::setenv("VMN_SERVER_PORT", std::to_string(port).c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::unsetenv("QUARNEL_ASSET_DIR");
            // The storage token travels in the environment, not on the command line. The test
            // server has both variables removed, so values inherited from the caller's shell do
            // not reach it. execl returns only on failure; _exit then ends the child without
            // running the parent's exit handlers, and the closed pipe lets wait_ready give up
            // early.
            if (production) {
                ::setenv("VMN_CONFIG", config.c_str(), 1);
                ::setenv("VMN_STORAGE_TOKEN", storage_token.c_str(), 1);
                ::execl(QUARNEL_BINARY, QUARNEL_BINARY, "--server", "--production", "--frame-stats",
                        static_cast<char*>(nullptr));
            } else {
                ::unsetenv("VMN_CONFIG");
                ::unsetenv("VMN_STORAGE_TOKEN");
                ::execl(QUARNEL_BINARY, QUARNEL_BINARY, "--server", "--frame-stats", static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(out[1]);
        // The descriptor is captured by value because the array ends with the constructor. The
        // parent has just closed its own write end; while that stayed open, read would not report
        // the end of the output after the server's death.
        reader_ = std::thread([this, fd = out[0]] { read_lines(fd); });
    }
    // The kill has to come before the join: the reader leaves its loop only when the child's end
    // of the pipe closes. waitpid collects the child so that it does not remain as a zombie.
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) {
            reader_.join();
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Looks every 20 ms until the ready line was read, the output ended or the limit passed. A
    // server that exits early gives false at once instead of costing the whole limit. The lock is
    // dropped before the sleep so that the reader can record lines meanwhile.
    bool wait_ready(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            {
                std::lock_guard lock(mutex_);
                if (ready_ || ended_) {
                    return ready_;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    pid_t pid() const { return pid_; }
    // Takes lines read after from and up to and including to, so a line on the border of two
    // adjoining windows is counted once. It returns copies, because the reader may append to
    // stats_ as soon as the lock is released.
    std::vector<StatsLine> stats_between(Clock::time_point from, Clock::time_point to) {
        std::lock_guard lock(mutex_);
        std::vector<StatsLine> out;
        for (const StatsLine& line : stats_) {
            if (line.at > from && line.at <= to) {
                out.push_back(line);
            }
        }
        return out;
    }
    // CPU seconds used so far (user and system).
    double cpu_seconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name stands in parentheses and may itself hold spaces or a ")", so the
        // fields are counted from the last ")".
        const size_t close = text.rfind(')');
        if (close == std::string::npos) {
            return 0.0;
        }
        // Skips the ")" and the space after it, which leaves the state, field 3 of the line, as
        // the first word. Eleven words are dropped, fields 3 to 13, and fields 14 and 15 are the
        // user and system time.
        std::istringstream rest(text.substr(close + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) {
            rest >> skip; // state .. cmajflt
        }
        double user = 0.0;
        double system = 0.0;
        rest >> user >> system;
        // Both times are in clock ticks: with 100 ticks per second, 200 user and 50 system ticks
        // make 2.5 s.
        return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // Resident memory in MiB.
    double resident_mib() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                // The 6 characters are "VmRSS:"; atof skips the blanks after it and stops before
                // the unit. The kernel gives kB of 1024 bytes, so 204800 becomes 200 MiB.
                return std::atof(line.c_str() + 6) / 1024.0;
            }
        }
        return 0.0;
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    // Runs on the reader thread until the pipe closes. A read may end in the middle of a line, so
    // pending keeps the rest: after "A\nSERV" the line "A" is taken and "SERV" waits for more. A
    // last line without a newline is not taken.
    void read_lines(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            pending.append(buffer, static_cast<size_t>(n));
            size_t end = 0;
            while ((end = pending.find('\n')) != std::string::npos) {
                take(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        ::close(fd);
        // Set after the last full line was handled, so a waiting wait_ready sees the end of the
        // output together with whatever came before it.
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    // Locks for itself, so it must be called without mutex_ held. Lines with neither prefix are
    // dropped.
    void take(const std::string& line) {
        std::lock_guard lock(mutex_);
        if (line.rfind("V10_SERVER_READY", 0) == 0) {
            ready_ = true;
        } else if (line.rfind("SERVER_FRAME_STATS", 0) == 0) {
            stats_.push_back({Clock::now(), field_of(line, "frames"), field_of(line, "p50_us"),
                              field_of(line, "p99_us"), field_of(line, "max_us"), field_of(line, "persists"),
                              field_of(line, "persist_us"), field_of(line, "persist_frame_max_us")});
        }
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::thread reader_;
    // Guards ready_, ended_ and stats_, which the reader writes and the main thread reads. dir_
    // and pid_ are set before the reader starts and need no lock.
    std::mutex mutex_;
    bool ready_ = false;
    bool ended_ = false;
    std::vector<StatsLine> stats_;
};

// A whole ledger as the server keeps it, with its version fields, that many played accounts and a newcomer's
// account for each client: a server takes at most 500 new profiles (the test server always), so the clients'
// accounts are there before it starts.
Variant seeded_ledger(int accounts, const std::vector<std::string>& client_ids) {
    Variant ledger = bench_ledger::ledger(accounts);
    ledger["schema"] = V9World::SCHEMA;
    ledger["revision"] = 0;
    for (const std::string& id : client_ids) {
        // Keyed by the digest from SimClient::account_id, so the clients have to exist, with their
        // tokens drawn, before the ledger is built.
        ledger["accounts"][id] = newcomer().account;
    }
    return ledger;
}

// The test server finds its ledger file in its user folder.
bool seed_ledger_file(const std::filesystem::path& user_dir, const Variant& ledger) {
    std::error_code ec;
    std::filesystem::create_directories(user_dir, ec);
    std::ofstream out(user_dir / V9World::LEDGER_FILE, std::ios::binary | std::ios::trunc);
    out << engine::to_json(ledger);
    // The flush pushes the buffered text out before the answer is given, so a failed write shows
    // here and not unnoticed in the stream's destructor. A folder that could not be created also
    // ends here, since the file then does not open.
    return static_cast<bool>(out.flush());
}

// The storage service in this process, over a private database seeded with the ledger before it serves.
class Storage {
public:
    // Each step depends on the one before: open, seed, bind, then serve on a thread. When the seed
    // is not committed service_ stays null, and when the bind fails no thread starts; ok() is
    // false in both cases.
    Storage(const std::filesystem::path& dir, const Variant& ledger)
        : token_(engine::to_hex(engine::secure_random_bytes(24))), file_(dir / "storage.sqlite3") {
        store_.open(file_);
        if (store_.save_full(0, "seed", ledger).outcome != storage::StorageStore::Outcome::committed) {
            return;
        }
        service_ = std::make_unique<storage::StorageService>(store_, token_);
        if (service_->bind(0)) {
            thread_ = std::thread([this] { service_->serve(); });
        }
    }
    // stop() comes before the join, which waits for serve() to return. In run_load the server
    // process is declared after the storage and so is killed first, which keeps the service up for
    // as long as the server runs.
    ~Storage() {
        if (service_ == nullptr) {
            return;
        }
        service_->stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool ok() const { return thread_.joinable(); }
    // Needs a service, so ask only after ok() returned true; after a failed seed service_ is null.
    int port() const { return service_->port(); }
    const std::string& token() const { return token_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::string token_;
    std::filesystem::path file_;
    // Declared before service_, which is built over it, so that the store is destroyed after the
    // service.
    storage::StorageStore store_;
    std::unique_ptr<storage::StorageService> service_;
    std::thread thread_;
};

// ------------------------------------------------------------------------------------------------ the clients

enum Phase { LOGIN = 0, STEADY = 1, MAX_RATE = 2, PHASES = 3 };

// What the clients of one thread saw in one phase.
struct Figures {
    // Each sample is kept, because the percentiles of several crews can be worked out only from
    // the joined samples and not from each crew's own percentiles.
    std::vector<double> round_trips_ms;
    int64_t replies = 0;
    // Answers whose verdict did not fit the request: an accepted or differently worded probe, or a
    // refused cosmetic. They are counted in replies as well.
    int64_t unexpected = 0;
    int64_t resends = 0;
    // Encoded sizes of the calls themselves, in both directions; what the transport adds around
    // them is not included.
    int64_t bytes_in = 0;
    int64_t bytes_out = 0;
    int64_t snapshots = 0;
    int64_t largest_snapshot = 0;

    // Everything is summed except the largest snapshot, which is a maximum. Figures carry no lock,
    // so add may run only after the crew's thread was joined.
    void add(const Figures& o) {
        round_trips_ms.insert(round_trips_ms.end(), o.round_trips_ms.begin(), o.round_trips_ms.end());
        replies += o.replies;
        unexpected += o.unexpected;
        resends += o.resends;
        bytes_in += o.bytes_in;
        bytes_out += o.bytes_out;
        snapshots += o.snapshots;
        largest_snapshot = std::max(largest_snapshot, o.largest_snapshot);
    }
};

CallConfig sending(int channel, Delivery delivery, size_t max_bytes) {
    CallConfig c;
    c.authority = Authority::any_peer;
    c.channel = channel;
    c.delivery = delivery;
    c.max_bytes = max_bytes;
    return c;
}

CallConfig receiving(int channel, Delivery delivery) {
    CallConfig c;
    c.authority = Authority::server;
    c.channel = channel;
    c.delivery = delivery;
    c.max_bytes = 1 << 20;
    return c;
}

// One player. Its login is a chain of callbacks driven by poll: connected sends _hello, _welcome
// sends the token and passport, a profile in the loading phase sends the ready operation, and a
// profile with the join complete sets joined_. From then on tick sends poses, heartbeats and
// requests. Once a crew has started, its thread alone ticks the client, and the main thread reads
// just the two atomic flags.
class SimClient {
public:
    // phase and figures are kept as references and must outlive the client. The clients of a crew
    // share one figures array without a lock, which holds because a single thread ticks them all.
    SimClient(int index, const std::atomic<int>& phase, Figures (&figures)[PHASES])
        : index_(index), phase_(phase), figures_(figures), token_(engine::to_hex(engine::secure_random_bytes(32))) {
        register_calls();
    }

    bool connect(uint16_t port) { return mp_.connect("127.0.0.1", port) == engine::net::OK; }
    bool joined() const { return joined_; }
    // The server keys a device's account by the digest of its token.
    std::string account_id() const { return engine::sha256_hex(token_); }
    bool failed() const { return failed_; }

    // Polls even before the join and after a failure, since the login itself runs on incoming
    // messages. In the LOGIN phase nothing more is sent, which also makes the clients fall quiet
    // when run_load returns to that phase at the end.
    void tick(Clock::time_point now) {
        mp_.poll();
        if (!joined_ || failed_) {
            return;
        }
        const int phase = phase_.load();
        if (phase == LOGIN) {
            return;
        }
        if (now >= next_pose_) {
            // Set from now and not from the previous due time, so a late tick sends one pose and
            // does not catch up with a burst. The due time starts at the clock's zero, so the
            // first tick of the steady phase sends at once.
            next_pose_ = now + POSE_EVERY;
            send_pose(now);
        }
        if (now >= next_beat_) {
            next_beat_ = now + BEAT_EVERY;
            send("V66Network", "_heartbeat", Variant::array({++heartbeat_, session_id()}));
            send("V9World", "_ping", Variant::array({stamp(now)}));
        }
        if (!look_sent_) {
            look_sent_ = true;
            // The look follows from the index, so it is the same in each run: client 7 is "female"
            // with skin 2.
            send("V7Network", "_appearance",
                 Variant::array({Variant{{"gender", index_ % 2 == 0 ? "male" : "female"}, {"skin", index_ % 5}}}));
        }
        request(phase, now);
    }

private:
    // Calls that the client only sends are registered too, for their channel, delivery and size
    // limit, with handlers that do nothing. Calls it receives go through on(), which counts their
    // bytes. A new server call has to be added here for its bytes to appear in the figures.
    void register_calls() {
        mp_.register_call("V7Network", "_hello", sending(0, Delivery::reliable, 3072), [](int, const Variant&) {});
        mp_.register_call("V7Network", "_pose", sending(1, Delivery::unreliable_ordered, 96),
                          [](int, const Variant&) {});
        mp_.register_call("V7Network", "_appearance", sending(2, Delivery::reliable, 3072), [](int, const Variant&) {});
        mp_.register_call("V9World", "_auth", sending(0, Delivery::reliable, 48 * 1024), [](int, const Variant&) {});
        mp_.register_call("V9World", "_operation", sending(0, Delivery::reliable, 16384), [](int, const Variant&) {});
        mp_.register_call("V9World", "_ping", sending(3, Delivery::unreliable, 32), [](int, const Variant&) {});
        mp_.register_call("V66Network", "_heartbeat", sending(0, Delivery::reliable, 160), [](int, const Variant&) {});
        mp_.register_call("V45Production", "_probe_reply", sending(3, Delivery::unreliable, 64),
                          [](int, const Variant&) {});

        // Everything the server sends a client is taken, so that its bytes are counted.
        for (const char* name : {"_deny", "_v44_health_batch", "_v49_data", "_remove_player", "_warp_player",
                                 "_recover_pose", "_show_respawn", "_show_era", "_show_mount", "_mana", "_show_cast",
                                 "_show_lesson", "_show_player_name", "_show_tnt"}) {
            on("V7Network", name, receiving(0, Delivery::reliable), [](const Variant&) {});
        }
        for (const char* name : {"_show_weapon", "_show_appearance"}) {
            on("V7Network", name, receiving(2, Delivery::reliable), [](const Variant&) {});
        }
        on("V7Network", "_show_poses", receiving(1, Delivery::unreliable_ordered), [](const Variant&) {});
        on("V7Network", "_welcome", receiving(0, Delivery::reliable), [this](const Variant&) { authenticate(); });
        on("V7Network", "_register_player", receiving(0, Delivery::reliable), [this](const Variant& a) {
            // Entries for other players arrive through the same call; without the id check the
            // circle would move to another player's place.
            if (a.size() >= 2 && engine::to_int(a[0]) == mp_.get_unique_id() && a[1].is_array() && a[1].size() == 3) {
                centre_ = engine::to_vec3(a[1]);
            }
        });
        on("V7Network", "_profile", receiving(0, Delivery::reliable), [this](const Variant& a) {
            if (!a.empty()) {
                take_profile(a[0]);
            }
        });
        on("V9World", "_reply", receiving(0, Delivery::reliable), [this](const Variant& a) { take_reply(a); });
        on("V9World", "_pong", receiving(3, Delivery::unreliable), [](const Variant&) {});
        on("V66Network", "_heartbeat_ack", receiving(0, Delivery::reliable), [](const Variant&) {});
        on("V66Network", "_snapshot", receiving(3, Delivery::unreliable), [this](const Variant& a) {
            Figures& f = figures_[phase_.load()];
            ++f.snapshots;
            // on() has already added this message to bytes_in; the size is worked out again only
            // for the maximum.
            f.largest_snapshot = std::max<int64_t>(
                f.largest_snapshot, static_cast<int64_t>(engine::net::encoded_size("V66Network", "_snapshot", a)));
        });
        on("V45Production", "_probe", receiving(3, Delivery::unreliable),
           [this](const Variant& a) { send("V45Production", "_probe_reply", a); });

        mp_.connected_to_server.connect([this] {
            send("V7Network", "_hello",
                 Variant::array({Variant{{"protocol", QNV43Release::PROTOCOL_VERSION},
                                         {"game_version", QNV43Release::GAME_VERSION},
                                         {"build", QNV43Release::client_build()},
                                         {"name", "Load " + std::to_string(index_)}}}));
        });
        // failed_ is not reset. A client that drops out stops sending, lets the login loop pass on
        // to the next one and is left out of the connected count.
        mp_.connection_failed.connect([this](const std::string&) { failed_ = true; });
        mp_.server_disconnected.connect([this](const std::string&) { failed_ = true; });
    }

    // Wraps the handler so that the size is booked under the phase in which the call arrives,
    // before the handler may send something itself. The lambda keeps the two name pointers, so
    // they must point to text that outlives the client, as the literals here do.
    void on(const char* singleton, const char* name, const CallConfig& config,
            std::function<void(const Variant&)> handle) {
        mp_.register_call(singleton, name, config,
                          [this, singleton, name, handle = std::move(handle)](int, const Variant& args) {
                              figures_[phase_.load()].bytes_in +=
                                  static_cast<int64_t>(engine::net::encoded_size(singleton, name, args));
                              handle(args);
                          });
    }
    void send(const char* singleton, const char* name, const Variant& args) {
        figures_[phase_.load()].bytes_out += static_cast<int64_t>(engine::net::encoded_size(singleton, name, args));
        mp_.call(engine::net::SERVER_ID, singleton, name, args);
    }

    void authenticate() { send("V9World", "_auth", Variant::array({token_, fresh_passport(), "", Variant::object()})); }
    std::string session_id() const { return engine::text_field(session_, "session_id"); }

    void take_profile(const Variant& profile) {
        if (!profile.is_object()) {
            return;
        }
        // The cap at half the range keeps seq_ + 1 in send_request from overflowing, and a missing
        // or unusable number reads as 0.
        seq_ = engine::clamped_int(engine::field(profile, "seq"), 0, INT64_MAX / 2, 0);
        session_ = engine::field(profile, "v64_session");
        const std::string phase = engine::text_field(session_, "phase");
        if (phase == V64Sessions::JOIN_COMPLETE) {
            joined_ = true;
        } else if (phase == V64Sessions::LOADING_SCENE && !ready_sent_) {
            // Further profiles may still show the loading phase, so the flag holds the ready
            // operation to a single send. It goes out as number 0 and does not pass through
            // in_flight_.
            ready_sent_ = true;
            send("V9World", "_operation", Variant::array({0, V64Sessions::READY_KIND, session_}));
        }
        // The profile, not the reply, frees the client for its next request. With seq_ at 41 the
        // request is number 42, and a profile with seq 42 or more closes it.
        if (in_flight_ != 0 && seq_ >= in_flight_) {
            in_flight_ = 0;
        }
    }

    // Ends the time measurement of a request but leaves in_flight_ alone. The test of
    // in_flight_sent_ drops answers that come before the first request: reply_awaited_ is 0 then,
    // so an answer to the ready operation, number 0, would otherwise match.
    void take_reply(const Variant& args) {
        if (args.size() != 3 || in_flight_sent_ == Clock::time_point{} || engine::to_int(args[0]) != reply_awaited_) {
            return;
        }
        // Booked under the phase of the send, so an answer that arrives after a phase change still
        // belongs to the phase that asked. The time runs from the first send, and a repeated
        // request keeps the time it had already lost.
        Figures& f = figures_[sent_phase_];
        ++f.replies;
        f.round_trips_ms.push_back(ms_between(in_flight_sent_, Clock::now()));
        const bool ok = engine::to_bool(args[1]);
        const bool expected = unknown_kind_ ? !ok && engine::to_text(args[2]) == UNKNOWN_REFUSAL : ok;
        if (!expected) {
            ++f.unexpected;
        }
        // Request numbers start at 1, so 0 matches none of them, and a second answer to a repeated
        // request is not counted again.
        reply_awaited_ = 0;
    }

    void send_pose(Clock::time_point now) {
        // A circle of 8 m around the spawn point at about 3 m/s, each client a little ahead of the last.
        const double t = std::chrono::duration<double>(now.time_since_epoch()).count();
        // 0.375 rad/s on a radius of 8 m gives 3 m/s, and neighbours in the index are 0.7 rad
        // apart. The heading sent with it is the angle plus a quarter turn, the tangent of the
        // circle, so the player faces the way it walks.
        const double angle = t * 0.375 + index_ * 0.7;
        const Variant position = Variant::array(
            {double(centre_.x) + 8.0 * std::cos(angle), double(centre_.y), double(centre_.z) + 8.0 * std::sin(angle)});
        send("V7Network", "_pose",
             Variant::array({position, angle + std::numbers::pi / 2.0, 0, stamp(now), ++pose_serial_}));
    }
    int64_t stamp(Clock::time_point now) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }

    // Keeps at most one request open. While one is open the only thing that can happen is a repeat
    // after 2 s; the pace of the phase is looked at only once it is closed.
    void request(int phase, Clock::time_point now) {
        if (in_flight_ != 0) {
            if (now - last_send_ > RESEND_AFTER) {
                ++figures_[phase].resends;
                send_request(now, false);
            }
            return;
        }
        if (phase == STEADY) {
            if (next_request_ == Clock::time_point{}) {
                // Spreads the first requests so that they do not arrive together: client 0 sends
                // at once, client 10 after 370 ms and client 99 after 3663 ms.
                next_request_ = now + std::chrono::milliseconds(index_ * 37 % 5000);
            }
            if (now < next_request_) {
                return;
            }
            // Advances from the planned time and not from now, so late ticks do not stretch the 5
            // s rhythm. If a request stayed open past the next due time, the following one goes
            // out as soon as it is closed.
            next_request_ += STEADY_EVERY;
        } else if (now - last_send_ < MIN_GAP) {
            return;
        }
        send_request(now, true);
    }
    // A repeat keeps the number, the kind and the data of the open request, because those depend
    // on fields that only a fresh one changes. It renews last_send_ alone.
    void send_request(Clock::time_point now, bool fresh) {
        if (fresh) {
            in_flight_ = seq_ + 1;
            // The flag starts false, so odd requests are the unknown kind and even ones the
            // cosmetic. Among the even ones the test of requests_ % 4 takes the two ids in turn:
            // request 2 sends the named one, request 4 the other, request 6 the named one again.
            unknown_kind_ = !unknown_kind_;
            in_flight_sent_ = now;
            reply_awaited_ = in_flight_;
            sent_phase_ = phase_.load();
            ++requests_;
        }
        last_send_ = now;
        const Variant data =
            unknown_kind_ ? Variant::object() : Variant{{"id", requests_ % 4 == 0 ? "" : "chrono_emerald"}};
        send("V9World", "_operation",
             Variant::array({in_flight_, unknown_kind_ ? "v0_load_probe" : "v46_cosmetic", data}));
    }

    Multiplayer mp_;
    int index_;
    const std::atomic<int>& phase_;
    Figures (&figures_)[PHASES];
    std::string token_;
    // Atomic because the main thread reads both flags while the crew's thread sets them.
    std::atomic<bool> joined_{false};
    std::atomic<bool> failed_{false};
    bool ready_sent_ = false;
    bool look_sent_ = false;
    Variant session_ = Variant::object();
    int64_t seq_ = 0;
    int64_t heartbeat_ = 0;
    int64_t pose_serial_ = 0;
    // The origin until the server registers this player with its position.
    glm::vec3 centre_{0.0f};
    Clock::time_point next_pose_{};
    Clock::time_point next_beat_{};
    Clock::time_point next_request_{};
    Clock::time_point last_send_{};
    Clock::time_point in_flight_sent_{};
    // The number of the open request, or 0 for none. reply_awaited_ holds the same number but is
    // cleared by the answer, while this one waits for the profile.
    int64_t in_flight_ = 0;
    int64_t reply_awaited_ = 0;
    int sent_phase_ = LOGIN;
    bool unknown_kind_ = false;
    int64_t requests_ = 0;
};

// A share of the clients, ticked on a thread of its own.
struct Crew {
    // Declared before the clients, which hold references to it, so it is destroyed after them.
    Figures figures[PHASES];
    std::vector<std::unique_ptr<SimClient>> clients;
    std::thread thread;
};

// ------------------------------------------------------------------------------------------------ one run

struct PhaseFigures {
    // Holds the length of the phase in seconds until the crews have stopped; run_load then
    // replaces it with the rate.
    double requests_per_s = 0;
    double rtt_p50 = 0, rtt_p99 = 0, rtt_max = 0;
    // CPU seconds per second of the phase: 30 s of CPU time over 120 s is 0.25, printed as 25 % of
    // one core. A server busy on several threads can pass 1.
    double cpu_share = 0;
    double frame_p50_ms = 0, frame_p99_ms = 0, frame_max_ms = 0;
    int64_t frames = 0;
    int64_t persists = 0;
    double persist_mean_ms = 0, persist_frame_max_ms = 0;
    double ledger_kib = 0;
    double in_per_client = 0, out_per_client = 0;
    int64_t largest_snapshot = 0;
    double snapshots_per_s = 0;
    double resident_mib = 0;
    int64_t unexpected = 0;
    int64_t resends = 0;
    int connected = 0;
};

// Takes a copy, since it sorts. The index is rounded down without interpolation: of 200 values a
// share of 0.99 gives 0.99 * 199 = 197.01 and so index 197, and a share of 1 gives the largest. No
// values give 0.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// The order is fixed by what each step needs: the clients' tokens give the account ids, the ids go
// into the ledger, the ledger must be in place before the server starts, and the server must be
// ready before the crews connect. The crews then run until both phases are over.
void run_load(benchmark::State& st, bool production) {
    const int seeded = static_cast<int>(st.range(0));
    const int clients = env_int("QUARNEL_LOAD_CLIENTS", 100, 1, 100);
    const auto phase_length = std::chrono::seconds(env_int("QUARNEL_LOAD_SECONDS", 120, 1, 3600));
    if (!QNV20Progress::valid(fresh_passport())) {
        st.SkipWithError("no campaign passport for the logins");
        return;
    }
    const RunDir run_dir(production ? "production" : "test");
    const std::filesystem::path& dir = run_dir.path;
    const int port = free_udp_port();
    if (dir.empty() || port == 0) {
        st.SkipWithError("no folder or port for the server");
        return;
    }
    std::atomic<int> phase{LOGIN};
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Crew>> crews;
    for (int t = 0; t < THREADS; ++t) {
        crews.push_back(std::make_unique<Crew>());
    }
    std::vector<std::string> client_ids;
    for (int i = 0; i < clients; ++i) {
        Crew& crew = *crews[static_cast<size_t>(i % THREADS)];
        crew.clients.push_back(std::make_unique<SimClient>(i, phase, crew.figures));
        client_ids.push_back(crew.clients.back()->account_id());
    }
    const Variant ledger = seeded_ledger(seeded, client_ids);
    std::unique_ptr<Storage> storage;
    if (production) {
        storage = std::make_unique<Storage>(dir, ledger);
        if (!storage->ok()) {
            st.SkipWithError("the storage service did not start over its seeded database");
            return;
        }
    } else if (!seed_ledger_file(dir / "user", ledger)) {
        st.SkipWithError("the seeded ledger file could not be written");
        return;
    }
    auto server = std::make_unique<ServerProcess>(dir, port, production, storage ? storage->port() : 0,
                                                  storage ? storage->token() : "");
    // The returns up to here are plain because no crew thread is running yet. Once the crews have
    // started, they have to be stopped and joined before the function may leave.
    if (!server->wait_ready(60s)) {
        st.SkipWithError("the server did not become ready");
        return;
    }

    // The clients join one after another, as players arrive, so the join time is each login's own.
    std::atomic<int> admitted{1};
    for (auto& crew : crews) {
        // t is the crew's index, taken from its place in the vector, since crew in that expression
        // still means the loop's pointer. The thread keeps a reference to the Crew itself, which
        // stays at its address on the heap.
        crew->thread = std::thread([&stop, &admitted, &crew = *crew, port, t = static_cast<int>(&crew - crews.data())] {
            size_t connected = 0;
            while (!stop.load()) {
                // Turns the crew's next slot back into a client number and connects it once that
                // number is admitted. With 6 admitted, crew 1 may connect clients 1 and 5, while
                // crew 2 has client 2 and must hold back client 6.
                while (connected < crew.clients.size() && static_cast<int>(connected) * THREADS + t < admitted.load()) {
                    crew.clients[connected++]->connect(static_cast<uint16_t>(port));
                }
                const auto now = Clock::now();
                for (size_t c = 0; c < connected; ++c) {
                    crew.clients[c]->tick(now);
                }
                // Keeps the thread from spinning. Answers are noticed at the next poll, so a round
                // trip can include part of this pause.
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    const auto client = [&](int i) -> const SimClient& {
        return *crews[static_cast<size_t>(i % THREADS)]->clients[static_cast<size_t>(i / THREADS)];
    };
    const auto all = [&](auto test) {
        for (auto& crew : crews) {
            for (auto& client : crew->clients) {
                if (!test(*client)) {
                    return false;
                }
            }
        }
        return true;
    };
    const auto login_start = Clock::now();
    // A failed client counts as settled, so one failure does not hold the loop until the limit;
    // logged_in below then tells the two outcomes apart.
    while (!all([](const SimClient& c) { return c.joined() || c.failed(); }) &&
           Clock::now() < login_start + LOGIN_LIMIT) {
        const int last = admitted.load() - 1;
        // Admits the next client once the last admitted one has joined or failed. With 1 admitted,
        // last is 0 and the new value is 2. The first test keeps the number from passing the count
        // of clients.
        if (last + 1 < clients && (client(last).joined() || client(last).failed())) {
            admitted.store(last + 2);
        }
        std::this_thread::sleep_for(5ms);
    }
    const bool logged_in = all([](const SimClient& c) { return c.joined() && !c.failed(); });
    std::printf("%s server, %d seeded accounts: %d clients %s in %.1f s\n", production ? "production" : "test", seeded,
                clients, logged_in ? "joined" : "not all joined", ms_between(login_start, Clock::now()) / 1000.0);

    PhaseFigures results[PHASES];
    for (auto _ : st) {
        if (!logged_in) {
            break;
        }
        // The second phase follows without a pause or a new login, so a request from the steady
        // phase may still be open when it begins.
        for (const int p : {STEADY, MAX_RATE}) {
            const auto start = Clock::now();
            const double cpu_start = server->cpu_seconds();
            phase.store(p);
            std::this_thread::sleep_for(phase_length);
            const auto end = Clock::now();
            const double seconds = std::chrono::duration<double>(end - start).count();
            PhaseFigures& r = results[p];
            r.cpu_share = (server->cpu_seconds() - cpu_start) / seconds;
            for (auto& crew : crews) {
                for (auto& client : crew->clients) {
                    r.connected += client->failed() ? 0 : 1;
                }
            }
            r.resident_mib = server->resident_mib();
            std::error_code ec;
            const auto ledger = production ? storage->file() : dir / "user" / V9World::LEDGER_FILE;
            r.ledger_kib = static_cast<double>(std::filesystem::file_size(ledger, ec)) / 1024.0;
            std::vector<double> p50s;
            int64_t persist_us = 0;
            for (const StatsLine& line : server->stats_between(start, end)) {
                p50s.push_back(static_cast<double>(line.p50_us) / 1000.0);
                r.frames += line.frames;
                // The worst line's p99, not a p99 over the frames of the whole phase, which the
                // summary lines cannot give. In the same way the p50 below is the median of the
                // lines' medians.
                r.frame_p99_ms = std::max(r.frame_p99_ms, static_cast<double>(line.p99_us) / 1000.0);
                r.frame_max_ms = std::max(r.frame_max_ms, static_cast<double>(line.max_us) / 1000.0);
                r.persists += line.persists;
                persist_us += line.persist_us;
                r.persist_frame_max_ms =
                    std::max(r.persist_frame_max_ms, static_cast<double>(line.persist_frame_max_us) / 1000.0);
            }
            r.frame_p50_ms = percentile(p50s, 0.5);
            r.persist_mean_ms = r.persists > 0 ? static_cast<double>(persist_us) / 1000.0 / r.persists : 0.0;
            // The clients' share of the phase is read once they stop counting into it.
            r.requests_per_s = seconds;
        }
        // Stops the sending while the crews go on polling, so answers still on their way can be
        // booked until the stop.
        phase.store(LOGIN);
    }
    // The join is what makes the crews' figures readable without a lock: they are summed only
    // after it.
    stop.store(true);
    for (auto& crew : crews) {
        crew->thread.join();
    }
    // Reported only now because the threads had to be joined first; destroying a running
    // std::thread ends the program.
    if (!logged_in) {
        st.SkipWithError("not every client logged in and completed its join");
        return;
    }
    for (const int p : {STEADY, MAX_RATE}) {
        Figures sum;
        for (auto& crew : crews) {
            sum.add(crew->figures[p]);
        }
        PhaseFigures& r = results[p];
        // Takes the phase length back out before the next line overwrites it with the rate.
        const double seconds = r.requests_per_s;
        r.requests_per_s = static_cast<double>(sum.replies) / seconds;
        r.rtt_p50 = percentile(sum.round_trips_ms, 0.5);
        r.rtt_p99 = percentile(sum.round_trips_ms, 0.99);
        r.rtt_max = percentile(sum.round_trips_ms, 1.0);
        // Divided by all clients of the run, including those that lost their connection.
        r.in_per_client = static_cast<double>(sum.bytes_in) / seconds / clients;
        r.out_per_client = static_cast<double>(sum.bytes_out) / seconds / clients;
        r.largest_snapshot = sum.largest_snapshot;
        r.snapshots_per_s = static_cast<double>(sum.snapshots) / seconds;
        r.unexpected = sum.unexpected;
        r.resends = sum.resends;
        const std::string name = p == STEADY ? "steady_" : "max_";
        st.counters[name + "req/s"] = r.requests_per_s;
        st.counters[name + "rtt_p99_ms"] = r.rtt_p99;
        st.counters[name + "cpu"] = r.cpu_share;
        st.counters[name + "frame_p99_ms"] = r.frame_p99_ms;
        std::printf(
            "%s server, %d seeded accounts, %s phase, %d clients (%d connected at the end), %lld s: requests answered "
            "%.1f/s (%lld "
            "unexpected answers, %lld "
            "sent again after 2 s); "
            "round trip p50 %.2f ms, p99 %.2f ms, max %.2f ms; server CPU %.1f %% of one core; %lld frames, p50 "
            "%.2f ms, p99 %.2f ms, max %.2f ms; %lld ledger writes, mean %.2f ms, most in one frame %.2f ms; "
            "ledger %.0f KiB; per client in %.0f B/s, out %.0f B/s; largest recovery message %lld B, %.0f "
            "recovery messages/s; resident %.0f MiB\n",
            production ? "production" : "test", seeded, p == STEADY ? "steady" : "max-rate", clients, r.connected,
            static_cast<long long>(phase_length.count()), r.requests_per_s, static_cast<long long>(r.unexpected),
            static_cast<long long>(r.resends), r.rtt_p50, r.rtt_p99, r.rtt_max, 100.0 * r.cpu_share,
            static_cast<long long>(r.frames), r.frame_p50_ms, r.frame_p99_ms, r.frame_max_ms,
            static_cast<long long>(r.persists), r.persist_mean_ms, r.persist_frame_max_ms, r.ledger_kib,
            r.in_per_client, r.out_per_client, static_cast<long long>(r.largest_snapshot), r.snapshots_per_s,
            r.resident_mib);
    }
    std::fflush(stdout);
}

void BM_ServerLoadTestServer(benchmark::State& st) {
    run_load(st, false);
}
void BM_ServerLoadProduction(benchmark::State& st) {
    run_load(st, true);
}
// The argument is the number of played accounts seeded into the ledger before the server starts.
BENCHMARK(BM_ServerLoadTestServer)->Arg(100)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// One iteration is both phases together, and results adds up over iterations, so the count is held
// at 1. Real time is used because the main thread sleeps through the phases and its CPU time would
// say little.
BENCHMARK(BM_ServerLoadProduction)->Arg(100)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
