// V7ServerRules — what the game decides for the network add-on: its shared lists, the release numbers of the
// hello, the server's checks of what a client claims, and where the server's calls land. The add-on keeps the
// transport and the player table; the game installs its own rules when it builds the tree, and a bare add-on
// (tests of the transport) keeps these permissive defaults.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class V7ServerRules {
public:
    virtual ~V7ServerRules() = default;

    // A text the player typed or pasted, as a server endpoint; `error` is "" when it is usable.
    struct Endpoint {
        std::string host;
        int port = 0;
        std::string error;
    };
    // The game's invitation parser reads it; a bare add-on reads no address.
    virtual Endpoint endpoint(const std::string& /*text*/) const { return {"", 0, "Adresă invalidă."}; }

    // Release numbers: sent in the hello and checked by the server.
    virtual int protocol_version() const { return 20; }
    virtual int game_version() const { return 83; }
    virtual int client_build() const { return 8301; }
    virtual int minimum_game_version() const { return 81; }

    // The ordered weapon and classic spell ids, the same on both sides; an index travels.
    virtual std::vector<std::string> weapons() const { return {}; }
    virtual std::vector<std::string> spells() const { return {}; }
    // A display name as the game keeps it.
    virtual std::string clean_name(const std::string& name) const { return name; }

    // Server: this server's id, a new peer's central sign-in challenge ("" when none is required) and the
    // central address announced with it.
    virtual std::string server_id() const { return ""; }
    virtual std::string challenge(int /*peer*/) { return ""; }
    virtual std::string central_address() const { return ""; }
    // Client: the welcome's sign-in fields, stored before the session counts as started.
    virtual void welcomed(const std::string& /*nonce*/, const std::string& /*server_id*/,
                          const std::string& /*auth_url*/) {}
    // Client (and a personal host's own player): a profile the server sent; the game checks everything in it.
    virtual void profile(const engine::Variant& /*value*/) {}

    // Server, per pushed pose, before the row takes it: false drops the pose (a fatal fall, lava, an arena or
    // battle map's rule). The row still holds the previous pose.
    virtual bool accept_pose(int /*peer*/, const glm::dvec3& /*position*/) { return true; }
    // Server, after the row took the pose: the ledger moves the account, its vehicle and its mount.
    virtual void record_pose(int /*peer*/, const glm::dvec3& /*position*/) {}
    // Server, at each client's teardown.
    virtual void clear_client_state(int /*peer*/) {}
    // Server, once hosting has started (the add-on is active as the server): the world is prepared.
    virtual void hosting_started() {}
    // Either side, as a session ends, while the add-on is still active: the session's state is written and
    // dropped.
    virtual void session_ending() {}
    // Server: the calls read from here on are answered together once the frame's own read is done (calls read
    // while the loop waits for its next frame wait for that frame's).
    virtual void hold_calls() {}
    virtual void frame_calls_read() {}
    // Server: a peer's map key, era and instance as one text; poses and throws travel only between peers of
    // equal places. Asked once per peer for a frame's poses.
    virtual std::string place(int /*peer*/) const { return ""; }
    // Server: a client's new action bits (0..255).
    virtual void accept_action(int /*peer*/, int /*bits*/) {}
    // Server: where a peer spawns for a slot.
    virtual glm::vec3 spawn_point(int /*slot*/, int /*peer*/) { return {}; }
    // Server: a peer's appearance as its account holds it (empty: none to publish).
    virtual engine::Variant owned_appearance(int /*peer*/) { return engine::Variant::object(); }

    // Server entries of the clients' requests; each mode's rules fill them in.
    virtual void respawn(int /*peer*/) {}
    virtual void safe_recovery(int /*peer*/, const glm::dvec3& /*position*/) {}
    virtual void center_recovery(int /*peer*/) {}
    virtual void learn_next_spell(int /*peer*/) {}
    virtual void spell_cast(int /*peer*/, int /*index*/, const glm::dvec3& /*target*/) {}
    // False keeps the throw from the other clients.
    virtual bool throw_tnt(int /*peer*/, const glm::dvec3& /*start*/, const glm::dvec3& /*velocity*/) { return true; }
    virtual void cancel_elevator(int /*peer*/, const std::string& /*id*/) {}
};
