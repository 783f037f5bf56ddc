// Rift transfers as the client runs them: a tree with a display on the offscreen driver, the GL renderer drawing
// every frame, all the game's services and the client's main scene, driven a frame at a time on an injected
// clock. A new game and a trip to the next era show their steps on the loading screen and save the destination
// only at their end; a special map's load clamps the player onto the arena; an era whose scene is missing from
// the asset root rolls back to the era the player came from.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/root/main.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/v46_loading.h"
#include "game/world/grounding.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/client_run.h"
#include "tests/support/event_journal.h"
#include "tests/support/in_order.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

const std::string UNLOADING = "Unloading previous era…";
const std::string TERRAIN = "Building terrain…";
const std::string ERA_CONTENT = "Preparing era content…";
const std::string VISUAL = "Preparing visual resources…";
const std::string SAFE_SPAWN = "Validating SafeSpawn…";

using testing_env::in_order;

// The state held by the solo save file; null when there is no readable file.
Variant saved_state() {
    std::string text;
    if (!engine::read_file(records::solo_save_path(), text)) {
        return Variant();
    }
    return engine::field(engine::parse_json_or(text, Variant()), "state");
}

// What one transfer showed and wrote while it ran.
struct Transfer {
    std::optional<bool> accepted;
    std::string failure;
    // The loading screen's caption, each change once.
    std::vector<std::string> captions;
    // The saved era seen at each frame of the transfer (-1 without a save).
    std::vector<int64_t> saved_eras;
};

class TransferRun : public testing_env::ClientRun {
protected:
    V47Rifts* rifts = nullptr;
    V46Loading* loading = nullptr;
    Transfer* current = nullptr;

    void SetUp() override {
        // Small, as the software rasteriser draws every frame of the load.
        open_window("transfer run", 80, 60);
        if (!window) {
            return;
        }
        start_tree();
        rifts = tree->find<V47Rifts>();
        loading = tree->find<V46Loading>();
        rifts->completed.connect([this](bool ok, const std::string& failure) {
            if (current != nullptr) {
                current->accepted = ok;
                current->failure = failure;
            }
        });
    }

    // The client's main scene: the world root (which starts a saved game's transfer as it enters), the interface
    // and the online node.
    QNWorld* start_client() {
        tree->set_main_scene(std::make_unique<Main>());
        return dynamic_cast<QNWorld*>(game->world.get());
    }
    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }

    // Runs frames of 16 ms until the transfer that is under way completes.
    Transfer finish(int max_frames = 4000) {
        Transfer run;
        current = &run;
        for (int i = 0; i < max_frames && !run.accepted; ++i) {
            frame();
            const std::string& caption = loading->caption->get_text();
            if (run.captions.empty() || run.captions.back() != caption) {
                run.captions.push_back(caption);
            }
            if (!run.accepted) {
                const Variant saved = saved_state();
                run.saved_eras.push_back(saved.is_object() ? engine::int_field(saved, "era", -1) : -1);
            }
        }
        current = nullptr;
        // The frame's end: the screen's deferred close and the calls the transfer left for it.
        clock->advance_usec(16000);
        tree->step(1.0 / 60.0);
        return run;
    }
    std::vector<std::string> translated(const std::vector<std::string>& labels) const {
        std::vector<std::string> out;
        for (const std::string& label : labels) {
            out.push_back(tree->find<Localization>()->t(label));
        }
        return out;
    }
    engine::Node* in_zone(const std::string& name) const {
        QNWorld* w = world();
        return w != nullptr && w->zone ? w->zone->find_child(name, false) : nullptr;
    }
    // Where the player stands: on ground it can stand on, in a zone that is not the recovery platform.
    void expect_on_ground() const {
        QNWorld* w = world();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->zone);
        EXPECT_NE(w->zone->name, "RecoverySafeSpawn");
        ASSERT_TRUE(w->player);
        EXPECT_EQ(w->player->get_parent(), w->zone.get());
        EXPECT_TRUE(QNGrounding::supported(*w, w->player->position()));
    }
    // The saved position is where the player stands, give or take the few millimetres the body settles onto
    // the ground in the frames after the save.
    static void expect_saved_at(const glm::vec3& at) {
        EXPECT_LT(glm::distance(engine::to_vec3(engine::field(saved_state(), "position"), glm::vec3(1e9f)), at), 0.02f);
    }
    void expect_played() const {
        EXPECT_FALSE(rifts->transition_in_progress);
        EXPECT_TRUE(tree->service<engine::RenderScene>().is_3d_enabled());
        EXPECT_NE(dynamic_cast<engine::GLRenderer*>(&tree->service<engine::RenderScene>().renderer()), nullptr)
            << "the frames were drawn through the window";
        EXPECT_FALSE(loading->active);
        ASSERT_TRUE(world()->zone);
        EXPECT_EQ(world()->zone->get_process_mode(), engine::ProcessMode::Inherit);
    }
};

TEST_F(TransferRun, ANewGameAndATripShowEveryStepAndSaveTheDestinationAtTheirEnd) {
    ASSERT_NE(start_client(), nullptr);
    ASSERT_FALSE(game->has_save());
    ASSERT_TRUE(game->new_game());
    const Transfer first = finish();
    ASSERT_EQ(first.accepted, true) << first.failure;
    EXPECT_EQ(first.failure, "");
    EXPECT_TRUE(in_order(first.captions,
                         translated({V47Rifts::PREPARING, UNLOADING, TERRAIN, ERA_CONTENT, VISUAL, SAFE_SPAWN})));
    EXPECT_EQ(first.captions.front(), translated({V47Rifts::PREPARING}).front());
    EXPECT_EQ(first.captions.back(), translated({SAFE_SPAWN}).front());
    EXPECT_EQ(world()->map_key, "world");
    EXPECT_NE(in_zone("TraversableTerrain"), nullptr);
    ASSERT_NO_FATAL_FAILURE(expect_played());
    ASSERT_NO_FATAL_FAILURE(expect_on_ground());
    // A new game has no save until its destination is reached; then the save holds where the player stands.
    EXPECT_TRUE(std::all_of(first.saved_eras.begin(), first.saved_eras.end(), [](int64_t e) { return e == -1; }));
    const Variant saved = saved_state();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(engine::int_field(saved, "era", -1), 0);
    expect_saved_at(world()->player->position());

    // The next era: saved where the player left before the load, and in the destination only once it stands.
    game->travel_requested.emit(1);
    const Transfer trip = finish();
    ASSERT_EQ(trip.accepted, true) << trip.failure;
    EXPECT_TRUE(in_order(trip.captions, translated({V47Rifts::PREPARING, UNLOADING, TERRAIN, SAFE_SPAWN})));
    ASSERT_FALSE(trip.saved_eras.empty());
    EXPECT_TRUE(std::all_of(trip.saved_eras.begin(), trip.saved_eras.end(), [](int64_t e) { return e == 0; }));
    EXPECT_EQ(engine::int_field(saved_state(), "era", -1), 1);
    expect_saved_at(world()->player->position());
    ASSERT_NO_FATAL_FAILURE(expect_played());
    ASSERT_NO_FATAL_FAILURE(expect_on_ground());
    EXPECT_EQ(std::find(said.begin(), said.end(), V47Rifts::TRANSFER_FAILED), said.end());
}

TEST_F(TransferRun, TheBattleMapEndsAfterItsBuildersWithThePlayerBackOnItsSlot) {
    // A saved game on the arena, standing above its roof: the start loads it as the world root enters.
    game->reset();
    game->started = true;
    game->state["era"] = 0;
    game->state["v32_map"] = "battle";
    game->state["v49_battle"] = Variant{{"slot", 3}};
    game->state["position"] = Variant::array({2.0, 12.5, 4.0});
    QNWorld* w = start_client();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(rifts->transition_in_progress);
    const Transfer run = finish();
    ASSERT_EQ(run.accepted, true) << run.failure;
    EXPECT_EQ(w->map_key, "battle");
    EXPECT_TRUE(in_order(run.captions, translated({V47Rifts::PREPARING, UNLOADING, ERA_CONTENT, SAFE_SPAWN})));
    EXPECT_EQ(run.captions.back(), translated({SAFE_SPAWN}).front());
    for (const std::string& open_world : translated({TERRAIN})) {
        EXPECT_EQ(std::count(run.captions.begin(), run.captions.end(), open_world), 0) << open_world;
    }
    // The arena's builder and the quality controller that closes every map's load; no open-world terrain.
    EXPECT_NE(in_zone("V49BattleArena"), nullptr);
    EXPECT_NE(in_zone("QNV151Performance"), nullptr);
    EXPECT_EQ(in_zone("TraversableTerrain"), nullptr);
    ASSERT_TRUE(w->player);
    EXPECT_LT(glm::distance(w->player->position(), V49Battle::spawn(3)), 0.02f);
    expect_saved_at(V49Battle::spawn(3));
    ASSERT_NO_FATAL_FAILURE(expect_played());
}

// An asset root with everything the game reads but the industrial era's scene.
class IndustrialMissing {
public:
    IndustrialMissing() {
        const std::filesystem::path from = engine_root();
        for (const char* folder : {"data", "assets", "shaders"}) {
            std::filesystem::create_directory_symlink(from / folder, dir_.path() / folder);
        }
        std::filesystem::create_directories(dir_.path() / "scenes" / "worlds");
        for (const auto& entry : std::filesystem::directory_iterator(from / "scenes")) {
            if (entry.path().filename() != "worlds") {
                std::filesystem::create_directory_symlink(entry.path(),
                                                          dir_.path() / "scenes" / entry.path().filename());
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(from / "scenes" / "worlds")) {
            if (entry.path().filename() != "industrial.scene") {
                std::filesystem::create_symlink(entry.path(),
                                                dir_.path() / "scenes" / "worlds" / entry.path().filename());
            }
        }
    }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    static std::filesystem::path engine_root() { return engine::asset_root(); }
    testing_env::TempDir dir_;
};

TEST_F(TransferRun, AnEraWhoseSceneIsMissingRollsBackToThePreviousEraAndLoadsFromTheAuthoredRoot) {
    ASSERT_NE(start_client(), nullptr);
    ASSERT_TRUE(game->new_game());
    ASSERT_EQ(finish().accepted, true);
    const glm::vec3 before = world()->player->position();
    {
        IndustrialMissing root;
        testing_env::ScopedEnv asset_dir("QUARNEL_ASSET_DIR", root.path().string());
        game->travel_requested.emit(5);
        const Transfer run = finish();
        ASSERT_EQ(run.accepted, false);
        EXPECT_EQ(run.failure, V47Rifts::VALIDATION_FAILED);
    }
    const auto rows = testing_env::logged_events();
    const auto error_row =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.event == "rift_transition_error"; });
    ASSERT_NE(error_row, rows.end());
    EXPECT_EQ(engine::int_field(error_row->data, "from", -1), 0);
    EXPECT_EQ(engine::int_field(error_row->data, "to", -1), 5);
    EXPECT_NE(std::find(said.begin(), said.end(), V47Rifts::TRANSFER_FAILED), said.end());
    // Back in the first era on its terrain, near where the trip began, and not on the recovery platform.
    EXPECT_EQ(engine::int_field(game->state, "era"), 0);
    EXPECT_EQ(world()->map_key, "world");
    EXPECT_NE(in_zone("TraversableTerrain"), nullptr);
    EXPECT_EQ(engine::int_field(saved_state(), "era", -1), 0);
    ASSERT_NO_FATAL_FAILURE(expect_played());
    ASSERT_NO_FATAL_FAILURE(expect_on_ground());
    EXPECT_LT(glm::distance(world()->player->position(), before), 25.0f);

    said.clear();
    game->travel_requested.emit(5);
    const Transfer authored = finish();
    ASSERT_EQ(authored.accepted, true) << authored.failure;
    EXPECT_EQ(std::find(said.begin(), said.end(), V47Rifts::TRANSFER_FAILED), said.end());
    EXPECT_EQ(world()->zone->name, "IndustrialWorld");
    EXPECT_EQ(engine::int_field(saved_state(), "era", -1), 5);
    ASSERT_NO_FATAL_FAILURE(expect_played());
    ASSERT_NO_FATAL_FAILURE(expect_on_ground());
}

} // namespace
