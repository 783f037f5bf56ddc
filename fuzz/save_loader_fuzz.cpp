// Fuzzes loading the solo save. The input becomes the save file and, after a "\n--bak--\n" line, its backup
// (nothing before that line: no save file, only the backup); then the game loads it. A successful load must
// leave a state the game can play from, a failed one the state and settings as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "fuzz/findings.h"
#include "fuzz/user_folder.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/root/singletons.h"

namespace fs = std::filesystem;
using engine::Variant;

namespace {

constexpr std::string_view BACKUP_SEPARATOR = "\n--bak--\n";

using fuzz_support::user_folder;
using fuzz_support::UserFolder;

// Building the tree reads and prepares the whole game data file, which is most of the time of one input, so
// one tree serves the process and Game goes back to its just-started form before each input: the state a reset
// makes, kept from the first one (a reset runs every ensure hook, and the load runs its own). A finding is
// confirmed by running the binary on that one file, where it is the first input again.
class Loader {
public:
    Loader() {
        singletons::add_all(tree_);
        game_ = tree_.find<Game>();
        if (game_ == nullptr || !game_->data_error.empty()) {
            std::fprintf(stderr, "save_loader_fuzz: the game did not start\n");
            std::abort();
        }
        game_->reset();
        fresh_state_ = game_->state;
        fresh_settings_ = Game::default_settings();
    }
    Game* next() {
        game_->state = fresh_state_;
        game_->settings = fresh_settings_;
        game_->player_name = "Explorator";
        game_->started = false;
        game_->paused = false;
        game_->save_clock = 0.0;
        return game_;
    }
    // What next() starts from, for telling whether a failed load changed anything.
    const Variant& fresh_state() const { return fresh_state_; }
    const Variant& fresh_settings() const { return fresh_settings_; }

private:
    engine::SceneTree tree_;
    Game* game_ = nullptr;
    Variant fresh_state_;
    Variant fresh_settings_;
};

Loader& loader() {
    static Loader instance;
    return instance;
}

void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("save_loader_fuzz", what, value);
}

// The same value, kind for kind and key order for key order, as their JSON texts would be; Variant's own
// equality takes 1 and 1.0 as one value.
bool identical(const Variant& a, const Variant& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_object()) {
        return std::equal(a.items().begin(), a.items().end(), b.items().begin(), [](const auto& x, const auto& y) {
            return x.key() == y.key() && identical(x.value(), y.value());
        });
    }
    if (a.is_array()) {
        return std::equal(a.begin(), a.end(), b.begin(), identical);
    }
    return a == b;
}

bool integer_in(const Variant& v, int64_t low, int64_t high) {
    if (!v.is_number_integer()) {
        return false;
    }
    // Non-negative integers parse as unsigned.
    if (v.is_number_unsigned()) {
        const uint64_t value = v.get<uint64_t>();
        return high >= 0 && value <= static_cast<uint64_t>(high) && (low <= 0 || value >= static_cast<uint64_t>(low));
    }
    const int64_t value = v.get<int64_t>();
    return value >= low && value <= high;
}

void check_loaded(const Game& game) {
    const Variant& s = game.state;
    if (!s.is_object()) {
        fail("state is not an object", s);
    }
    if (!integer_in(engine::field(s, "version"), Game::STATE_VERSION, Game::STATE_VERSION)) {
        fail("version is not 160", s);
    }
    const Variant& hp = engine::field(s, "hp");
    if (!hp.is_number() || !std::isfinite(hp.get<double>())) {
        fail("hp is not a finite number", s);
    }
    const double max_hp = game.max_hp();
    if (hp.get<double>() < 1.0 || hp.get<double>() > max_hp) {
        fail("hp is outside 1..max_hp()", s);
    }
    const Variant& position = engine::field(s, "position");
    if (!position.is_array() || position.size() != 3) {
        fail("position is not three entries", s);
    }
    for (const Variant& axis : position) {
        if (!engine::is_number(axis)) {
            fail("position holds a non-number", s);
        }
    }
    if (!integer_in(engine::field(s, "era"), 0, 5)) {
        fail("era is not an integer 0..5", s);
    }
    if (!integer_in(engine::field(s, "stage"), 0, records::MAX_STAGE)) {
        fail("stage is not an integer 0..9", s);
    }
    if (!integer_in(engine::field(s, "coins"), 0, records::MAX_COINS)) {
        fail("coins are not an integer 0..MAX_COINS", s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const UserFolder& folder = user_folder();
    loader();
    folder.clear();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path save = folder.path / Game::SAVE;
    const size_t split = input.find(BACKUP_SEPARATOR);
    // An empty first part leaves only the backup.
    if (split != 0) {
        write_file(save, input.substr(0, split));
    }
    if (split != std::string_view::npos) {
        fs::path backup = save;
        backup += ".bak";
        write_file(backup, input.substr(split + BACKUP_SEPARATOR.size()));
    }

    Game* game = loader().next();
    if (game->load_game()) {
        check_loaded(*game);
    } else if (!identical(game->state, loader().fresh_state())) {
        fail("a failed load changed the state", game->state);
    } else if (!identical(game->settings, loader().fresh_settings())) {
        fail("a failed load changed the settings", game->settings);
    }
    return 0;
}
