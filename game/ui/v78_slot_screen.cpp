// QNV78SlotScreen — the SAVE SLOTS screen, built into the interface's modal frame.
#include "game/ui/v78_slot_screen.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/core/scene_tree.h"
#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/v78_saves.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace {

// Fills the modal frame with one row for each save slot found in the index. open finds the
// interface, opens the modal and calls add_row for each slot, which reads that slot's save from
// disk and adds its portrait, two text lines and a load button. Name, level, era and time come
// from the index row, while the portrait depends on the state in the save itself. Slots without a
// current photo are also noted in the saves node's photos_pending. The position in this table is
// the era number, so its order must not change.
constexpr std::array<const char*, 6> ERA_NAMES{"Prehistoric", "Medieval", "Future", "Ancient", "Present", "Industrial"};
constexpr float PREVIEW_EDGE = 180.0f;

std::string era_name(Localization* localization, int64_t era) {
    // An era outside the table gives an empty name, so a damaged index cannot read past the
    // array's end.
    if (era < 0 || era >= static_cast<int64_t>(ERA_NAMES.size())) {
        return "";
    }
    const char* name = ERA_NAMES[static_cast<size_t>(era)];
    return localization != nullptr ? localization->t(name) : name;
}

// The index is read from disk: its time goes through the safe integer reader, never a raw float cast, and
// a time that no save can have shows nothing.
std::string utc_stamp(const Variant& unix_seconds) {
    // An unreadable time becomes -1 and is caught by the test below; 0 is accepted and gives
    // "1970-01-01T00:00:00".
    const int64_t whole = engine::to_int(unix_seconds, -1);
    const auto seconds = static_cast<std::time_t>(whole);
    std::tm parts{};
    // gmtime_r returns null when the year does not fit in an int, which a huge stored number can
    // cause.
    if (whole < 0 || gmtime_r(&seconds, &parts) == nullptr) {
        return "";
    }
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// A kit label showing the player's own text: never translated.
engine::Label* own_line(QNUI& ui, engine::Node* parent, Localization* localization, const std::string& text, int size,
                        const engine::Color& color) {
    // The label is created empty and gets its text afterwards, so the player's words go in through
    // user_text and not as a kit caption.
    engine::Label* line = ui.label(parent, "", size - 1, color);
    line->name = "Line";
    if (localization != nullptr) {
        localization->user_text(line, Variant::array({Variant{{"user", text}}}));
    } else {
        line->set_text(text);
    }
    return line;
}

// Decides whether the stored photo still shows the saved character. The signature in the index row
// must equal the one computed from the slot's present state, so a photo taken before the state
// changed is turned down. A row with no signature never matches.
bool portrait_current(int id, const Variant& row, const Variant& slot) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(QNV78Saves::photo_path(id), ec);
    // A missing file sets ec, and an oversized one is refused here before anything tries to decode
    // it.
    if (ec || bytes > QNV78Saves::MAX_PHOTO_BYTES) {
        return false;
    }
    const std::string signature = engine::text_field(row, "photo_signature");
    return !signature.empty() && signature == QNV78Saves::photo_signature(engine::field(slot, "state"));
}

void add_portrait(QNUI& ui, engine::Node* parent, QNV78Saves& saves, int id, const Variant& row, const Variant& slot,
                  bool online) {
    const Variant& state = engine::field(slot, "state");
    if (portrait_current(id, row, slot)) {
        // A photo that fails to load does not end the function: control goes on below, as for an
        // outdated one.
        if (auto texture = engine::Texture2D::load(QNV78Saves::photo_path(id))) {
            auto* photo = parent->add_new<engine::TextureRect>("Portrait");
            photo->set_texture(std::move(texture));
            photo->set_expand_mode(engine::ExpandMode::IgnoreSize);
            photo->stretch_mode = engine::StretchMode::KeepAspectCentered;
            photo->set_custom_minimum_size({160.0f, 200.0f});
            return;
        }
    }
    // Recorded both online and offline, keyed by the slot number as text; online the player sees
    // only a note, offline a preview of the saved state.
    saves.photos_pending[std::to_string(id)] = state;
    if (!online) {
        auto* preview = parent->add_new<QNItemPreview>();
        // Set before setup, so the saved state is already in place when the preview is built.
        preview->saved_state = state;
        preview->setup(engine::text_field(state, "gender") == "female" ? "hero_female" : "hero_male", PREVIEW_EDGE,
                       false, true, true);
        return;
    }
    ui.label(parent, "Saved portrait will update when you are still.")->name = "PortraitPending";
}

void add_row(engine::Node* column, QNV78Saves& saves, QNUI& ui, int id, const Variant& row, int active, bool online,
             Localization* localization) {
    const bool is_active = id == active;
    const Variant slot = QNV78Saves::read(QNV78Saves::path(id));
    auto* line = column->add_new<engine::HBoxContainer>("Slot" + std::to_string(id));
    add_portrait(ui, line, saves, id, row, slot, online);
    auto* text = line->add_new<engine::VBoxContainer>("Text");
    text->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    char summary[512];
    // Gives for example "● • Ana • 7 • Medieval" for the active slot with era 1. snprintf cuts
    // anything beyond 511 bytes, so a long name cannot overrun the buffer.
    std::snprintf(summary, sizeof(summary), "%s • %s • %d • %s", is_active ? "●" : "○",
                  engine::text_field(row, "name").c_str(), static_cast<int>(engine::int_field(row, "level", 1)),
                  era_name(localization, engine::int_field(row, "era")).c_str());
    own_line(ui, text, localization, summary, 20, is_active ? QNUI::GOLD : QNUI::TEXT);
    own_line(ui, text, localization, utc_stamp(engine::field(row, "saved_at")), 15, QNUI::MUTED);
    // The button is pressed later, when either node may be gone, so the handler keeps node
    // references and tests them instead of holding the plain C++ references.
    engine::NodeRef<QNV78Saves> saves_ref(&saves);
    engine::NodeRef<QNUI> ui_ref(&ui);
    auto load = [saves_ref, ui_ref, id] {
        QNV78Saves* s = saves_ref.get();
        // When the slot cannot be selected the modal stays open and play does not start.
        if (s == nullptr || !s->select(id)) {
            return;
        }
        if (QNUI* u = ui_ref.get()) {
            u->clear_modal();
            u->start_play();
        }
    };
    ui.button(text, "LOAD / CONTINUE", load, {120.0f, 48.0f}, is_active)->name = "Load";
}

} // namespace

namespace QNV78SlotScreen {

void open(QNV78Saves& saves, const Variant& index) {
    Game* game = saves.get_tree() != nullptr ? saves.get_tree()->find<Game>() : nullptr;
    auto* ui = game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
    if (ui == nullptr) {
        return;
    }
    auto* localization = saves.get_tree()->find<Localization>();
    // The modal is opened before its body is fetched and before the index is judged, so an
    // unreadable index still gives the player a message.
    ui->open_modal("SAVE SLOTS", "Maximum 3 local adventures. The original adventure keeps its ONLINE identity.",
                   "v78_save_slots");
    engine::VBoxContainer* column = ui->body.get();
    if (index.empty()) {
        ui->label(column, "Save could not be verified.")->name = "Unverified";
        return;
    }
    const int active = static_cast<int>(engine::int_field(index, "active", 1));
    const bool online = game_context::connected(*game);
    const Variant& slots = engine::field(index, "slots");
    for (int id = 1; id <= QNV78Saves::MAX_SLOTS; ++id) {
        // A slot number with no object in the index gets no row, so fewer rows than MAX_SLOTS can
        // appear.
        if (const Variant& row = engine::field(slots, std::to_string(id)); row.is_object()) {
            add_row(column, saves, *ui, id, row, active, online, localization);
        }
    }
}

} // namespace QNV78SlotScreen
