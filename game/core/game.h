// Game — the solo game's state singleton: save state, settings, game data, and the world and interface it runs.
// It holds the running and paused flags and runs the start sequence, reset, new game and frame tick.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/files.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "game/core/game_hooks.h"

namespace engine {
class Sound;
class AudioPlayer;
class Worker;
} // namespace engine

class Game : public engine::Node {
public:
    using Variant = engine::Variant;

    static constexpr int STATE_VERSION = 160;
    static constexpr const char* SAVE = "quarnel_v01.json";
    static constexpr const char* PROFILE = "player_profile.cfg";
    static constexpr const char* DATA_FILE = "data/game.json";
    static constexpr double AUTOSAVE_SECONDS = 25.0;
    // Exit code when the game data file is missing or unreadable (1 and 2 belong to hosting and storage).
    static constexpr int EXIT_GAME_DATA = 3;

    explicit Game(GameHooks hooks);
    ~Game() override;
    BEHAVIOUR_IDENTITY(Game)

    std::string player_name = "Explorator";
    Variant data = Variant::object();
    Variant state = Variant::object();
    engine::NodeRef<engine::Node> world;
    engine::NodeRef<engine::Node> ui;
    engine::NodeRef<engine::Node> online;
    bool started = false;
    bool paused = false;
    bool mobile = false;
    Variant settings;
    std::map<std::string, std::shared_ptr<engine::Sound>> sounds;
    engine::NodeRef<engine::AudioPlayer> music;
    double save_clock = 0.0;
    // True only while the rift service saves a transition's destination.
    bool v47_save_transition = false;
    // Set when the game data file could not be read at start; the process then ends with EXIT_GAME_DATA.
    std::string data_error;
    // Test hook: stops a save file write at one of its steps, as a crash there would.
    engine::WriteVerifiedFaults save_faults;

    engine::Signal<> changed;
    engine::Signal<const std::string&, const std::string&> notice;
    engine::Signal<int> travel_requested;

    static Variant default_settings();

    void reset();
    bool new_game();
    void start_music();
    void say(const std::string& message, const std::string& color = "83e4d8");
    void apply_orientation();
    // Phones run at the settings' frame cap (30 or 60); desktops keep their own.
    void apply_frame_cap();
    void sound(const std::string& id, double volume_db = -12.0, double pitch = 1.0);

    // The solo save file.
    bool has_save() const;
    bool save_game(bool announce = true);
    // The tick's save: the state is serialised now and the file work runs on a background worker; nothing
    // starts while one is still running. Its outcome is applied on the main thread.
    void autosave();
    bool autosave_running() const { return autosave_ != nullptr; }
    // A quiet save that does not hold the frame: the next frame tick hands the newest state to the autosave.
    // Requests made before that, or while a write is running, become one write; any save of the state takes
    // them over.
    void request_save();
    bool save_requested() const { return save_requested_; }
    // Waits for a running autosave and applies its outcome, so that any later write lands after it.
    void finish_autosave();
    bool write_character(const Variant& character);
    // Whether a save file record is one the loader reads (the rule every other part defers to).
    static bool readable_save(const Variant& record);
    // Writes a save state with the current settings as the solo save at once: temporary copy, check, backup,
    // rename.
    bool write_solo_record(const Variant& state);
    bool load_game();
    void load_profile();
    bool set_player_name(const std::string& value);
    static std::string clean_player_name(const std::string& value);
    // Platform notifications: the app goes to the background or comes back, and the back action.
    void on_background();
    void on_foreground();
    void on_back();

    // Solo rules; while connected online most of them do nothing or send a request instead.
    double max_hp() const;
    double max_stamina() const;
    double damage() const;
    void award_xp(double amount, const std::string& source = "quest");
    void add_item(const std::string& id, int64_t count);
    Variant cost(const Variant& recipe) const;
    // The item's display name from the game data, else its id.
    std::string item_name(const std::string& id) const;
    bool can_pay(const Variant& c) const;
    bool pay(const Variant& c);
    void unlock(const std::string& id);
    void buy(const std::string& id);
    bool use_food();
    bool travel(int era);
    bool equip_weapon(const std::string& id);
    void cycle_weapon();
    bool equip_armor(const std::string& id);
    bool craft_equipment(const std::string& id);
    bool apply_arena_award(const Variant& reward);

    // The first chapter's story stages.
    void advance();
    void begin_breach();
    void defeated(const std::string& id, const std::string& kind, int event_id = -1);
    // The creature kinds whose defeat counts as a boss's, and whom the tactician's skill strikes harder.
    static bool boss_kind(const std::string& kind);
    void reward_quest();
    void terminal();

    // Reads and prepares the game data file; "" or the error text.
    static std::string read_game_data(const std::filesystem::path& file, Variant& out);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    enum class SaveWrite { Written, NotWritten, MoveFailed };
    struct Autosave;
    // Writes a state with the current settings as the solo save: temporary copy, check, backup, rename.
    SaveWrite write_save_file(const Variant& record_state);
    // The save file's text for a state with the current settings.
    std::string save_text(const Variant& record_state) const;
    // The file part of a save, on any thread: what is not readable is not written; warning gets the reason
    // of a failure.
    static SaveWrite write_save_text(const std::string& text, const engine::WriteVerifiedFaults& faults,
                                     std::string& warning);
    // Fills the state in for a save; false when this save writes nothing (online, not started, in a transition).
    bool prepare_save(bool announce);
    void apply_autosave(Autosave& job);
    // Waits for a running autosave and writes a requested save at once: before the file is read back or the
    // game goes away.
    void flush_saves();
    // Lays a readable save file record over a fresh state and migrates it; false (nothing changed) if a
    // step failed.
    bool apply_save(const Variant& record);
    void migrate_loaded(const Variant& loaded);
    void pause_music();
    void resume_music();
    void install_item_tables();
    void run_ensure_hooks();
    void setup_audio();
    void stop_audio();
    bool transition_in_progress() const;

    GameHooks hooks_;
    std::unique_ptr<engine::Worker> save_worker_;
    std::shared_ptr<Autosave> autosave_;
    bool save_requested_ = false;
};
