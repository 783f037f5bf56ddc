// QNV78Saves — save slots: up to three local adventures, each in its own slot file.
// A small index says which slots are filled and which one the solo save file holds. Only slot 1 may go online.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class Game;

class QNV78Saves : public engine::Node {
public:
    using Variant = engine::Variant;

    static constexpr const char* INDEX = "v78_save_slots.json";
    static constexpr int MAX_SLOTS = 3;
    static constexpr size_t MAX_PHOTO_BYTES = 131072;

    BEHAVIOUR_CLASS(QNV78Saves, engine::Node)

    // The slot reserved for the new game being started, 0 when none.
    int pending = 0;
    // Slot id (as text) to a copy of the state whose portrait is due.
    Variant photos_pending = Variant::object();
    // Successful captures since start (read by the save tests).
    int captures = 0;

    static std::filesystem::path path(int id);
    static std::filesystem::path photo_path(int id);
    static Variant read(const std::filesystem::path& path);
    static bool valid(const Variant& value);
    static bool atomic(const std::filesystem::path& path, const Variant& value);
    static std::string photo_signature(const Variant& s);

    Variant metadata(int id, const Variant& value, double saved_at = 0.0) const;
    Variant ensure();
    // The slot the running adventure saves into, 0 when the index cannot be read or rebuilt.
    int current();
    bool reserve_new();
    bool capture();
    // A capture in three steps, so that its file work can run off the main thread: what it needs from the
    // service, the files (any thread, nothing of the service touched) and the service's own record of it.
    struct Capture {
        int pending = 0;
        std::string player_name;
        double now = 0.0;
        bool filed = false;
        bool needs_index = false; // the index must be rebuilt first, which only capture() does
        int slot = 0;
        Variant photo_state; // the state whose portrait is now due, null when none
    };
    Capture capture_request() const;
    static void capture_files(Capture& c);
    bool capture_apply(const Capture& c);
    bool prepare_active();
    bool select(int id);
    bool online_allowed();
    void menu();
    void clear_all();

private:
    Game* game() const;
    bool connected() const;
    void say(const std::string& message) const;
    double now() const;
    // Waits for the game's running autosave, so that the slot files are read and written in order.
    void settle() const;
    static Variant slot_row(int id, const Variant& value, double saved_at, const std::string& player_name);
};
