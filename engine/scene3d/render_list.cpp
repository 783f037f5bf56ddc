// Building the frame's draw list.
#include "engine/scene3d/render_list.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

namespace {

struct Frustum {
    std::array<glm::vec4, 6> planes; // inside where dot(plane.xyz, p) + plane.w >= 0

    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (auto& p : planes) {
            p /= glm::length(glm::vec3(p));
        }
    }
    bool intersects(const AABB& box) const {
        const glm::vec3 c = box.center();
        const glm::vec3 h = box.size * 0.5f;
        for (const auto& p : planes) {
            const float r = glm::dot(h, glm::abs(glm::vec3(p)));
            if (glm::dot(glm::vec3(p), c) + p.w < -r) {
                return false;
            }
        }
        return true;
    }
    bool intersects_sphere(const glm::vec3& c, float r) const {
        for (const auto& p : planes) {
            if (glm::dot(glm::vec3(p), c) + p.w < -r) {
                return false;
            }
        }
        return true;
    }
};

struct BatchKey {
    const Mesh* mesh;
    size_t surface;
    const void* material; // or the cull mode for shadow batches
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        h = h * 31 + k.surface;
        return h * 31 + std::hash<const void*>()(k.material);
    }
};

class Batcher {
public:
    explicit Batcher(std::vector<Batch>& out) : out_(out) {}
    Batch& at(const Mesh* mesh, size_t surface, const void* key_material, const Material* material) {
        const BatchKey key{mesh, surface, key_material};
        const auto [it, added] = index_.emplace(key, out_.size());
        if (added) {
            out_.push_back({mesh, surface, material, false, {}, 0.0f});
        }
        return out_[it->second];
    }

private:
    std::vector<Batch>& out_;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> index_;
};

bool casts_shadow(const GeometryInstance3D& g) {
    return g.cast_shadow != ShadowCasting::Off;
}

} // namespace

FrameList build_frame_list(const RenderScene& scene, const Camera3D& camera, glm::vec2 output,
                           const RenderSettings& settings) {
    FrameList list;
    list.view = camera.view();
    list.projection = camera.projection(output.y > 0.0f ? output.x / output.y : 1.0f);
    list.camera_position = camera.global_position();
    list.environment = scene.environment();
    const Frustum frustum(list.projection * list.view);
    const glm::vec3 eye = list.camera_position;

    for (const Light3D* light : scene.lights()) {
        if (!light->is_visible_in_tree() || light->light_energy <= 0.0f) {
            continue;
        }
        if (const auto* sun = dynamic_cast<const DirectionalLight3D*>(light)) {
            if (list.sun == nullptr) {
                list.sun = sun;
            }
        } else if (const auto* omni = dynamic_cast<const OmniLight3D*>(light)) {
            if (frustum.intersects_sphere(omni->global_position(), omni->omni_range)) {
                list.omni_lights.push_back(omni);
            }
        }
    }
    std::sort(list.omni_lights.begin(), list.omni_lights.end(), [&](const OmniLight3D* a, const OmniLight3D* b) {
        return glm::distance(a->global_position(), eye) < glm::distance(b->global_position(), eye);
    });
    if (list.omni_lights.size() > static_cast<size_t>(Renderer::MAX_OMNI_LIGHTS)) {
        list.omni_lights.resize(Renderer::MAX_OMNI_LIGHTS);
    }
    list.sun_shadows = settings.shadows && list.sun != nullptr && list.sun->shadow_enabled;
    const float shadow_reach = list.sun_shadows ? list.sun->directional_shadow_max_distance : 0.0f;

    Batcher opaque(list.opaque);
    Batcher shadows(list.shadow_casters);
    std::vector<Batch> transparent;

    RenderStats& stats = list.stats;
    for (const GeometryInstance3D* g : scene.geometry()) {
        if (!g->is_visible_in_tree() || (g->layers & camera.cull_mask) == 0) {
            ++stats.objects_culled;
            continue;
        }
        const AABB box = g->global_aabb();
        const float distance = glm::distance(box.center(), eye);
        const float fade = g->visibility_range_factor(distance);
        if (fade <= 0.0f) {
            ++stats.objects_culled;
            continue;
        }
        const bool in_view = frustum.intersects(box);
        // Shadows may come from outside the view; they are kept within the shadow map's reach.
        const bool shadow =
            list.sun_shadows && casts_shadow(*g) && distance - glm::length(box.size) * 0.5f < shadow_reach;
        const bool shadows_only = g->cast_shadow == ShadowCasting::ShadowsOnly;
        const GeometryKind kind = g->geometry_kind();
        if (kind == GeometryKind::Label) {
            const auto* label = static_cast<const Label3D*>(g);
            if (in_view && !label->text.empty()) {
                list.labels.push_back(label);
                ++stats.labels;
                ++stats.objects_visible;
            } else {
                ++stats.objects_culled;
            }
            continue;
        }

        const Mesh* mesh = nullptr;
        const MultiMesh* multi = nullptr;
        const auto* mi = kind == GeometryKind::Mesh ? static_cast<const MeshInstance3D*>(g) : nullptr;
        const auto* mmi = kind == GeometryKind::MultiMesh ? static_cast<const MultiMeshInstance3D*>(g) : nullptr;
        if (mi != nullptr) {
            mesh = mi->mesh.get();
        } else if (mmi != nullptr && mmi->multimesh) {
            multi = mmi->multimesh.get();
            mesh = multi->mesh.get();
        }
        if (mesh == nullptr || mesh->surface_count() == 0 || (multi != nullptr && multi->drawn_count() == 0)) {
            ++stats.objects_culled;
            continue;
        }
        if (!in_view && !shadow) {
            ++stats.objects_culled;
            continue;
        }
        if (in_view && !shadows_only) {
            ++stats.objects_visible;
        } else {
            ++stats.objects_culled;
        }

        // A skinned node's palette goes into the list once, for its main and its shadow draws.
        const bool skinned = mi != nullptr && mi->is_skinned();
        const int skin_offset = static_cast<int>(list.skin_matrices.size());
        if (skinned) {
            mi->append_skin_palette(list.skin_matrices);
            if (in_view && !shadows_only) {
                ++stats.skinned_instances;
            }
        }
        const int skin_count = static_cast<int>(list.skin_matrices.size()) - skin_offset;
        auto skin_of = [&](Batch& b, size_t surface) {
            if (skinned && mesh->surface(surface).arrays.skinned()) {
                b.skin_offset = skin_offset;
                b.skin_count = skin_count;
            }
        };
        // A skinned surface is a draw of its own: its batch is keyed by the node.
        auto key_of = [&](size_t surface, const void* shared) {
            return skinned && mesh->surface(surface).arrays.skinned() ? static_cast<const void*>(g) : shared;
        };

        const glm::mat4 model = g->global_transform().matrix();
        auto emit = [&](std::vector<InstanceData>& into) {
            if (multi == nullptr) {
                into.push_back({model, glm::vec4(1.0f), glm::vec4(0.0f), fade});
                return;
            }
            const int n = multi->drawn_count();
            for (int i = 0; i < n; ++i) {
                into.push_back({model * multi->instance_transform(i).matrix(), multi->instance_color(i).linear(),
                                multi->instance_custom_data(i), fade});
            }
        };
        for (size_t s = 0; s < mesh->surface_count(); ++s) {
            const Material* mat = (mi != nullptr ? mi->active_material(s) : mmi->active_material(s)).get();
            if (in_view && !shadows_only) {
                if (mat != nullptr && mat->is_transparent()) {
                    Batch b{mesh, s, mat, false, {}, 0.0f};
                    emit(b.instances);
                    skin_of(b, s);
                    const glm::vec4 v = list.view * glm::vec4(box.center(), 1.0f);
                    b.depth = -v.z;
                    transparent.push_back(std::move(b));
                } else {
                    // Multi-meshes keep a draw of their own, even when they share a mesh with plain nodes.
                    const void* key = multi != nullptr ? static_cast<const void*>(multi) : mat;
                    Batch& b = opaque.at(mesh, s, key_of(s, key), mat);
                    emit(b.instances);
                    skin_of(b, s);
                }
            }
            if (shadow && (mat == nullptr || !mat->is_transparent())) {
                const bool two_sided = g->cast_shadow == ShadowCasting::DoubleSided ||
                                       (mat != nullptr && mat->cull() == CullMode::Disabled);
                const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(two_sided ? 2 : 1));
                Batch& b = shadows.at(mesh, s, key_of(s, key), nullptr);
                b.double_sided_shadow = two_sided;
                emit(b.instances);
                skin_of(b, s);
            }
        }
    }

    // Far to near; draws of the same surface and material that end up next to each other share a call.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Batch& a, const Batch& b) { return a.depth > b.depth; });
    for (Batch& b : transparent) {
        if (!list.transparent.empty()) {
            Batch& last = list.transparent.back();
            if (last.mesh == b.mesh && last.surface == b.surface && last.material == b.material &&
                last.skin_offset < 0 && b.skin_offset < 0) {
                last.instances.insert(last.instances.end(), b.instances.begin(), b.instances.end());
                continue;
            }
        }
        list.transparent.push_back(std::move(b));
    }

    for (const auto* batches : {&list.opaque, &list.transparent}) {
        for (const Batch& b : *batches) {
            ++stats.draw_calls;
            stats.instances += static_cast<int>(b.instances.size());
            stats.triangles += static_cast<int64_t>(b.instances.size()) *
                               static_cast<int64_t>(b.mesh->surface(b.surface).arrays.triangle_count());
        }
    }
    stats.shadow_draw_calls = static_cast<int>(list.shadow_casters.size());
    stats.omni_lights = static_cast<int>(list.omni_lights.size());
    stats.skin_matrices = static_cast<int>(list.skin_matrices.size());
    return list;
}

} // namespace engine
