// QNV22Gear — the neon rows, their price and the purchase on either side.
#include "game/items/v22_gear.h"

#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"

using engine::Variant;
namespace E = QNV15Equipment;

namespace QNV22Gear {

namespace {

// The prefix alone is not enough: the id must also have a catalogue row, because the price is
// taken from that row.
bool neon(std::string_view id) {
    return id.starts_with(PREFIX) && E::row(id).is_object();
}

} // namespace

void add_catalog(Variant& catalog) {
    // SLOTS and LABELS are read with the same index, so their orders must agree. A slot named
    // torso yields gear_v22_torso_epic and gear_v22_torso_legendary.
    for (size_t slot = 0; slot < E::SLOTS.size(); ++slot) {
        for (const auto& [rarity, look] :
             {std::pair{"Epic", "Furtună violetă"}, std::pair{"Legendary", "Soare astral"}}) {
            const std::string id = std::string(PREFIX) + std::string(E::SLOTS[slot]) + "_" +
                                   (std::string_view(rarity) == "Epic" ? "epic" : "legendary");
            catalog[id] = Variant{{"id", id},
                                  {"slot", E::SLOTS[slot]},
                                  {"tier", 0},
                                  {"rarity", rarity},
                                  {"name", std::string(E::LABELS[slot]) + " • " + look}};
        }
    }
}

// Any rarity other than Legendary, a missing one included, gets the Epic price.
Variant cost(const Variant& entry) {
    if (engine::text_field(entry, "rarity") == "Legendary") {
        return Variant{{"coins", 180}, {"crystal", 12}, {"fiber", 5}, {"metal", 8}};
    }
    return Variant{{"coins", 100}, {"crystal", 5}, {"fiber", 5}, {"metal", 5}};
}

bool buy(Game& game, const std::string& id) {
    const auto* arena = engine::find<V10Arena>(game);
    if ((arena != nullptr && arena->local_active) || !neon(id)) {
        return false;
    }
    // Online nothing is paid or granted on this side; the answer is that of the ledger's request,
    // or false without a ledger.
    if (game_context::connected(game)) {
        auto* ledger = engine::find<Ledger>(game);
        return ledger != nullptr && ledger->request("v22_gear", Variant{{"id", id}});
    }
    // Runs before the gear state is read and written below.
    E::ensure(game);
    // Levels start at 0, so a negative level means the piece is not owned.
    if (E::owned_level(game.state, E::SOLO, id) >= 0) {
        return false;
    }
    // Payment comes before the grant, so a failed payment leaves the piece unowned.
    if (!E::pay(game.state, cost(E::row(id)))) {
        game.say(NO_RESOURCES);
        return false;
    }
    game.state["v15_gear"][id] = 0;
    E::refresh(game);
    return true;
}

std::string apply(Variant& account, const Variant& data) {
    const Variant& given = engine::field(data, "id");
    // The type is tested first because the string reference below needs a string. The ownership
    // test stands before payment, so a piece already owned costs nothing.
    if (!given.is_string() || !neon(given.get_ref<const std::string&>()) ||
        E::owned_level(account, E::ACCOUNT, given.get_ref<const std::string&>()) >= 0) {
        return UNKNOWN_OR_OWNED;
    }
    const std::string id = given.get_ref<const std::string&>();
    // The price comes from the catalogue row and not from the request's data.
    const Variant price = cost(E::row(id));
    if (!E::pay(account, price)) {
        return NO_SERVER_RESOURCES;
    }
    records::object_at(account, "gear")[id] = 0;
    return "";
}

} // namespace QNV22Gear
