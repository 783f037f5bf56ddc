// The played accounts the ledger and storage benchmarks write: a full inventory, gear and a few progress keys.
#pragma once

#include <string>

#include "engine/core/crypto.h"
#include "engine/core/variant.h"

namespace bench_ledger {

inline engine::Variant account(int index) {
    engine::Variant inventory = engine::Variant::object();
    for (int item = 0; item < 60; ++item) {
        inventory["item_" + std::to_string(item)] = (index * 31 + item) % 500;
    }
    return engine::Variant{{"inventory", inventory},
                           {"coins", 1000 + index},
                           {"era", index % 6},
                           {"position", engine::Variant::array({-21.5 + index, 1.0, 15.25})},
                           {"seq", index * 7},
                           {"hp", 100.0},
                           {"weapon", "sword"},
                           {"v42_resume_secret", engine::sha256_hex(std::to_string(index))},
                           {"raid_claims", engine::Variant::object()},
                           {"last_message", "Profil online pregătit."}};
}

// A ledger of that many such accounts, keyed by the digest of "account <index>".
inline engine::Variant ledger(int accounts) {
    engine::Variant data = {
        {"seed", 123456}, {"accounts", engine::Variant::object()}, {"structures", engine::Variant::object()}};
    for (int i = 0; i < accounts; ++i) {
        data["accounts"][engine::sha256_hex("account " + std::to_string(i))] = account(i);
    }
    return data;
}

} // namespace bench_ledger
