// V9World — the online world ledger. On the server: the one authoritative ledger of every online account and
// of the shared world, loaded when hosting starts and written once for the requests each frame accepted (a
// local file on a personal or test server, the storage service in production), and the personal host's
// batched background writes. On the client: its copy of the online profile, whether it has arrived, and its
// one request in flight.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/files.h"

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/ledger.h"

class QNWorld;

class V9World : public engine::Node, public Ledger {
    BEHAVIOUR_CLASS(V9World, engine::Node)

    // The Ledger the game outside the online folder sees (v9_world_ledger_view.cpp).
    const engine::Variant& client_profile() const override { return profile; }
    bool client_profile_ready() const override { return profile_ready; }
    engine::Variant* account(int peer) override;
    void send_profile(int peer) override { _send_profile(peer); }

    // Client: a deep copy of the last profile accepted in this session, and whether one arrived.
    engine::Variant profile = engine::Variant::object();
    bool profile_ready = false;
    // The last measured round trip, in milliseconds.
    double ping_ms = 0.0;

    static constexpr int64_t SCHEMA = 450;
    static constexpr int64_t MAX_SEED = 2147483647;
    static constexpr int64_t PERSONAL_SAVE_DELAY_MS = 250;
    static constexpr const char* LEDGER_FILE = "v18_online_world.json";
    static constexpr const char* LEGACY_FILE = "v10_shared_world.json";
    // Ledger files are outside input: larger or deeper texts are not a ledger. The size is the one the verified
    // writer still reads back for its backup, so every file it accepts can be loaded again.
    static constexpr size_t MAX_LEDGER_BYTES = size_t{64} << 20;
    static constexpr int MAX_LEDGER_DEPTH = 64;

    // Server: the ledger's live tables. seed 0 means no ledger is prepared.
    int64_t seed = 0;
    int64_t revision = 0;
    // Account id (64 lowercase hex) to its account record.
    engine::Variant accounts = engine::Variant::object();
    // The record of an account id, null when the ledger holds none: found at the place it last had in the
    // table (checked on each use), else searched and its place remembered.
    const engine::Variant* find_account(const std::string& id) const;
    engine::Variant* find_account(const std::string& id);
    engine::Variant raids = engine::Variant::object();
    // Construction uid to its row {owner (account id), pos [x, y, z], hp (300 when whole), ...}.
    engine::Variant structures = engine::Variant::object();
    // Supply id to the Unix second from which its online reserve can be gathered again.
    engine::Variant gathered = engine::Variant::object();
    // Kept, loaded and restored unchanged.
    engine::Variant claimed = engine::Variant::object();
    engine::Variant v38_market = empty_market();
    // Server: signed-in peer to its account id, and to the millisecond of its last accepted request.
    std::map<int, std::string> peer_accounts;
    std::map<int, int64_t> last_request;
    // 32 hex characters drawn once per process, when the first ledger is prepared.
    std::string server_epoch;

    static engine::Variant empty_market();
    // A dictionary whose `accounts` and `structures` are dictionaries.
    static bool is_ledger(const engine::Variant& candidate);
    // The file parsed within the ledger bounds; null when missing, unreadable, too large or not JSON.
    static engine::Variant read_candidate(const std::filesystem::path& file);
    // Writes through "<file>.tmp", read back; the current file goes to ".bak" only while it is a ledger.
    // User-only: the ledger holds every account's resume secret.
    static bool write_personal_snapshot(const std::filesystem::path& file, const engine::Variant& ledger,
                                        const engine::WriteVerifiedFaults& faults = {});
    static std::filesystem::path ledger_path();

    // Loads the ledger unless one is prepared; false when none could be (production storage gave none).
    bool prepare_host();
    bool prepared() const { return seed != 0; }
    // Hosting with a prepared ledger: the only state in which the ledger is written.
    bool serving() const { return is_server() && prepared(); }

    // --- Request kinds (v9_world_mutate.cpp)
    // Server: applies one request kind to the account (and for some kinds to the shared world) after the
    // gates that refuse it while the player is busy elsewhere; "" or the refusal the player sees.
    std::string _mutate(int peer, const std::string& account_id, engine::Variant& account, const std::string& kind,
                        const engine::Variant& data);

    // --- Shared world's kinds (v9_world_build.cpp)
    // Server: "build", "remove", "door", "repair", "storage" and "gather" after the gates; "" or the refusal.
    std::string apply_shared(int peer, const std::string& account_id, engine::Variant& account, const std::string& kind,
                             const engine::Variant& data);
    // The peer stands in the era within radius metres of the point, by its row of the player table.
    bool near(int peer, int64_t era, const glm::dvec3& target, double radius) const;
    // The same for the row's era and `pos`.
    bool near(int peer, const engine::Variant& row, double radius = 7.0) const;
    // Every cost entry is covered: "coins" by `coins`, any other key by the inventory count.
    static bool affordable(const engine::Variant& account, const engine::Variant& cost);
    static void pay(engine::Variant& account, const engine::Variant& cost);

    // --- World snapshot (v9_world_snapshot.cpp)
    // The largest snapshot taken off the wire: 240 buildings with full storage fit well inside.
    static constexpr size_t SNAPSHOT_MAX_BYTES = size_t{4} << 20;
    // Server: peer 1 takes the snapshot directly, a connected peer by the remote call.
    void send_snapshot(int peer);
    // Client: a snapshot of the same seed with a lower revision is ignored; any other replaces the tables.
    void _snapshot(int64_t new_seed, const engine::Variant& buildings, const engine::Variant& resources,
                   const engine::Variant& loot, int64_t new_revision = 0);
    void connect_snapshot();

    // --- Login, accounts and disconnects (v9_world_auth.cpp)
    static constexpr const char* RESUME_FILE = "v42_resume.cfg";
    static constexpr const char* RESUME_SECTION = "sessions";
    static constexpr size_t RESUME_SECRET_BYTES = 32;
    // The largest login argument block accepted from a peer: the passport and the solo snapshot travel in it.
    static constexpr size_t AUTH_MAX_BYTES = size_t{48} << 10;
    inline static const std::string ALREADY_CONNECTED = "This account is already connected.";
    inline static const std::string CLOSE_OTHER_SESSION =
        "This account is already connected. Close the other session first.";
    inline static const std::string PROFILE_LIMIT = "Serverul a atins limita de profiluri.";
    inline static const std::string INVALID_PROGRESS =
        "Progres de campanie invalid. Încarcă salvarea individuală în V20.";
    inline static const std::string INVALID_TICKET = "Tichet de autentificare invalid.";
    inline static const std::string TICKET_EXPIRED = "Autentificarea centrală a expirat. Reconectează-te.";
    inline static const std::string NAME_NOT_RESERVED = "Numele jucătorului nu a putut fi rezervat. Încearcă din nou.";
    inline static const std::string SAVE_UNAVAILABLE = "Salvarea serverului nu este disponibilă.";
    inline static const std::string PROFILE_READY = "Profil online pregătit.";

    // Client: the device token, and the resume secrets servers gave, in memory by resume_key() (and in
    // "v42_resume.cfg" under it), so one server's secret is never offered to another.
    static std::string token();
    std::map<std::string, std::string> resume_secrets;
    std::string resume_key() const;
    // The secret this server gave in this process ("" when none yet), and the one stored for it.
    std::string held_resume() const;
    std::string cached_resume() const;
    // Stores the held secret; nothing on the server or for a secret that is not 64 characters.
    void cache_resume();
    // Client: whether the last login offered a resume secret, which may take over a connection of the account
    // that the server still holds.
    bool resume_offered = false;
    // Connected to the add-on's session start: the host prepares the ledger and signs its own player in; a
    // client sends its login.
    void _session(bool host);
    // Server: a central ticket redeemed at the storage service, then the common login.
    void _central_auth(int peer, const std::string& ticket, const std::string& resume, const engine::Variant& solo);
    // Server: the common login of a peer. A ticket login passes the owner the storage service verified.
    void _authenticate(int peer, const std::string& value, const engine::Variant& proof, const std::string& resume,
                       const engine::Variant& solo, const std::optional<std::string>& verified_owner = std::nullopt);
    engine::Variant new_account() const;
    bool can_access(int peer, int64_t era) const;
    // Server: the peer's transport went away; its account is stored and unbound.
    void _disconnect(int peer);
    // Server: the latest REFUSALS_KEPT outcomes a login sent to one peer, oldest first (a denial keeps the
    // session, an end closes it).
    static constexpr size_t REFUSALS_KEPT = 64;
    struct LoginRefusal {
        int peer = 0;
        std::string text;
        bool ended = false;
    };
    std::vector<LoginRefusal> login_refusals;
    void remember_refusal(LoginRefusal refusal);
    // The account id a login names: the verified owner, the host's own identity, or the digest of the token.
    std::string account_id_for(int peer, const std::string& value, const std::optional<std::string>& owner) const;
    // Registers the login calls on the transport and follows the add-on's session starts, once the add-on is
    // in the tree.
    void connect_login();
    bool login_connected = false;
    // The LedgerRecord of the live tables.
    engine::Variant ledger() const;
    // Writes the ledger now; false on failure, on a client and without a prepared ledger.
    bool persist() override;
    // Makes one request's changed rows durable: appended to the journal on a personal or test host (the
    // snapshot is rewritten in the background once the journal passes journal_rewrite_bytes), the whole
    // ledger in production. changes is a journal entry's {"rows", "set"}; false on failure.
    bool persist_changes(const engine::Variant& changes);
    // Ends the session's ledger state, writing it first when this hosts one; the durable tickets are settled
    // by that write.
    void clear_client_state();

    // The journal beside the personal ledger file, and the snapshot generation its entries extend: each
    // snapshot write takes the next one, so an entry the snapshot already holds is never replayed over it.
    int64_t journal_rewrite_bytes = int64_t{4} << 20;
    static constexpr int64_t MAX_JOURNAL_EPOCH = INT64_MAX / 2;
    static std::filesystem::path journal_path();
    int64_t journal_epoch = 0;
    int64_t journal_bytes = 0;
    // The entries appended since the copy the running background write stores: once it is stored they are
    // the whole journal. Unset while no background write runs.
    std::optional<std::string> journal_tail;
    // A failed append may have left a partial entry: the next write is a whole snapshot.
    bool journal_broken = false;

    // Personal host: a background write within 250 ms; false after a failed background write.
    bool queue_personal_combat_save();
    void tick_personal_save();
    bool finish_personal_save(bool block);
    bool personal_save_running() const { return personal_save_worker != nullptr; }
    void make_personal_save_due_now();
    struct PersonalSave {
        std::thread thread;
        std::atomic<bool> done{false};
        bool ok = false;
        int64_t duration_ms = 0;
        int64_t watermark = 0;
        // However the owner goes, the write in flight finishes first.
        ~PersonalSave() {
            if (thread.joinable()) {
                thread.join();
            }
        }
    };
    std::unique_ptr<PersonalSave> personal_save_worker;
    bool personal_save_failed = false;
    // Monotonic milliseconds at which the queued background write is due.
    std::optional<int64_t> personal_combat_due;
    int personal_saves_started = 0;

    // How often the ledger was written synchronously, and a test hook stopping those writes at a step.
    int persists = 0;
    engine::WriteVerifiedFaults persist_faults;
    // The time those writes took altogether on the tree's clock, in microseconds.
    int64_t persist_us_total = 0;
    // --- Profile push (v9_world_profile.cpp)
    // Private history that never leaves the server.
    static constexpr std::array<std::string_view, 7> PROFILE_REMOVED{
        "v60_arena_receipts", "v55_bot_receipts", "v47_reward_receipts", "v49_loss_receipts",
        "v47_pvp_pairs",      "v67_scorecards",   "v69_guild_rating"};
    static constexpr size_t PROFILES_KEPT = 64;
    // Server: profiles built by this process, one counter for every peer.
    int64_t profile_serial = 0;
    // Server: the latest PROFILES_KEPT peers a profile was built for, oldest first.
    std::vector<int> profiles_sent;
    // Server: builds the peer's profile and sends it to its owner; a blocked account waits for the battle
    // server's next batch, an unbound peer gets nothing.
    void _send_profile(int peer);
    // The ProfileRecord of a bound peer's account; the account takes its mana and progress fields first.
    engine::Variant build_profile(int peer, engine::Variant& account);
    // Client: takes a profile from the server when it belongs to this session and is newer than the last.
    void _profile(const engine::Variant& value);
    engine::Signal<> profile_received;
    // Client: epoch and serial of the last accepted profile.
    std::string profile_epoch;
    int64_t accepted_serial = 0;

    // Spreads deferred profiles over frames: at most MAX_PER_FRAME per drain, and after the first no more
    // once BUDGET_US have passed.
    class ProfileDispatcher {
    public:
        static constexpr int64_t BUDGET_US = 2000;
        static constexpr int MAX_PER_FRAME = 4;
        bool empty() const { return read_ >= peers_.size(); }
        bool begin(const std::vector<int>& peers);
        void reset();
        // `now_us` is a monotonic clock; returns the number sent.
        int drain(const std::function<void(int)>& send, const std::function<int64_t()>& now_us);
        engine::Variant metrics() const;

    private:
        std::vector<int> peers_;
        size_t read_ = 0;
        int64_t frames_ = 0;
        int64_t delivered_ = 0;
        double max_frame_ms_ = 0.0;
    };
    static constexpr int64_t PROFILE_BATCH_GAP_US = 500'000;
    ProfileDispatcher profile_dispatcher;
    std::optional<int64_t> last_profile_batch_us;
    // Battle server, every frame: a new batch of the deferred peers when the last is done, then one drain.
    void dispatch_deferred_profiles();

    // --- The shown shared world (v9_world_refresh.cpp, v9_world_supplies.cpp)
    // Client: supply-node id to the node shown for it; emptied by every era load.
    std::map<std::string, engine::NodeRef<engine::Node>> supply_nodes;
    // Reserves are placed within SUPPLY_SHOW_M of the player and taken away beyond SUPPLY_DROP_M, measured flat;
    // the gap keeps a node at the edge from coming and going.
    static constexpr double SUPPLY_SHOW_M = 85.0;
    static constexpr double SUPPLY_DROP_M = 105.0;
    inline static const std::string SUPPLY_TEXT = "REZERVĂ ONLINE • ";
    // How often refresh_world ran, whether or not it had a world to change.
    int world_refreshes = 0;
    // Client: the save state takes the building rows; on the open world map the structure entries of the current
    // era follow the rows (door leaves included), the reserves show whether they can be gathered, and the upper
    // floors and the navigation grid are made again. Nothing solo, during a rift transition or without a zone.
    void refresh_world();
    // Client, when an era is built online: the era's reserves near the player as "resource" interactables.
    void build_supplies(QNWorld& world);

    // --- Requests (v9_world_requests.cpp)
    inline static const std::string CONFIRMED = "Confirmat și salvat pe server.";
    inline static const std::string AWAIT_PROFILE = "Așteaptă confirmarea profilului online.";
    inline static const std::string PREVIOUS_PENDING = "Se confirmă acțiunea anterioară…";
    inline static const std::string BAG_FULL = "Geanta este FULL!";
    inline static const std::string SAVE_FAILED = "Salvarea a eșuat; acțiunea nu a fost aplicată.";
    static constexpr int64_t BAG_CAPACITY = 2000;
    // Characters of a request's data as JSON text; scene reports are smaller.
    static constexpr size_t REQUEST_DATA_MAX = 4096;
    static constexpr size_t SCENE_DATA_MAX = 2048;
    static constexpr int64_t REQUEST_SPACING_MS = 120;
    static constexpr int64_t RESEND_AFTER_MS = 2000;
    // Log lines carry this much of a peer's kind and of a refusal, JSON-escaped by the log.
    static constexpr size_t LOGGED_KIND = 80;
    static constexpr size_t LOGGED_REASON = 240;
    // The largest `_operation` argument block taken off the wire: oversized data still reaches the checks and
    // is logged there.
    static constexpr size_t OPERATION_MAX_BYTES = size_t{16} << 10;
    static constexpr size_t SENT_KEPT = 64;

    // Client: the one request in flight, null or {seq, kind, data}; the tree-clock ms of its last send.
    engine::Variant pending;
    int64_t pending_sent_ms = 0;
    struct SentRequest {
        int64_t seq = 0;
        std::string kind;
        engine::Variant data;
    };
    // Client: the latest SENT_KEPT sends, resends included, oldest first.
    std::vector<SentRequest> sent;
    // Client: numbers the request after the profile's `seq` and sends it; false (and says why) without a
    // profile or connection, or while another one waits for its profile.
    bool request(const std::string& kind, const engine::Variant& data = engine::Variant::object()) override;
    // Asks the server to place a row {id, era, pos, rotation} (a storey piece: its whole previewed row).
    bool request_build(const engine::Variant& row) { return request("build", row); }
    // Asks the server to take down the piece of this uid.
    bool request_remove(const std::string& uid) { return request("remove", {{"uid", uid}}); }
    // Client, every frame: the pending request again, same number, once RESEND_AFTER_MS passed since its send.
    void resend_pending();
    // Client: a profile of this `seq` arrived; a pending request it covers is done.
    void confirm_pending(int64_t profile_seq);
    // Client: the server's answer to one request (after its profile); a refusal is shown.
    void _reply(int64_t seq, bool ok, const std::string& message);
    engine::Signal<int64_t, bool, std::string> operation_finished;

    // Server: one numbered request of a peer (peer 1: the host's own player; services acting for a player
    // call it too), applied, written and answered at once as a batch of its own.
    void _operate(int peer, int64_t seq, const std::string& kind, const engine::Variant& data);
    // Server: while the frame holds requests (from the transport's read to the end of the frame's own read),
    // the numbered requests that arrive wait for the frame's batch; scene reports still run at once.
    struct HeldRequest {
        int peer = 0;
        int64_t seq = 0;
        std::string kind;
        engine::Variant data;
        // Tree-clock ms of its read, from which the spacing counts.
        int64_t read_ms = 0;
    };
    std::vector<HeldRequest> held_requests;
    bool holding_requests = false;
    void hold_requests() { holding_requests = true; }
    // Applies the held requests in arrival order, each on its own copies, makes all of them durable with one
    // write, then sends their profiles and replies. A failed write restores every one, the last first, and
    // refuses each with SAVE_FAILED, their sequences unchanged.
    void apply_held_requests();
    // Server: the request is durable; profile, reply and the kind's effects on others. `rooms_before` is the
    // rooms table as it was before a room request (members who were left are committed too).
    void _operation_committed(int peer, const std::string& account_id, int64_t seq, const std::string& kind,
                              bool had_battle, const engine::Variant& rooms_before = engine::Variant());
    void _reply_to(int peer, int64_t seq, bool ok, const std::string& message);
    // Possessions: gear pieces, weapons, spells, forms and every positive inventory count.
    static int64_t possessions(const engine::Variant& account);
    // Whether a change from `before` to `after` keeps the bag rule: at most BAG_CAPACITY, or over it only by
    // giving things away.
    static bool accepts(const engine::Variant& before, const engine::Variant& after);
    // Registers `_operation` and `_reply` on the transport.
    void connect_requests();
    void send_pending(const engine::Variant& record);
    // A committed successful request's effects on other players and services, by kind.
    void committed_effects(int peer, const std::string& account_id, const std::string& kind,
                           const engine::Variant& rooms_before);
    // Server: the latest SENT_KEPT peers a world snapshot went to, oldest first.
    std::vector<int> world_snapshots_sent;
    // Server: the latest SENT_KEPT answers, to any peer, connected or not, oldest first.
    struct Reply {
        int peer = 0;
        int64_t seq = 0;
        bool ok = false;
        std::string message;
    };
    std::vector<Reply> replies;
    // Test hook: when set, applies each kind in place of `_mutate`.
    std::function<std::string(int, const std::string&, engine::Variant&, const std::string&, const engine::Variant&)>
        mutate_hook;

    // Server, for each pose the network add-on took: a signed-in peer outside an arena match moves its account,
    // its safe-ground memory, its driven vehicle and its ridden mount.
    void record_pose(int peer, const glm::dvec3& at);
    // Server, at a client's teardown: the peer is no longer signed in.
    void clear_client_state(int peer) { _disconnect(peer); }

    // --- Server frame, ping and checkpoint (v9_world_frame.cpp)
    static constexpr double PING_PERIOD_S = 2.0;
    static constexpr double SUPPLY_PERIOD_S = 2.0;
    // The autosave waits for everyone to stand still, but never past the longer limit.
    static constexpr int64_t AUTOSAVE_MIN_S = 10;
    static constexpr int64_t AUTOSAVE_MAX_S = 86400;
    static constexpr double AUTOSAVE_MOVING_LIMIT_S = 20.0;
    static constexpr int64_t PING_MAX_MS = 9999;
    // Each checkpoint is a whole-ledger write; a peer gets one at most this often.
    static constexpr int64_t CHECKPOINT_GAP_MS = 2000;
    // Seconds of frame time during the active session; they start again at 0 when it ends. The resend waits
    // by the pending request's own send time.
    double ping_clock = 0.0;
    double save_clock = 0.0;
    double local_clock = 0.0;
    // Server: tree-clock ms of each peer's last accepted checkpoint.
    std::map<int, int64_t> last_checkpoint;
    // The frame after the deferred profiles and the personal host's writer.
    void advance_frame(double delta);
    // Server, on the autosave's schedule: the signed-in players' accounts made durable as changed rows.
    void autosave();
    // Registers the ping and checkpoint calls once the add-on is in the tree.
    void connect_frame();
    bool frame_connected = false;
    // Server: a peer's probe, answered with the same stamp. Client: the answer to its probe.
    void _ping(int peer, int64_t stamp);
    void _pong(int64_t stamp);
    // Asks for an immediate write of the own account: a personal host writes, a client asks its server.
    void request_checkpoint();
    // Server: a bound peer's checkpoint, at most one per CHECKPOINT_GAP_MS.
    void _checkpoint(int peer);
    // A battle-arena player's checkpoint: a durable ticket whose follow-up sends the profile. False when the
    // peer is not in a match.
    bool checkpoint_in_battle(int peer, const std::string& account_id);
    // Client, every SUPPLY_PERIOD_S on the open world map: reserves that came within reach are placed, those
    // gone far are taken away, and the others show whether they can be gathered.
    int supply_streams = 0;
    void stream_supplies();

protected:
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

private:
    // Account id to the index find_account last found it at; dropped when it outgrows the table twice over.
    mutable std::unordered_map<std::string, size_t> account_places;
    // The requests of one batch applied so far, waiting for the write that makes them durable.
    struct RequestBatch;
    // One request's checks and kind; a change that needs the write is staged in the batch.
    void run_request(const HeldRequest& request, RequestBatch& batch);
    // One write for everything staged, then the answers; the batch is empty afterwards.
    void commit_batch(RequestBatch& batch);
    std::string apply_build(int peer, const std::string& account_id, engine::Variant& account,
                            const engine::Variant& data);
    std::string apply_building_kind(int peer, const std::string& account_id, engine::Variant& account,
                                    const std::string& kind, const engine::Variant& data);
    std::string remove_building(const std::string& uid, const std::string& account_id, engine::Variant& account);
    std::string move_storage(engine::Variant& row, engine::Variant& account, const engine::Variant& data);
    std::string apply_gather(int peer, engine::Variant& account, const engine::Variant& data);
    // The reserve interactables of the zone show whether their reserve can be gathered now.
    void show_reserves(QNWorld& world) const;
    // Places one reserve row as a marked "resource" interactable and remembers its node.
    void place_reserve(QNWorld& world, const engine::Variant& reserve);
    bool is_server() const;
    bool is_production() const;
    int64_t now_ms() const;
    // The write persist() times.
    bool write_ledger();
    bool append_journal(const engine::Variant& changes);
    // After the snapshot of the given generation is stored: the journal keeps only what came after its copy.
    void restart_journal(std::string_view kept);
    // Applies the journal to the snapshot read at start, and says where a damaged journal was cut short.
    void replay_journal(engine::Variant& candidate) const;
    void adopt(const engine::Variant& candidate);
    void migrate_structures();
    void import_legacy();
};
