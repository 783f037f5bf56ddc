// QNV50Companions — the keeper's stripes, its place with the two previews and the dog's relics, and its menu.
#include "game/creatures/v50_companions.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/companion.h"
#include "game/geometry/visual.h"
#include "game/items/v151_progress.h"
#include "game/scenery/detail.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

namespace QNV50Companions {

namespace {

// Each stripe is a box far wider and deeper than it is tall, so it reads as a thin band around the
// body.
constexpr glm::vec3 STRIPE_SIZE{0.82f, 0.055f, 0.84f};
// Centre to centre: with a height of 0.055 this leaves a gap of 0.075 between the two stripes.
constexpr float STRIPE_STEP = 0.13f;
constexpr float STRIPE_Z = -0.03f;
constexpr float STRIPE_GLOW = 0.65f;
constexpr float STRIPE_LOW = 1.05f;
constexpr float STRIPE_HIGH = 1.25f;
// The outer index is the variant, in the same order as VARIANT_NAMES; the inner one is the stripe,
// lower first.
constexpr std::array<std::array<const char*, 2>, 2> STRIPE_COLORS{{{"64eaff", "6385ff"}, {"ffbd6b", "db77ff"}}};

const engine::Color LABEL_COLOR = engine::Color::hex("93efdc");
constexpr float KEEPER_LABEL_HEIGHT = 3.0f;
constexpr int KEEPER_LABEL_FONT = 22;
constexpr float KEEPER_LABEL_RANGE = 60.0f;
constexpr float PREVIEW_LABEL_HEIGHT = 1.8f;
constexpr int PREVIEW_LABEL_FONT = 17;
constexpr float PREVIEW_LABEL_RANGE = 45.0f;
constexpr float PREVIEW_SCALE_FURRED = 0.60f;
constexpr float PREVIEW_SCALE_OTHER = 0.43f;
// Offsets from the keeper: the previews stand 3 to either side and 2 along z, so they are 6 apart.
constexpr std::array<glm::vec3, 2> PREVIEW_OFFSETS{glm::vec3(-3.0f, 0.0f, 2.0f), glm::vec3(3.0f, 0.0f, 2.0f)};

// The dog's relics in the last era.
constexpr int LAST_ERA = 5;
constexpr int RELICS = 3;
const engine::Color RELIC_COLOR = engine::Color::hex("f0c97d");

constexpr glm::vec2 CHOICE_SIZE{430.0f, 58.0f};
constexpr glm::vec2 LIST_SIZE{430.0f, 54.0f};
constexpr int LINE_FONT = 19;
const std::string LIST_TEXT = "ALL COMPANIONS / RELIC LOCATIONS";

// Decides only the stripe height. The raptor is in this list but not in preview_scale's, so the
// two lists can't be merged.
bool low_back(const std::string& kind) {
    return kind == "dog" || kind == "tiger" || kind == "raptor";
}

float preview_scale(const std::string& kind) {
    return kind == "dog" || kind == "tiger" ? PREVIEW_SCALE_FURRED : PREVIEW_SCALE_OTHER;
}

glm::vec3 ground(const QNWorld& world, int era, float x, float z) {
    return QNV18Catalog::ground(world.get_tree(), era, x, z);
}

engine::Label3D* sign(engine::Node3D* node, const std::string& text, float height, int font, float range) {
    engine::Label3D* label = QNVisual::label(node, text, {0.0f, height, 0.0f}, LABEL_COLOR, font);
    label->visibility_range_end = range;
    return label;
}

// Registers the keeper as a local NPC first, then turns its talk entry into one that carries the
// pet kind.
engine::Node3D* keeper(QNWorld& world, const std::string& kind, const glm::vec3& at) {
    LocalNpcRecord& row = QNDetail::local_npc(world, "COMPANION KEEPER", at, LINE, false);
    engine::Node3D* node = row.node.get();
    // Without a talk entry the keeper still stands here with its sign; only the special
    // interaction data is left out.
    if (NodeEntry* entry = QNDetail::talk_entry(world, row)) {
        // The ambient population counts a talk type other than "local" as a service, apart from
        // its scout, so this type also gives the keeper the longer figure range there.
        entry->data["type"] = "v50_companion_keeper";
        entry->data["text"] = TITLE;
        entry->data["kind"] = kind;
    }
    node->name = "V50CompanionKeeper";
    node->set_meta("v50_pet", kind);
    sign(node, TITLE, KEEPER_LABEL_HEIGHT, KEEPER_LABEL_FONT, KEEPER_LABEL_RANGE);
    return node;
}

// The variant must be 0 or 1: the offsets and names are read with at(), which throws for anything
// else.
void preview(QNWorld& world, int era, const std::string& kind, const glm::vec3& keeper_at, int variant) {
    engine::Node3D* zone = world.zone.get();
    const glm::vec3 spot = keeper_at + PREVIEW_OFFSETS.at(static_cast<size_t>(variant));
    auto* node = zone->add_new<engine::Node3D>("V50CompanionPreview_" + std::to_string(variant));
    // The height is looked up again for this spot, because the ground 3 m to the side may lie
    // higher or lower than under the keeper.
    node->set_position(ground(world, era, spot.x, spot.z));
    AnimalModel model = QNCompanion::build_body(node, kind);
    if (engine::Node3D* rig = model.rig.get()) {
        // Scaling the rig and not the node shrinks the body and the stripes hung on it, while the
        // sign keeps its own height and size.
        rig->set_scale(glm::vec3(preview_scale(kind)));
    }
    decorate(model, kind, variant);
    node->set_meta("v50_pet", kind);
    node->set_meta("v50_variant", variant);
    sign(node, QNV151Progress::pet_name(kind) + " • " + VARIANT_NAMES.at(static_cast<size_t>(variant)),
         PREVIEW_LABEL_HEIGHT, PREVIEW_LABEL_FONT, PREVIEW_LABEL_RANGE);
}

// Depends on the world's progress node; when that is absent or of another type, no relics are
// placed.
void relics(QNWorld& world, int era) {
    auto* progress = dynamic_cast<QNV151Progress*>(world.v151.get());
    if (progress == nullptr) {
        return;
    }
    for (int i = 0; i < RELICS; ++i) {
        const auto step = static_cast<float>(i);
        // The relics lie on a diagonal line: i = 0 gives (-41, 52), i = 1 gives (-24, 65) and i =
        // 2 gives (-7, 78).
        progress->pickup(QNV151Progress::relic("dog", i),
                         ground(world, era, -41.0f + 17.0f * step, 52.0f + 13.0f * step), 1, RELIC_COLOR);
    }
}

// Adopts or summons the pet in the variant's stripes; a refusal keeps the stripes worn and the menu open.
void choose(QNUI& ui, const std::string& kind, int variant) {
    Game* game = game_context::game_of(ui);
    if (game == nullptr) {
        return;
    }
    engine::Variant& flags = records::object_at(game->state, "flags");
    // Held before the overwrite below, so that a refusal can put it back.
    const engine::Variant worn = engine::field(flags, VARIANT_FLAG);
    // Written before adopt runs, so whatever adopt builds can already read the new variant. The
    // price is the undo on refusal.
    flags[VARIANT_FLAG] = variant;
    if (!QNV151Progress::adopt(*game, kind)) {
        // Null means there was no entry; erasing restores that state instead of leaving a stored
        // default behind.
        if (worn.is_null()) {
            flags.erase(VARIANT_FLAG);
        } else {
            flags[VARIANT_FLAG] = worn;
        }
        return;
    }
    ui.clear_modal();
}

} // namespace

// Can be called again on the same model, for instance to change stripes. A model without a rig is
// left as it is.
void decorate(AnimalModel& model, const std::string& kind, int variant) {
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    // Any variant other than 1 falls back to cyan/blue, so an odd value from a save can't index
    // past the table.
    const auto& colors = STRIPE_COLORS.at(variant == 1 ? 1 : 0);
    const float base = low_back(kind) ? STRIPE_LOW : STRIPE_HIGH;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "V50CompanionStripe_" + std::to_string(i);
        if (engine::Node* old = rig->find_child(name, false)) {
            old->queue_free();
            // The queued node can stay under the rig until it is freed. Renaming it leaves the
            // name free for the new stripe and keeps a later search from finding the old one.
            old->name = name + "_old";
        }
        // Low backs get stripes at 1.05 and 1.18, the others at 1.25 and 1.38.
        engine::MeshInstance3D* stripe =
            QNVisual::box(rig, {0.0f, base + static_cast<float>(i) * STRIPE_STEP, STRIPE_Z}, STRIPE_SIZE,
                          engine::Color::hex(colors.at(static_cast<size_t>(i))), STRIPE_GLOW);
        stripe->name = name;
    }
}

void build(QNWorld& world, int era) {
    // The zone check also covers preview, which adds its node to the zone without testing it.
    if (world.zone.get() == nullptr || era < 0 || era >= static_cast<int>(PET_BY_ERA.size())) {
        return;
    }
    const std::string kind = PET_BY_ERA.at(static_cast<size_t>(era));
    const glm::vec3 at = ground(world, era, KEEPER_X, KEEPER_Z);
    keeper(world, kind, at);
    for (int variant = 0; variant < 2; ++variant) {
        preview(world, era, kind, at, variant);
    }
    // Eras 4 and 5 both have the dog, so the era is tested here and not the kind.
    if (era == LAST_ERA) {
        relics(world, era);
    }
}

void menu(QNUI& ui, const std::string& kind) {
    ui.open_modal(TITLE, QNV151Progress::pet_name(kind), MENU_ID);
    // Read after open_modal, since the widgets below belong in the body of the modal just opened.
    engine::VBoxContainer* body = ui.body.get();
    if (body == nullptr) {
        return;
    }
    ui.label(body, LINE, LINE_FONT);
    for (int variant = 0; variant < 2; ++variant) {
        // The callback runs long after this call returns, so kind and variant are captured by
        // copy; ui is held by reference and must outlive the button.
        ui.button(
            body, VARIANT_NAMES.at(static_cast<size_t>(variant)), [&ui, kind, variant] { choose(ui, kind, variant); },
            CHOICE_SIZE, true);
    }
    ui.button(
        body, LIST_TEXT, [&ui] { QNV151Progress::pet_menu(ui); }, LIST_SIZE);
}

} // namespace QNV50Companions
