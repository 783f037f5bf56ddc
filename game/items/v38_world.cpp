// QNV38World — the Nexus props of the economy and the activity board's sign.
#include "game/items/v38_world.h"

#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"
#include "game/core/localization.h"
#include "game/geometry/visual.h"
#include "game/items/v38_economy.h"
#include "game/scenery/v32_nexus.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"

using engine::Variant;

namespace {

void board(engine::Node3D& holder) {
    const engine::Color post = engine::Color::hex("8cbcc8");
    QNVisual::box(&holder, {0.0f, 1.45f, 0.0f}, {3.9f, 2.3f, 0.18f}, engine::Color::hex("263d58"));
    for (const float x : {-1.6f, 1.6f}) {
        QNVisual::box(&holder, {x, 0.7f, 0.0f}, {0.16f, 1.4f, 0.16f}, post);
    }
}

// Each line of the sign is a text of its own (the head, a feed row's template), so it is translated line by line;
// the sign is redrawn every period, which also follows a change of language.
std::string by_line(Localization& localization, const std::string& text) {
    std::string out;
    size_t at = 0;
    while (true) {
        const size_t end = text.find('\n', at);
        out += localization.t(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            return out;
        }
        out += '\n';
        at = end + 1;
    }
}

} // namespace

QNV38World* QNV38World::build(QNWorld& world) {
    engine::Node3D* zone = world.zone.get();
    if (world.map_key != "nexus" || zone == nullptr) {
        return nullptr;
    }
    auto* props = zone->add_new<QNV38World>();
    props->name = "V38EconomyWorld";
    const glm::vec3 merchant_at(V38Economy::MERCHANT);
    engine::Node3D* merchant = QNV32Nexus::npc(zone, "CHRONO MERCHANT", merchant_at);
    world.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(merchant), Variant{{"type", "v38_merchant"}, {"text", "NEXUS MERCHANT"}}});

    auto* holder = zone->add_new<engine::Node3D>("MultiplayerActivityBoard");
    holder->set_position(BOARD);
    board(*holder);
    engine::Label3D* label = QNVisual::label(holder, SIGN_HEAD, {0.0f, 1.9f, 0.12f}, engine::Color::hex("b2f0ee"), 18);
    label->visibility_range_end = 38.0f;
    label->no_depth_test = true;
    props->sign = label;
    world.interactables.push_back({engine::NodeRef<engine::Node3D>(holder),
                                   Variant{{"type", "v38_activity"}, {"text", "ACTIVE NOW / FIND ACTIVITY"}}});
    props->set_process(true);
    props->refresh_sign();
    return props;
}

std::string QNV38World::sign_text(const Variant& view) {
    const Variant& feed = engine::field(view, "feed");
    std::string text = SIGN_HEAD;
    if (!feed.is_array() || feed.empty()) {
        return text + "\n" + SIGN_OFFLINE;
    }
    for (const Variant& row : feed) {
        char line[160];
        std::snprintf(line, sizeof line, "%s • %d players", engine::text_field(row, "name").c_str(),
                      static_cast<int>(engine::clamped_int(engine::field(row, "players"), 0, INT32_MAX, 0)));
        text += "\n";
        text += line;
    }
    return text;
}

void QNV38World::refresh_sign() {
    engine::Label3D* label = sign.get();
    const auto* economy = engine::find<V38Economy>(get_tree());
    if (label == nullptr) {
        return;
    }
    const std::string text = sign_text(economy != nullptr ? economy->state : V38Economy::start_view());
    auto* localization = engine::find<Localization>(get_tree());
    if (localization != nullptr) {
        // Watched, a change of language would show the sign's first source again until the next period.
        localization->unwatch(label);
    }
    label->text = localization != nullptr ? by_line(*localization, text) : text;
}

void QNV38World::_process(double delta) {
    timer -= delta;
    if (timer <= 0.0) {
        timer = SIGN_PERIOD_S;
        refresh_sign();
    }
}

// The era load's entry, run for every map; the props stand only in the Nexus.
bool zone_builders::v38_world_build(QNWorld& w, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNV38World::build(w);
    return true;
}
