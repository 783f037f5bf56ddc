// QNOnline — the client's online session: it sets the solo state aside while online and restores it at the end,
// keeps the connection status, reconnects with back-off, and returns a personal host's solo-run rewards.
// The remote-player half is still a stand-in part of the same class (marked below).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"

class Game;
class V7Network;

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
    // Adds one claim's reward to a solo state; the profile's gear is read by the claims that copy it.
    static void credit_claim(engine::Variant& solo, const std::string& claim, const engine::Variant& profile_gear);

    // ---- Stand-in part: the remote players and what the session sends of its own player (not built yet).
    int remote_restores = 0;
    int remote_removals = 0;
    std::string last_weapon;
    std::string last_appearance;
    double appearance_clock = 0.0;
    // Re-creates the remote players in the new zone; only counted here.
    void restore_remotes() { ++remote_restores; }
    // Removes every remote player; only counted here.
    void remove_remotes() { ++remote_removals; }
    // Places a remote player at its row, and refreshes its look, weapon and action bits; only recorded here.
    std::vector<int> joins;
    std::vector<int> appearances;
    std::vector<int> weapons;
    std::vector<int> actions;
    void _join(int peer) { joins.push_back(peer); }
    void _appearance(int peer) { appearances.push_back(peer); }
    void _weapon(int peer) { weapons.push_back(peer); }
    void _action(int peer) { actions.push_back(peer); }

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
};
