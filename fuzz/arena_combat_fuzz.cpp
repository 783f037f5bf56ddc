// Fuzzes the arena's combat rows as the match hands them to QNV16ArenaCombat: the input's bytes build a roster row
// key by key from values of every kind (wrong types, missing keys, non-finite, huge and negative numbers), a weapon
// table and a weapon row, then run a sequence of action, attack, defend and regen calls with any bits, yaw, amount,
// source and clock. Nothing may crash or throw; the stamina stays a number within 0..100 and a hit never deals more
// than it was.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "fuzz/fuzz_bytes.h"
#include "game/arena/v16_arena_combat.h"

using engine::Variant;

namespace {

constexpr size_t MAX_CALLS_PER_INPUT = 32;

constexpr std::string_view KEYS[] = {
    "hp",         "pos",         "weapon",      "last_attack", "stamina",       "combat_ms",     "last_block",
    "last_dodge", "parry_until", "dodge_until", "dodge_ready", "guard_until",   "stagger_until", "yaw",
    "parries",    "blocks",      "dodges",      "combo_count", "last_combo_ms", "counter_until", "block"};
constexpr std::string_view WEAPONS[] = {"sword", "bow", "", "axe", "no_such_weapon"};
constexpr std::string_view TYPES[] = {"melee", "projectile", "", "MELEE"};

using fuzz_support::Bytes;

double number(Bytes& in) {
    return fuzz_support::edge_number(in, 200000, 100.0, {0.3, 100.0});
}

Variant value(Bytes& in) {
    return fuzz_support::malformed(in, number);
}

int64_t clock(Bytes& in) {
    static constexpr int64_t SPECIAL[] = {
        0, -1, 1, 219, 220, 1299, 1300, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    if (in.byte() < 220) {
        return static_cast<int64_t>(in.word() % 100000);
    }
    return in.pick(SPECIAL);
}

Variant row(Bytes& in) {
    if (in.byte() % 16 == 0) {
        return value(in);
    }
    Variant r = Variant::object();
    for (uint8_t k = in.byte() % 12; k > 0; --k) {
        const std::string key(in.pick(KEYS));
        switch (in.byte() % 4) {
        case 0:
            r[key] = value(in);
            break;
        case 1:
            r[key] = Variant::array({number(in), number(in), number(in)});
            break;
        case 2:
            r[key] = std::string(in.pick(WEAPONS));
            break;
        default:
            r[key] = clock(in);
            break;
        }
    }
    return r;
}

Variant weapon_row(Bytes& in) {
    if (in.byte() % 8 == 0) {
        return value(in);
    }
    return Variant{{"type", std::string(in.pick(TYPES))},
                   {"stamina", in.byte() % 4 == 0 ? value(in) : Variant(number(in))},
                   {"cooldown", in.byte() % 4 == 0 ? value(in) : Variant(number(in))}};
}

Variant weapon_table(Bytes& in) {
    if (in.byte() % 8 == 0) {
        return value(in);
    }
    Variant table = Variant::object();
    for (uint8_t k = in.byte() % 4; k > 0; --k) {
        table[std::string(in.pick(WEAPONS))] = weapon_row(in);
    }
    return table;
}

glm::dvec3 source(Bytes& in) {
    return {number(in), number(in), number(in)};
}

// The rules keep what they write sound: a dictionary's stamina is a number within bounds once regenerated.
void check_stamina(const Variant& r) {
    if (!r.is_object()) {
        return;
    }
    const Variant& stamina = engine::field(r, "stamina");
    if (!stamina.is_number() || !(stamina.get<double>() >= 0.0 && stamina.get<double>() <= 100.0)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Variant r = row(in);
    const Variant weapons = weapon_table(in);
    const Variant weapon = weapon_row(in);
    for (size_t k = 0; k < MAX_CALLS_PER_INPUT && !in.empty(); ++k) {
        const int64_t now = clock(in);
        switch (in.byte() % 5) {
        case 0:
            QNV16ArenaCombat::ensure(r, now);
            break;
        case 1:
            QNV16ArenaCombat::regen(r, now);
            check_stamina(r);
            break;
        case 2:
            QNV16ArenaCombat::action(r, in.byte(), number(in), now, weapons);
            check_stamina(r);
            break;
        case 3:
            QNV16ArenaCombat::attack(r, weapon, in.byte() % 2 == 0, now);
            check_stamina(r);
            break;
        default: {
            const double amount = number(in);
            const QNV16ArenaCombat::Defence d = QNV16ArenaCombat::defend(r, amount, source(in), now);
            const double most = std::isfinite(amount) ? std::max(0.0, amount) : 0.0;
            if (!std::isfinite(d.damage) || d.damage < 0.0 || d.damage > most || d.stagger < 0) {
                std::abort();
            }
            check_stamina(r);
            break;
        }
        }
    }
    return 0;
}
