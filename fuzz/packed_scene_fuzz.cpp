// Fuzzes reading a packaged scene file, text or packed. Nothing may throw or crash; a scene that reads must
// instantiate, and what it instantiates must pack again and read back to the same number of nodes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/packed/packed_scene.h"
#include "fuzz/findings.h"
#include "fuzz/scene_checks.h"

namespace {

using fuzz_support::count_nodes;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fuzz_support::fail("packed_scene_fuzz", what, detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const engine::PackedScene> scene;
    if (!engine::PackedScene::read(bytes, scene).empty()) {
        if (scene != nullptr) {
            fail("a failed read gave a scene", std::string(bytes));
        }
        return 0;
    }
    if (scene == nullptr) {
        fail("a read without a failure gave no scene", std::string(bytes));
    }
    const std::unique_ptr<engine::Node> root = scene->instantiate();
    if (root == nullptr || count_nodes(*root) != scene->node_count()) {
        fail("the copy lost nodes", std::string(bytes));
    }
    for (const bool compressed : {false, true}) {
        std::string packed;
        const std::string error = engine::pack_scene(*root, compressed, packed);
        if (!error.empty()) {
            fail("a read scene did not pack again", error);
        }
        std::shared_ptr<const engine::PackedScene> again;
        const std::string reread = engine::PackedScene::read(packed, again);
        if (!reread.empty() || again == nullptr || again->node_count() != scene->node_count()) {
            fail("a packed copy did not read back", reread.empty() ? packed : reread);
        }
    }
    return 0;
}
