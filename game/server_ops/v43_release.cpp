// QNV43Release — the version gate and the update prompt.
#include "game/server_ops/v43_release.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/platform/desktop.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/ui/ui.h"

namespace QNV43Release {

namespace {

// Reads the operator's minimum version and update address from the environment, decides which
// versions may play, and builds the update prompt. The environment is read again on each call, so
// nothing here is cached. The prompt does not consult those readers itself: its caller passes in
// the version and address to show.
constexpr std::string_view HTTPS = "https://";
constexpr glm::vec2 ROW{400.0f, 53.0f};

// An unset variable reads as empty text. The view points into the environment's own storage, so
// callers parse or copy it at once.
std::string_view env_text(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

bool is_https(std::string_view url) {
    return url.starts_with(HTTPS);
}

QNUI* interface() {
    Game* game = engine::find<Game>();
    return game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
}

} // namespace

int client_build() {
#if defined(__ANDROID__)
    return ANDROID_BUILD_VERSION;
#else
    return BUILD_VERSION;
#endif
}

int minimum() {
    const std::string_view text = engine::utf8::trim_ascii_space(env_text("VMN_MIN_GAME_VERSION"));
    // std::from_chars rejects a leading plus, so one is dropped first: "+82" reads as 82, while
    // "++82" fails and gives MIN_GAME_VERSION.
    const std::string_view digits = text.substr(0, 1) == "+" ? text.substr(1) : text;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Anything but a whole integer (a number too large for one included) is no minimum at all.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return MIN_GAME_VERSION;
    }
    // A setting of 90 gives 90; a setting of 50 gives 81.
    return std::max(value, MIN_GAME_VERSION);
}

bool compatible(int game_version, int protocol) {
    return protocol == PROTOCOL_VERSION && game_version >= minimum();
}

std::string update_url() {
    const std::string_view url = engine::utf8::trim_ascii_space(env_text("VMN_UPDATE_URL"));
    if (!is_https(url) || engine::utf8::length(url) >= MAX_UPDATE_URL) {
        return "";
    }
    return std::string(url);
}

void show_update(int minimum_version, const std::string& url) {
    QNUI* ui = interface();
    if (ui == nullptr) {
        return;
    }
    ui->open_modal("ACTUALIZARE NECESARĂ",
                   "O versiune nouă a jocului este disponibilă. Actualizează jocul pentru a continua online.",
                   "v43_update");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    char versions[96];
    std::snprintf(versions, sizeof(versions), "Versiune minimă: V%d • Client: V%d", minimum_version, GAME_VERSION);
    ui->label(rows, versions, 20, QNUI::MUTED);
    // The address is an argument, so it is tested here too. The default empty one leaves only the
    // button back to the menu.
    if (is_https(url)) {
        ui->button(
            rows, "DESCHIDE ACTUALIZAREA", [url] { engine::open_url(url); }, ROW, true);
    }
    // The handler runs later, when the interface may be gone, so it holds a reference and checks
    // it instead of keeping the raw pointer.
    engine::NodeRef<QNUI> ref(ui);
    ui->button(
        rows, "ÎNAPOI LA MENIU",
        [ref] {
            if (QNUI* shell = ref.get()) {
                shell->clear_modal();
                shell->show_title();
            }
        },
        ROW);
}

} // namespace QNV43Release
