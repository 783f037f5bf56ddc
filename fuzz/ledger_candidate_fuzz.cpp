// Fuzzes a server start over an outside ledger file: the input is the main file, or (first byte odd) the
// backup beside a damaged main file. A start must never crash, must end with a valid seed and dictionary
// tables, and must take the file's accounts exactly when the file is a ledger.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "fuzz/findings.h"
#include "fuzz/user_folder.h"
#include "game/online/v9_world.h"

using engine::Variant;
using fuzz_support::user_folder;

namespace {

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("ledger_candidate_fuzz", what, value);
}

void write(const std::string& name, std::string_view bytes) {
    std::ofstream(engine::user_path(name), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    user_folder().clear();
    const bool as_backup = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string main_name = V9World::LEDGER_FILE;
    if (as_backup) {
        write(main_name, "{\"accounts\":");
        write(main_name + ".bak", text);
    } else {
        write(main_name, text);
    }
    const Variant candidate = V9World::read_candidate(engine::user_path(as_backup ? main_name + ".bak" : main_name));

    V9World world;
    if (!world.prepare_host()) {
        fail("a personal start always prepares a ledger", candidate);
    }
    if (world.seed < 1 || world.seed > V9World::MAX_SEED) {
        fail("seed out of range", world.ledger());
    }
    for (const Variant* table : {&world.accounts, &world.structures, &world.raids, &world.gathered, &world.claimed}) {
        if (!table->is_object()) {
            fail("a table is no dictionary", world.ledger());
        }
    }
    if (V9World::is_ledger(candidate) && world.accounts != candidate["accounts"]) {
        fail("a ledger's accounts were not taken as they are", candidate);
    }
    if (!V9World::is_ledger(candidate) && !world.accounts.empty()) {
        fail("accounts came from something that is not a ledger", candidate);
    }
    (void)engine::to_json(world.ledger());
    return 0;
}
