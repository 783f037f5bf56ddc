// QNV102Events — the solo world events of one era (Prehistoric, Medieval, Future): a temporal breach that, once
// approached, lets out three waves of enemies and an elite and then yields an Epic chest, alternating with a rift
// supply drop placed at once. One record per era in the save's `temporal`, so an event survives saving, quitting
// and travel; never online nor in the arena.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV102Events : public engine::Node {
    BEHAVIOUR_CLASS(QNV102Events, engine::Node)

    static constexpr int64_t MAX_EVENT_ENEMIES = 4;
    static constexpr double FIRST_DELAY = 75.0;
    static constexpr double RETRY_DELAY = 30.0;
    static constexpr double BREACH_WAIT = 480.0;
    static constexpr double NEXT_DELAY = 150.0;
    static constexpr double STEP = 0.25;
    static constexpr double TRIGGER = 12.0;
    static constexpr double MARKER_RANGE = 150.0;
    static constexpr double MARKER_TURN = 0.28;
    static constexpr int SITE_TRIES = 48;
    static constexpr double SITE_NEAR = 45.0;
    static constexpr double SITE_FAR = 76.0;
    static constexpr double HOME_CLEARANCE = 28.0;
    static constexpr int SPAWN_PROBES = 24;
    static constexpr int64_t ELITE_WAVE = 4;
    static constexpr const char* ANNOUNCE_COLOR = "d6b0ff";
    static constexpr const char* FOLLOW = " • urmărește busola.";

    QNWorld* w = nullptr;
    int era = 0;
    double clock = 0.0;
    engine::NodeRef<engine::Node3D> marker;

    // "v102_events_<era>".
    static std::string key(int era);
    // A record with every field of its kind, whatever the save held.
    static engine::Variant clean(const engine::Variant& record, double now);
    // 1, 2, 2 in the waves; 1 for the elite.
    static int64_t wave_size(int64_t wave);
    // The creature kind of the era's wave (4 is the elite).
    static std::string enemy_kind(int era, int64_t wave);
    // The points the site search tries, in order, for the era and serial round the player.
    static std::vector<glm::vec3> candidates(int era, int64_t serial, const glm::vec3& player);

    // Creates the era's record when missing, restores an event in progress and places the castle's supplies.
    void setup(QNWorld& world, int era_index);
    bool active() const;
    std::optional<glm::vec3> point() const;
    std::string title() const;
    bool start_event(const std::string& kind, std::optional<glm::vec3> site = std::nullopt);
    void finish();
    // One step of the event (every STEP seconds of play).
    void advance();
    // The era's record in the save (an empty object without a game).
    const engine::Variant& record() const;

protected:
    void _process(double delta) override;

private:
    engine::Variant* stored();
    std::optional<glm::vec3> choose_site(int64_t serial);
    bool accepts(const glm::vec3& p) const;
    void restore();
    void spawn_wave();
    void place_reward();
    void place_marker();
    void remove_marker();
    void forget_enemies(bool free_living);
    int64_t living_enemies() const;
    void committed();
    bool allowed() const;
    double now() const;
};
