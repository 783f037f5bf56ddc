// QNOnline — the client's online session: it sets the solo state aside while online and restores it at the end,
// keeps the connection status, reconnects with back-off, and returns a personal host's solo-run rewards.
// Its other half draws the remote players and sends the local player's pose, weapon and look.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/mount_model.h"
#include "game/online/v42_sync.h"
#include "game/player/avatar.h"

class Game;
class V7Network;
class QNPlayer;

class QNOnline : public engine::Node {
    BEHAVIOUR_CLASS(QNOnline, engine::Node)

    static constexpr int MAX_RECONNECT_ATTEMPTS = 6;
    static constexpr double RECONNECT_BASE = 1.6;
    static constexpr double RECONNECT_CAP_SECONDS = 8.0;
    static constexpr double STATUS_SECONDS = 0.5;
    // The waterfall the academy's exploration task asks for: within this many metres horizontally of it.
    static constexpr double WATERFALL_X = -122.0;
    static constexpr double WATERFALL_Z = 26.0;
    static constexpr double WATERFALL_RADIUS = 12.0;

    inline static const std::string SOLO_ONLY =
        "This adventure is SOLO only. Select the original save slot for ONLINE.";
    inline static const std::string CONNECTING = "Se conectează…";
    inline static const std::string HOSTING = "Sesiune deschisă • port UDP 7777";
    inline static const std::string RESTORING = "ONLINE • se restaurează inventarul de pe server";
    inline static const std::string START_FAILED = "Conexiunea nu a pornit: ";
    inline static const std::string RETRY_UNAVAILABLE = "Reconectare indisponibilă.";
    inline static const std::string RESUMED = "Connection resumed. Restoring session.";
    inline static const std::string RECONNECTING = "Reconectare";
    inline static const std::string DISCONNECTED = "Deconectat";

    // The solo state taken as the session began: the solo truth while online (null before any session).
    engine::Variant saved_state;
    bool was_started = false;
    bool in_session = false;
    bool hosted = false;
    // The text of the last join; empty for a hosted session and after the player leaves by choice.
    std::string reconnect_address;
    int reconnect_attempts = 0;
    // A pending retry runs only while the generation it captured is current; other services raise it to cancel.
    int64_t reconnect_generation = 0;
    double status_clock = 0.0;

    // Opens a session: hosts on this device, or joins the text given (address, invitation or code). A login
    // {username, password} is handed to the central sign-in.
    void begin(const std::string& address = "", bool host = false,
               const engine::Variant& login = engine::Variant::object());
    // No era transition runs, and the world's zone is in the tree and staying.
    bool visual_scene_ready() const;
    // Credits the claims a solo run on a personal host earned to the solo state, then ends the session.
    void v24_return_campaign();
    // The add-on's session start and end; the end is also run directly by begin and the application resume.
    void _session_started(bool host);
    void _session_ended(const std::string& reason);
    // The first profile of a connection arrived: this outage is over.
    void first_profile();

    // The wait before reconnection attempt n (1-based).
    static double reconnect_delay(int attempt);
    // A reason after which no reconnection is tried.
    static bool final_refusal(const std::string& reason);
    // Whether a session that ended for this reason is joined again: any reason but a final refusal, and the
    // refusal of a second connection once this client offered its resume secret.
    bool retries_after(const std::string& reason) const;
    // Adds one claim's reward to a solo state; the profile's gear is read by the claims that copy it.
    static void credit_claim(engine::Variant& solo, const std::string& claim, const engine::Variant& profile_gear);

    // ---- The remote players, and what the session sends of its own player (online_remotes.cpp).
    static constexpr double APPEARANCE_SECONDS = 0.6;
    static constexpr double POSE_SECONDS = 0.05;
    // Inside a battle-arena fight: in combat or fast, moving or turning, idle.
    static constexpr double ARENA_COMBAT_SECONDS = 0.10;
    static constexpr double ARENA_MOVING_SECONDS = 0.125;
    static constexpr double ARENA_IDLE_SECONDS = 0.6;
    static constexpr double REPAIR_SECONDS = 0.25;
    static constexpr double VISIBLE_METRES = 150.0;
    static constexpr double LABEL_HEIGHT = 2.2;
    static constexpr int LABEL_FONT_SIZE = 22;
    inline static const std::string LABEL_COLOR = "91f2d1";
    inline static const std::string DEFAULT_NAME = "Explorator";

    // One other player drawn in the zone.
    struct RemoteRecord {
        int peer = 0;
        engine::NodeRef<engine::Node3D> node;
        engine::NodeRef<engine::Label3D> name_label;
        AvatarModel model;
        // The pose samples, the sender's clock offset, target and yaw.
        QNV42Sync::Track sync;
        std::string weapon;
        double phase = 0.0;
        bool attacking = false;
        int combo = 0;
        bool block = false;
        bool dodge = false;
        bool swimming = false;
        bool aiming = false;
        bool airborne = false;
        double attack_phase = 0.0;
        std::string gender = "male";
        std::string form;
        bool gear_mode = false;
        engine::Variant v67_look;
        double render_yaw = 0.0;
        double lod_clock = 0.0;
        int lod = 0;
        bool shown = false;
        std::string v48_link;
        engine::NodeRef<engine::Node3D> horse;
        std::string horse_mount;
        MountModel horse_data;
        glm::vec3 mount_from{0.0f}; // where the node stood on the last animated frame
    };
    std::map<int, RemoteRecord> remotes;

    double pose_clock = 0.0;
    std::string last_weapon;
    std::string last_appearance;
    double appearance_clock = 0.0;
    double remote_repair_clock = 0.0;
    bool v80_motion_seen = false;
    bool v80_was_moving = false;
    bool v80_was_airborne = false;

    // The record's node is live and its figure has a live rig.
    static bool remote_ready(const RemoteRecord& row);
    // Rebuilds every remote after a scene change.
    void restore_remotes();
    // Removes every remote player (the session end).
    void remove_remotes();
    // The wait between pose sends: fixed, except inside a battle-arena fight, where it follows combat (attacking,
    // dodging, blocking, aiming or airborne), the horizontal speed and turning.
    static double pose_interval(bool arena_fight, bool combat, double speed, bool turning);
    // True when an earlier frame was seen and moving or airborne changed since; remembers both.
    bool pose_transition(bool moving, bool airborne);

    // The add-on's signals; the recovery snapshots, the public state and the arena replication call them too.
    void _join(int id, const glm::vec3& pos);
    void _left(int id);
    void _pose(int id, const glm::vec3& pos, double yaw);
    void _action(int id, int action);
    void _weapon(int id, int index);
    void _appearance(int id, const engine::Variant& look);
    void _renamed(int id, const std::string& name);
    void _respawned(int id, const glm::vec3& pos);
    // A server warp of the local player: moved there, and on the Nexus the divisions' frame check accepts it.
    void _warped(int id, const glm::vec3& pos);
    void _tnt_thrown(int id, const glm::vec3& at, const glm::vec3& speed);
    void _lesson_learned(int id, int count);
    void _spell_approved(int id, int index, const glm::vec3& target);
    void _mana_changed(int id, double value);
    void _rejected(const std::string& message);
    // The frame's remote work after sending: the repair pass, then each record placed, shown and animated.
    void update_remotes(Game& game, double delta);

protected:
    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;

private:
    void connect_network(V7Network& network);
    void schedule_retry(const std::string& reason);
    engine::Task<void> retry_after(engine::SceneTree& tree, double seconds, int64_t generation);
    void end_for_good(const std::string& reason);
    void frame_work(Game& game, double delta);
    bool network_connected_ = false;

    // online_remotes.cpp
    void connect_remote_signals(V7Network& network);
    void send_local(Game& game, const QNPlayer& player, double delta);
    void update_remote(Game& game, RemoteRecord& row, double delta, double now);
    void animate_remote(Game& game, RemoteRecord& row, double step, const engine::Variant& player_row, float moving);
    void ride_mount(RemoteRecord& row, const std::string& mount, double step, const glm::vec3& at);
    void remove_remote(int id);
    bool shares_scene(int peer) const;
    bool seen_locally(const Game& game, int peer, const engine::Variant& player_row, const glm::vec3& at) const;
    void refresh_items(RemoteRecord& row, const engine::Variant& look);
    engine::Node3D* local_zone() const;
    double now_seconds() const;
};
