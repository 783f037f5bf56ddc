// QNAdventure — the adventure layer of an era: the guide Lyra's three-stage adventure of the open eras with its
// stage objects and fighters, the role characters and scouts, and in every era the respawn checkpoint, the
// discovery of shelters and the free fast travel between them. The adventure is solo: online it does nothing.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

class Game;
class QNWorld;

class QNAdventure : public engine::Node {
    BEHAVIOUR_CLASS(QNAdventure, engine::Node)

    // One stage of an era's adventure: what the player must do at the position.
    enum class Goal { Reach, Pay, Fight };
    struct Stage {
        const char* id;
        const char* title;
        glm::vec3 position; // y is used only by a stage that stands above the ground
        const char* text;
        Goal goal;
        bool elevated = false;
    };
    static constexpr int STAGES = 3;
    static constexpr int DONE = 4;
    static constexpr int ADVENTURE_ERAS = 3;
    static constexpr double OBJECT_REACH = 4.7;
    static constexpr double SHELTER_REACH = 11.0;
    static constexpr double TRAVEL_DANGER = 14.0;
    static constexpr float CHECKPOINT_LIFT = 0.2f;
    static constexpr float TRAVEL_IMMUNITY = 3.0f;
    static constexpr glm::vec3 SHELTER_OFFSET{0.0f, 0.4f, 9.0f};
    static constexpr glm::vec3 ARRIVAL_OFFSET{0.0f, 0.5f, 9.0f};
    static constexpr glm::vec3 FIGHT_CHECKPOINT{0.0f, 0.3f, 6.0f};
    static constexpr const char* GUIDE_TITLE = "LYRA • Ghidul epocilor";
    static constexpr const char* FIND_GUIDE = "Găsește-o pe Lyra, ghidul epocii, în nord-vest.";

    // The stage rows of an adventure era (0..2).
    static const std::array<Stage, STAGES>& stages(int era);

    // Gives the node its world and era; eras 3 to 5 stop here (checkpoints, shelters and travel only).
    void attach(QNWorld& world, int era);
    // Builds the guide, the stage objects (re-spawning a started fight's fighters not yet defeated).
    void setup(QNWorld& world, int era);

    void interact(const std::string& id);
    // The era's stage, 0 (not started) .. 4 (done).
    int64_t quest_stage() const;
    std::string quest_description() const;
    // The HUD line while the adventure is tracked: the current stage's text, or the guide's call at 0 and 4.
    std::string stage_text() const;
    // Where the waypoint points while tracked: the current stage's object, or the guide at stage 0.
    std::optional<glm::vec3> objective() const;
    void checkpoint(const glm::vec3& p);
    bool fast_travel(const std::string& uid);
    // Adds every home point within reach not yet discovered, once a second of unpaused solo play.
    void discover();
    void spawn_fighters(const Stage& stage, const std::string& fight);

    // A role character (a local NPC with no line) whose talk entry becomes the adventure's "role_<role>".
    static void role_npc(QNWorld& w, const std::string& role, const std::string& title, const glm::vec3& pos,
                         bool female);
    static std::string fight_id(int era, const Stage& stage);
    static int fighters_of(const Stage& stage) { return single(stage) ? 1 : 2; }

    void _process(double delta) override;

    int era = 0;
    std::map<std::string, engine::NodeRef<engine::Node3D>> objective_nodes;

private:
    static bool single(const Stage& stage);
    void landmarks(QNWorld& world);
    std::string kind_of(const Stage& stage) const;
    engine::Variant& record(Game& game) const;
    void set_stage(Game& game, int64_t stage) const;
    void talk_to_guide(Game& game);
    void stage_object(Game& game, const std::string& id);
    bool fight(Game& game, const Stage& stage);
    void complete(Game& game, int64_t stage);
    glm::vec3 grounded(const glm::vec3& p) const;
    glm::vec3 object_position(const Stage& stage) const;
    bool danger_near(const glm::vec3& at) const;

    QNWorld* world_ = nullptr;
    double clock_ = 0.0;
};
