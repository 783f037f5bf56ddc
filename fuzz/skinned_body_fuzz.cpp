// Fuzzes reading a skinned body from a binary glTF file. Nothing may crash; a body that reads must hold a
// mesh and a skin that agree with its joints, and must instantiate with every joint's parent before it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/core/node.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/mesh.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "skinned_body_fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SkinnedBody body;
    if (!engine::read_skinned_body(std::span<const uint8_t>(data, size), body).empty()) {
        return 0;
    }
    if (body.mesh == nullptr || body.skin == nullptr || body.joints.empty()) {
        fail("a body that read has no mesh, skin or joints");
    }
    for (size_t j = 0; j < body.joints.size(); ++j) {
        if (body.joints[j].parent >= static_cast<int>(j)) {
            fail("a joint's parent does not come before it");
        }
    }
    engine::Node parent;
    if (body.instantiate(parent) == nullptr) {
        fail("a body that read did not instantiate");
    }
    return 0;
}
