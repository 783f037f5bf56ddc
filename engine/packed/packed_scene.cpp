// Packaged scenes: the strict reader, the writer and the packed (zstd) form.
#include "engine/packed/packed_scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <unordered_map>

#include <zstd.h>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/packed/shared_materials.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"

namespace engine {

namespace {

// Written by pack_with and compared as an exact match by read_document, so a change here makes
// files that carry the present text unreadable.
constexpr std::string_view FORMAT_NAME = "quarnel-scene";
using Resources = PackedScene::Resources;

// ---- names of the enumerations as the file spells them

constexpr std::string_view CAST_SHADOW_NAMES[] = {"off", "on", "double_sided", "shadows_only"};
// The position of a name is the numeric value of its enumerator: the readers cast the index to the
// enumeration and the writer indexes with the enumerator. A new enumerator therefore needs its
// name at the matching place, or files change their meaning without an error.
constexpr std::string_view FADE_NAMES[] = {"disabled", "self"};
constexpr std::string_view TRANSPARENCY_NAMES[] = {"disabled", "alpha"};
constexpr std::string_view CULL_NAMES[] = {"back", "front", "disabled"};
// Here the position is a number local to read_shape, which tests 0 for box, 1 for sphere, 2 for
// capsule and takes the rest as cylinder. Packer::shape writes the same words as literals, so a
// renamed entry has to change there too.
constexpr std::string_view SHAPE_NAMES[] = {"box", "sphere", "capsule", "cylinder"};

// ---- the strict field reader: every field is optional unless said, a present field of the wrong type or out
// of range is an error, and a field no reader took is an error.

class Fields {
public:
    // Bound to the 64 bits of taken_: field i is tracked by bit i, so a larger object could not be
    // tracked without shifting past the word.
    static constexpr size_t MAX_FIELDS = 64;

    // Keeps references to the object and to the caller's error text, so both must outlive the
    // reader. A bad object is recorded as an error, not thrown; from then on take returns null
    // before it reaches the object access, which would throw for a value of another type.
    Fields(const Variant& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {
        if (!object_.is_object()) {
            fail("", "is not an object");
        } else if (object_.size() > MAX_FIELDS) {
            fail("", "has more fields than any kind of entry");
        }
    }

    bool ok() const { return error_.empty(); }
    // Only the first problem is kept, since later ones are often its consequences. The text is the
    // place, then the key in quotes if there is one, then the problem: where "shapes 2", key
    // "radius" gives: shapes 2: "radius" is not a whole sentence's subject followed by the problem
    // text. The result is always false.
    bool fail(std::string_view key, std::string_view problem) {
        if (error_.empty()) {
            error_ = where_;
            if (!key.empty()) {
                error_ += ": \"" + std::string(key) + "\"";
            }
            error_ += " " + std::string(problem);
        }
        return false;
    }

    // The value under key, marked as read; null when absent (or after an error). Each key is taken once.
    const Variant* take(std::string_view key) {
        // After the first error every read turns into a no-op, which lets callers read a long row
        // of fields and test ok() once at the end.
        if (!ok()) {
            return nullptr;
        }
        const auto& items = object_.get_ref<const Variant::object_t&>();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items.begin()[i].first == key) {
                // Marks the field by its position in the object, which finish later walks in the
                // same order. The object must not change in between.
                taken_ |= uint64_t{1} << i;
                return &items.begin()[i].second;
            }
        }
        return nullptr;
    }
    // Does not mark the field as read, so a key that is only tested here is still reported by
    // finish.
    bool has(std::string_view key) const { return ok() && object_.contains(key); }

    void text(std::string_view key, std::string& out) {
        if (const Variant* v = take(key)) {
            if (!v->is_string()) {
                fail(key, "is not a text");
                return;
            }
            out = v->get<std::string>();
        }
    }
    void flag(std::string_view key, bool& out) {
        if (const Variant* v = take(key)) {
            if (!v->is_boolean()) {
                fail(key, "is not a boolean");
                return;
            }
            out = v->get<bool>();
        }
    }
    void real(std::string_view key, float& out) {
        if (const Variant* v = take(key)) {
            read_real(key, *v, out);
        }
    }
    // Both bounds are inclusive. When the field is absent or refused, out keeps the value the
    // caller put there, which is how defaults work throughout this reader.
    void integer(std::string_view key, int64_t& out, int64_t lo, int64_t hi) {
        if (const Variant* v = take(key)) {
            read_integer(key, *v, out, lo, hi);
        }
    }
    void mask(std::string_view key, uint32_t& out) {
        // Goes through a 64-bit value so that the whole range up to 4294967295 can be checked
        // before narrowing. Starting from out means an absent or refused field writes the old mask
        // back unchanged.
        int64_t value = out;
        integer(key, value, 0, std::numeric_limits<uint32_t>::max());
        out = static_cast<uint32_t>(value);
    }
    // A fixed array of n numbers: vectors, quaternions, colours.
    void reals(std::string_view key, float* out, size_t n) {
        const Variant* v = take(key);
        if (v == nullptr) {
            return;
        }
        if (!v->is_array() || v->size() != n) {
            fail(key, "is not an array of " + std::to_string(n) + " numbers");
            return;
        }
        // Stops at the first bad element, so the elements before it are already overwritten when
        // the read fails. Callers have to look at ok() before they use the result.
        for (size_t i = 0; i < n && ok(); ++i) {
            read_real(key, (*v)[i], out[i]);
        }
    }
    template <int N> void vec(std::string_view key, glm::vec<N, float>& out) {
        float values[N];
        // The current components are copied in first, because reals leaves the array alone when
        // the key is absent and the copy back below would otherwise store uninitialised values.
        for (int i = 0; i < N; ++i) {
            values[i] = out[i];
        }
        reals(key, values, N);
        for (int i = 0; i < N; ++i) {
            out[i] = values[i];
        }
    }
    void vec3(std::string_view key, glm::vec3& out) { vec(key, out); }
    void color(std::string_view key, Color& out) {
        glm::vec4 rgba = out.rgba();
        vec(key, rgba);
        out = Color(rgba.r, rgba.g, rgba.b, rgba.a);
    }
    template <typename E> void choice(std::string_view key, E& out, std::span<const std::string_view> names) {
        const Variant* v = take(key);
        if (v == nullptr) {
            return;
        }
        // A value that is not a string is mapped to names.end(), so it shares the error of an
        // unknown name.
        const auto it = v->is_string() ? std::find(names.begin(), names.end(), v->get<std::string>()) : names.end();
        if (it == names.end()) {
            fail(key, "is not one of the names it takes");
            return;
        }
        out = static_cast<E>(it - names.begin());
    }
    // A position in a resource table.
    template <typename T> void resource(std::string_view key, const std::vector<T>& table, T& out) {
        // -1 stands for "no reference given", which leaves out as it was. It cannot come from the
        // file, because the lowest index accepted is 0.
        int64_t index = -1;
        // With an empty table the upper bound is -1, so any index that is present is refused. With
        // three entries 0 to 2 are accepted.
        integer(key, index, 0, static_cast<int64_t>(table.size()) - 1);
        if (ok() && index >= 0) {
            out = table[static_cast<size_t>(index)];
        }
    }

    // Numbers in groups of N (N = 1 for indices), at most MAX_ARRAY_VALUES of them.
    template <int N> void vectors(std::string_view key, std::vector<glm::vec<N, float>>& out) {
        const Variant* v = array_of_groups(key, N);
        if (v == nullptr) {
            return;
        }
        // The file holds one flat list of numbers. The length is a multiple of N here, since
        // array_of_groups has refused anything else.
        out.resize(v->size() / N);
        for (size_t i = 0; i < v->size() && ok(); ++i) {
            // For N = 3 the number at position 7 goes to vector 2, component 1.
            read_real(key, (*v)[i], out[i / N][static_cast<int>(i % N)]);
        }
    }
    void indices(std::string_view key, std::vector<uint32_t>& out) {
        const Variant* v = array_of_groups(key, 1);
        if (v == nullptr) {
            return;
        }
        out.resize(v->size());
        for (size_t i = 0; i < v->size() && ok(); ++i) {
            int64_t value = 0;
            read_integer(key, (*v)[i], value, 0, std::numeric_limits<uint32_t>::max());
            out[i] = static_cast<uint32_t>(value);
        }
    }
    // An array field for the caller to walk, checked only for its kind and length.
    const Variant* array(std::string_view key, size_t max) {
        // Null means either absent or refused. Callers treat both as nothing to walk, and the
        // refused case is told apart by the recorded error.
        const Variant* v = take(key);
        if (v != nullptr && (!v->is_array() || v->size() > max)) {
            fail(key, "is not an array of at most " + std::to_string(max) + " entries");
            return nullptr;
        }
        return v;
    }

    // Fails on a field no reader took.
    void finish() {
        // Call this after the last read of an object, since a field read later would be reported
        // as unknown. An earlier error takes precedence, because the reads after it were skipped
        // and left their bits clear.
        if (!ok()) {
            return;
        }
        const auto& items = object_.get_ref<const Variant::object_t&>();
        for (size_t i = 0; i < items.size(); ++i) {
            if ((taken_ & (uint64_t{1} << i)) == 0) {
                fail(items.begin()[i].first, "is not a field here");
                return;
            }
        }
    }

private:
    const Variant* array_of_groups(std::string_view key, size_t n) {
        // The cap counts single numbers, not groups, so it is the same amount of data whatever the
        // group size.
        const Variant* v = array(key, SceneLimits::MAX_ARRAY_VALUES);
        if (v != nullptr && v->size() % n != 0) {
            fail(key, "does not hold whole groups of " + std::to_string(n));
            return nullptr;
        }
        return v;
    }
    void read_real(std::string_view key, const Variant& v, float& out) {
        // A value that is not a number becomes NaN, so that one comparison below covers wrong
        // types, NaN, infinities and doubles beyond the float range.
        const double d = is_number(v) ? to_float(v) : std::numeric_limits<double>::quiet_NaN();
        // Written as a negated "less or equal" because a comparison with NaN is false: turned
        // round to "greater than", it would let NaN through. A value such as 1e39 is finite as a
        // double but is refused here, as it does not fit a float.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
            fail(key, "holds something that is not a finite number");
            return;
        }
        out = static_cast<float>(d);
    }
    void read_integer(std::string_view key, const Variant& v, int64_t& out, int64_t lo, int64_t hi) {
        const double d = is_number(v) ? to_float(v) : std::numeric_limits<double>::quiet_NaN();
        // The negated range test also refuses NaN. Numbers written with a fraction are accepted if
        // the fraction is zero: 3.0 reads as 3, while 3.5 is an error.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::trunc(d)) {
            fail(key, "is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return;
        }
        out = static_cast<int64_t>(d);
    }

    const Variant& object_;
    std::string where_;
    std::string& error_;
    // Bit i: the object's i-th field was read (no kind has as many as 64 fields).
    uint64_t taken_ = 0;
};

// ---- writing: numbers in their shortest form that reads back as the same float

// Thrown while packing and caught by pack_scene, which gives its text as the failure.
struct Unpackable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gets the shortest decimal text of the float, then reads that text as a double. For 0.1f the text
// is "0.1", so the JSON holds 0.1 and not 0.10000000149011612, the double that equals the float
// exactly.
Variant real(float f) {
    if (!std::isfinite(f)) {
        throw Unpackable("a number that is not finite cannot be packed");
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof(buf), f);
    double d = 0.0;
    std::from_chars(buf, res.ptr, d);
    // Going from decimal to double and then to float rounds twice, so the result is compared with
    // f. If it differs, the exact widened value is used and the round trip still holds.
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}
Variant reals(const float* values, size_t n) {
    Variant out = Variant::array();
    for (size_t i = 0; i < n; ++i) {
        out.push_back(real(values[i]));
    }
    return out;
}
Variant vec3(const glm::vec3& v) {
    const float values[3] = {v.x, v.y, v.z};
    return reals(values, 3);
}
Variant color(const Color& c) {
    const float values[4] = {c.r, c.g, c.b, c.a};
    return reals(values, 4);
}
template <int N> Variant vectors(const std::vector<glm::vec<N, float>>& list) {
    Variant out = Variant::array();
    for (const auto& v : list) {
        for (int i = 0; i < N; ++i) {
            out.push_back(real(v[i]));
        }
    }
    return out;
}
// Indexes without a range check, so the enumerator must lie within names.
template <typename E> Variant choice(E value, std::span<const std::string_view> names) {
    return std::string(names[static_cast<size_t>(value)]);
}

// ---- resources

// A reference to a material of this process ({"shared": id}), where the reader allows them.
std::string read_shared_material(const Variant& entry, std::string where, std::shared_ptr<Material>& out) {
    // The id is meaningful within the running process, as it is looked up in the shared_materials
    // registry and no material data is stored with it.
    std::string error;
    Fields f(entry, std::move(where), error);
    int64_t id = 0;
    // Accepts ids from 1 up, so the initial 0 cannot be mistaken for an id that was read.
    f.integer("shared", id, 1, std::numeric_limits<int64_t>::max());
    // A reference stands alone: another field next to "shared" is an error, so it cannot also
    // override properties of the material.
    f.finish();
    if (f.ok()) {
        out = shared_materials::find(static_cast<uint64_t>(id));
        if (!out) {
            f.fail("shared", "names no material of this process");
        }
    }
    return error;
}

std::string read_material(const Variant& entry, std::string where, bool shared, std::shared_ptr<Material>& out) {
    // Without the shared flag an entry with "shared" goes on to the ordinary path, where finish
    // refuses it as an unknown field.
    if (shared && entry.is_object() && entry.contains("shared")) {
        return read_shared_material(entry, std::move(where), out);
    }
    std::string error;
    Fields f(entry, std::move(where), error);
    // A new StandardMaterial supplies the default for each field the entry leaves out.
    // write_material compares against the same defaults when it omits a field, so changing a
    // default in the class also changes how existing files load.
    auto m = std::make_shared<StandardMaterial>();
    f.text("name", m->resource_name);
    f.color("albedo_color", m->albedo_color);
    f.vec("uv_scale", m->uv_scale);
    f.flag("vertex_color_use_as_albedo", m->vertex_color_use_as_albedo);
    f.real("roughness", m->roughness);
    f.real("metallic", m->metallic);
    f.flag("emission_enabled", m->emission_enabled);
    f.color("emission", m->emission);
    f.real("emission_energy_multiplier", m->emission_energy_multiplier);
    f.choice("transparency", m->transparency, TRANSPARENCY_NAMES);
    f.flag("unshaded", m->unshaded);
    f.choice("cull_mode", m->cull_mode, CULL_NAMES);
    f.flag("no_depth_test", m->no_depth_test);
    f.finish();
    // Set even when a read failed. The returned error makes read_table stop, and the scene with
    // this table is then dropped.
    out = std::move(m);
    return error;
}

Variant write_material(const StandardMaterial& m) {
    const StandardMaterial d;
    Variant out = Variant::object();
    if (!m.resource_name.empty()) {
        out["name"] = m.resource_name;
    }
    out["albedo_color"] = color(m.albedo_color);
    if (m.uv_scale != d.uv_scale) {
        // A list with one vec2 is used to get the flat array of two numbers that the vec reader
        // expects.
        out["uv_scale"] = vectors(std::vector<glm::vec2>{m.uv_scale});
    }
    out["vertex_color_use_as_albedo"] = m.vertex_color_use_as_albedo;
    out["roughness"] = real(m.roughness);
    out["metallic"] = real(m.metallic);
    // The three emission fields are written together or not at all. The values count as well as
    // the flag, so a material with emission switched off keeps its colour and multiplier for when
    // it is switched on.
    if (m.emission_enabled || m.emission != d.emission ||
        m.emission_energy_multiplier != d.emission_energy_multiplier) {
        out["emission_enabled"] = m.emission_enabled;
        out["emission"] = color(m.emission);
        out["emission_energy_multiplier"] = real(m.emission_energy_multiplier);
    }
    out["transparency"] = choice(m.transparency, TRANSPARENCY_NAMES);
    out["unshaded"] = m.unshaded;
    out["cull_mode"] = choice(m.cull_mode, CULL_NAMES);
    out["no_depth_test"] = m.no_depth_test;
    return out;
}

std::string read_surface(const Variant& entry, const std::string& where, const Resources& res, Mesh& mesh) {
    std::string error;
    Fields f(entry, where, error);
    MeshArrays a;
    std::shared_ptr<Material> material;
    // Looks the material up by index, so the material table must be filled before any surface is
    // read. Without the field the surface gets a null material.
    f.resource("material", res.materials, material);
    f.vectors<3>("positions", a.positions);
    f.vectors<3>("normals", a.normals);
    f.vectors<2>("uvs", a.uvs);
    f.vectors<2>("uv2s", a.uv2s);
    f.vectors<4>("colors", a.colors);
    f.indices("indices", a.indices);
    f.finish();
    if (f.ok()) {
        // The reads above check numbers and group sizes one array at a time; check() then judges
        // the arrays together and returns a text that is empty when they pass.
        if (std::string problem = a.check(); !problem.empty()) {
            f.fail("", "has " + problem);
        } else {
            mesh.add_surface(std::move(a), std::move(material));
        }
    }
    return error;
}

std::string read_mesh(const Variant& entry, std::string where, const Resources& res, std::shared_ptr<Mesh>& out) {
    std::string error;
    Fields f(entry, where, error);
    auto mesh = std::make_shared<Mesh>();
    f.text("name", mesh->resource_name);
    const Variant* surfaces = f.array("surfaces", SceneLimits::MAX_SURFACES);
    // The mesh's own fields are finished before its surfaces are read, so an unknown field of the
    // mesh is reported ahead of a problem inside a surface.
    f.finish();
    for (size_t i = 0; surfaces != nullptr && i < surfaces->size() && error.empty(); ++i) {
        // Each surface starts its own reader and returns its own text. The place grows with it,
        // for example "meshes 4 surface 1".
        error = read_surface((*surfaces)[i], where + " surface " + std::to_string(i), res, *mesh);
    }
    out = std::move(mesh);
    return error;
}

std::string read_multimesh(const Variant& entry, std::string where, const Resources& res,
                           std::shared_ptr<MultiMesh>& out) {
    std::string error;
    Fields f(entry, std::move(where), error);
    auto mm = std::make_shared<MultiMesh>();
    f.resource("mesh", res.meshes, mm->mesh);
    f.flag("use_colors", mm->use_colors);
    f.flag("use_custom_data", mm->use_custom_data);
    std::vector<glm::vec3> basis_and_origin; // four columns per instance
    std::vector<glm::vec4> colors;
    std::vector<glm::vec4> custom;
    // One instance is 12 numbers: three basis columns followed by the origin. They are read as
    // groups of three, so 24 numbers give 8 vectors and, below, 2 instances.
    f.vectors<3>("transforms", basis_and_origin);
    f.vectors<4>("colors", colors);
    f.vectors<4>("custom_data", custom);
    int64_t visible = -1;
    f.integer("visible_instance_count", visible, -1, std::numeric_limits<int>::max());
    f.finish();
    if (!f.ok()) {
        return error;
    }
    // vectors has already ensured groups of 3, so the remaining test is for groups of four
    // vectors. 15 numbers pass the first and give 5 vectors, which fail here.
    if (basis_and_origin.size() % 4 != 0) {
        f.fail("transforms", "does not hold whole groups of 12");
        return error;
    }
    const size_t count = basis_and_origin.size() / 4;
    // An array must match the instance count exactly when its flag is set and be empty when it is
    // not. For 2 instances with use_colors that means 8 numbers in "colors". The loop below
    // indexes by instance and relies on this.
    if (colors.size() != (mm->use_colors ? count : 0) || custom.size() != (mm->use_custom_data ? count : 0)) {
        f.fail("", "has colours or custom data that do not match its instances");
        return error;
    }
    // Accepts -1 and 0 up to the instance count; -1 is also what an absent field gives.
    if (visible > static_cast<int64_t>(count)) {
        f.fail("visible_instance_count", "is more than its instances");
        return error;
    }
    mm->set_instance_count(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        // Points at the four vectors of instance i, which stay in place because the list no longer
        // grows. Instance 1 starts at vector 4.
        const glm::vec3* c = &basis_and_origin[i * 4];
        mm->set_instance_transform(static_cast<int>(i), Transform3D(glm::mat3(c[0], c[1], c[2]), c[3]));
        if (mm->use_colors) {
            mm->set_instance_color(static_cast<int>(i), Color(colors[i].x, colors[i].y, colors[i].z, colors[i].w));
        }
        if (mm->use_custom_data) {
            mm->set_instance_custom_data(static_cast<int>(i), custom[i]);
        }
    }
    mm->visible_instance_count = static_cast<int>(visible);
    out = std::move(mm);
    return error;
}

std::string read_shape(const Variant& entry, std::string where, std::shared_ptr<Shape3D>& out) {
    std::string error;
    Fields f(entry, std::move(where), error);
    size_t type = 0;
    if (!f.has("type")) {
        // A missing or unknown type leaves type at 0, so the box branch still runs. Its reads do
        // nothing after the error, and the error text is what the caller acts on.
        f.fail("type", "is missing");
    }
    f.choice("type", type, SHAPE_NAMES);
    // Each starts from the shape's own defaults.
    if (type == 0) {
        auto box = std::make_shared<BoxShape3D>();
        glm::vec3 size = box->get_size();
        f.vec3("size", size);
        box->set_size(size);
        out = std::move(box);
    } else if (type == 1) {
        auto sphere = std::make_shared<SphereShape3D>();
        float radius = sphere->get_radius();
        f.real("radius", radius);
        sphere->set_radius(radius);
        out = std::move(sphere);
    } else {
        // Capsule and cylinder have the same two fields, so they share the code through their
        // common base class; what differs is the object created.
        std::shared_ptr<UprightShape3D> upright;
        if (type == 2) {
            upright = std::make_shared<CapsuleShape3D>();
        } else {
            upright = std::make_shared<CylinderShape3D>();
        }
        float radius = upright->get_radius();
        float height = upright->get_height();
        f.real("radius", radius);
        f.real("height", height);
        upright->set_radius(radius);
        upright->set_height(height);
        out = std::move(upright);
    }
    f.finish();
    return error;
}

// One resource table of the document, each entry read by read_one(entry, where, out).
template <typename T, typename Read>
std::string read_table(Fields& doc, std::string_view key, std::vector<T>& table, Read read_one) {
    // An absent table is the same as an empty one. A field of the wrong kind also returns "" here,
    // because that error sits in doc's own text and read_document returns it at the end.
    const Variant* list = doc.array(key, SceneLimits::MAX_RESOURCES);
    if (list == nullptr) {
        return "";
    }
    // Sized at once so that entry i of the file lands in slot i, the number by which other entries
    // and nodes refer to it.
    table.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        if (std::string error = read_one((*list)[i], std::string(key) + " " + std::to_string(i), table[i]);
            !error.empty()) {
            return error;
        }
    }
    return "";
}

// ---- node kinds: each reads and writes its own fields after its base class's

class Packer {
public:
    // Holds the first failure, empty while all is well. Recording one does not stop the work at
    // once: the methods go on and may return placeholders, and the output counts only if this is
    // still empty at the end.
    std::string error;
    // Set for a file of saved nodes: the root, whose registered nodes alone are packed below it.
    const Node* owner = nullptr;
    // Set when materials go by reference: each one referred to, once.
    std::vector<std::shared_ptr<Material>>* shared = nullptr;

    // -1 for none.
    int64_t material(const std::shared_ptr<Material>& m) {
        if (!m) {
            return -1;
        }
        // In this mode the kind of material and its textures are not checked, because the entry
        // holds an id and none of the material's properties.
        if (shared != nullptr) {
            return shared_material(m);
        }
        const auto* standard = dynamic_cast<const StandardMaterial*>(m.get());
        if (standard == nullptr) {
            fail("a material other than the standard one cannot be packed");
            return -1;
        }
        if (standard->albedo_texture) {
            fail("a material with a texture cannot be packed");
            return -1;
        }
        // Resources are matched by address. One material used by ten surfaces is written once,
        // while two separate materials with equal values get two entries.
        const auto found = material_index_.find(standard);
        if (found != material_index_.end()) {
            return found->second;
        }
        const auto index = static_cast<int64_t>(materials.size());
        materials.push_back(write_material(*standard));
        material_index_.emplace(standard, index);
        return index;
    }

    // Needs shared to be set. It uses the same index map as the inline form, which works because a
    // packer is set to one of the two forms before packing starts.
    int64_t shared_material(const std::shared_ptr<Material>& m) {
        const auto found = material_index_.find(m.get());
        if (found != material_index_.end()) {
            return found->second;
        }
        Variant entry = Variant::object();
        entry["shared"] = shared_materials::share(m);
        const auto index = static_cast<int64_t>(materials.size());
        materials.push_back(std::move(entry));
        material_index_.emplace(m.get(), index);
        // Reached on the first use of a material in this packer, since later uses return from the
        // map above. The list thus gains one pointer for each entry written.
        shared->push_back(m);
        return index;
    }

    // Dereferences m, so callers test for null first. The same holds for multimesh and shape.
    int64_t mesh(const std::shared_ptr<Mesh>& m) {
        const auto found = mesh_index_.find(m.get());
        if (found != mesh_index_.end()) {
            return found->second;
        }
        Variant out = Variant::object();
        if (!m->resource_name.empty()) {
            out["name"] = m->resource_name;
        }
        if (m->surface_count() > SceneLimits::MAX_SURFACES) {
            fail("a mesh has more than " + std::to_string(SceneLimits::MAX_SURFACES) + " surfaces");
        }
        Variant surfaces = Variant::array();
        for (const Mesh::Surface& s : m->surfaces()) {
            // Packing a surface may add entries to the material table. The mesh's own index is
            // taken after this loop from the mesh table, which surfaces do not touch.
            surfaces.push_back(surface(s));
        }
        out["surfaces"] = std::move(surfaces);
        const auto index = static_cast<int64_t>(meshes.size());
        meshes.push_back(std::move(out));
        mesh_index_.emplace(m.get(), index);
        return index;
    }

    int64_t multimesh(const std::shared_ptr<MultiMesh>& mm) {
        const auto found = multimesh_index_.find(mm.get());
        if (found != multimesh_index_.end()) {
            return found->second;
        }
        Variant out = Variant::object();
        if (mm->mesh) {
            // Packs the mesh first if it is new, which puts it in the mesh table and gives the
            // index stored here.
            out["mesh"] = mesh(mm->mesh);
        }
        out["use_colors"] = mm->use_colors;
        out["use_custom_data"] = mm->use_custom_data;
        // Each instance takes 12 numbers, and the reader applies its cap to that flat array. The
        // count is widened before multiplying so the product is not computed in int.
        if (static_cast<size_t>(mm->instance_count()) * 12 > SceneLimits::MAX_ARRAY_VALUES) {
            fail("a multi-mesh has more than " + std::to_string(SceneLimits::MAX_ARRAY_VALUES / 12) + " instances");
        }
        Variant transforms = Variant::array();
        Variant colors = Variant::array();
        Variant custom = Variant::array();
        for (int i = 0; i < mm->instance_count(); ++i) {
            const Transform3D& t = mm->instance_transform(i);
            // Writes the basis column by column and then the origin, the order in which
            // read_multimesh rebuilds the transform. Swapping the two loops would store the
            // transpose.
            for (int c = 0; c < 3; ++c) {
                for (int r = 0; r < 3; ++r) {
                    transforms.push_back(real(t.basis[c][r]));
                }
            }
            for (int r = 0; r < 3; ++r) {
                transforms.push_back(real(t.origin[r]));
            }
            if (mm->use_colors) {
                // color returns an array of four numbers, which are appended one by one to keep
                // the list flat, as the reader wants it.
                for (const Variant& v : color(mm->instance_color(i))) {
                    colors.push_back(v);
                }
            }
            if (mm->use_custom_data) {
                const glm::vec4 d = mm->instance_custom_data(i);
                for (const Variant& v : vectors(std::vector<glm::vec4>{d})) {
                    custom.push_back(v);
                }
            }
        }
        out["transforms"] = std::move(transforms);
        if (mm->use_colors) {
            out["colors"] = std::move(colors);
        }
        if (mm->use_custom_data) {
            out["custom_data"] = std::move(custom);
        }
        out["visible_instance_count"] = mm->visible_instance_count;
        const auto index = static_cast<int64_t>(multimeshes.size());
        multimeshes.push_back(std::move(out));
        multimesh_index_.emplace(mm.get(), index);
        return index;
    }

    int64_t shape(const std::shared_ptr<Shape3D>& s) {
        const auto found = shape_index_.find(s.get());
        if (found != shape_index_.end()) {
            return found->second;
        }
        Variant out = Variant::object();
        switch (s->kind()) {
        case Shape3D::Kind::Box:
            out["type"] = "box";
            out["size"] = vec3(static_cast<const BoxShape3D&>(*s).get_size());
            break;
        case Shape3D::Kind::Sphere:
            out["type"] = "sphere";
            out["radius"] = real(static_cast<const SphereShape3D&>(*s).get_radius());
            break;
        case Shape3D::Kind::Capsule:
        case Shape3D::Kind::Cylinder: {
            const auto& upright = static_cast<const UprightShape3D&>(*s);
            out["type"] = s->kind() == Shape3D::Kind::Capsule ? "capsule" : "cylinder";
            out["radius"] = real(upright.get_radius());
            out["height"] = real(upright.get_height());
            break;
        }
        default:
            fail("only box, sphere, capsule and cylinder shapes can be packed");
            // No table entry is made, so the caller may store -1 as the index. The recorded
            // failure keeps that document from being returned.
            return -1;
        }
        const auto index = static_cast<int64_t>(shapes.size());
        shapes.push_back(std::move(out));
        shape_index_.emplace(s.get(), index);
        return index;
    }

    // Keeps the first problem, as Fields::fail does. Numbers that are not finite take another way
    // out: they throw Unpackable and end the packing at once.
    void fail(std::string problem) {
        if (error.empty()) {
            error = std::move(problem);
        }
    }

    // The four tables grow while the node tree is walked, so they are complete only after that.
    // pack_with moves them into the document, which makes a packer good for a single scene.
    Variant materials = Variant::array();
    Variant meshes = Variant::array();
    Variant multimeshes = Variant::array();
    Variant shapes = Variant::array();

private:
    Variant surface(const Mesh::Surface& s) {
        Variant out = Variant::object();
        // Index 0 is a real material, so the test is for negative values: no material leaves the
        // field out, and so does a failure, which is recorded separately.
        if (const int64_t m = material(s.material); m >= 0) {
            out["material"] = m;
        }
        const MeshArrays& a = s.arrays;
        if (a.positions.size() * 3 > SceneLimits::MAX_ARRAY_VALUES ||
            a.colors.size() * 4 > SceneLimits::MAX_ARRAY_VALUES || a.indices.size() > SceneLimits::MAX_ARRAY_VALUES) {
            fail("a surface has more than " + std::to_string(SceneLimits::MAX_ARRAY_VALUES) + " numbers in an array");
        }
        out["positions"] = vectors(a.positions);
        if (!a.normals.empty()) {
            out["normals"] = vectors(a.normals);
        }
        if (!a.uvs.empty()) {
            out["uvs"] = vectors(a.uvs);
        }
        if (!a.uv2s.empty()) {
            out["uv2s"] = vectors(a.uv2s);
        }
        if (!a.colors.empty()) {
            out["colors"] = vectors(a.colors);
        }
        if (!a.indices.empty()) {
            Variant indices = Variant::array();
            for (uint32_t i : a.indices) {
                indices.push_back(i);
            }
            out["indices"] = std::move(indices);
        }
        return out;
    }

    // The keys are plain addresses and own nothing. They stay valid because the objects that hold
    // the resources remain alive while packing runs.
    std::unordered_map<const Material*, int64_t> material_index_;
    std::unordered_map<const Mesh*, int64_t> mesh_index_;
    std::unordered_map<const MultiMesh*, int64_t> multimesh_index_;
    std::unordered_map<const Shape3D*, int64_t> shape_index_;
};

void read_node_fields(Fields& f, Node& node) {
    f.text("name", node.name);
    if (const Variant* groups = f.array("groups", SceneLimits::MAX_RESOURCES)) {
        for (const Variant& g : *groups) {
            // Empty names are refused along with values that are not strings. Names before the bad
            // one have already been added, but the node is dropped after an error.
            if (!g.is_string() || g.get_ref<const std::string&>().empty()) {
                f.fail("groups", "holds something that is not a group name");
                return;
            }
            node.add_to_group(g.get<std::string>());
        }
    }
    if (const Variant* meta = f.take("meta")) {
        if (!meta->is_object()) {
            f.fail("meta", "is not an object");
            return;
        }
        for (const auto& item : meta->items()) {
            // Metadata is taken as it stands, with values of any JSON kind. Its keys are free, so
            // the check for unknown fields does not reach inside it.
            node.set_meta(item.key(), item.value());
        }
    }
}

void write_node_fields(const Node& node, Variant& out) {
    out["name"] = node.name;
    // Sorted, so that the same tree always packs to the same bytes.
    if (!node.get_groups().empty()) {
        std::vector<std::string> groups(node.get_groups().begin(), node.get_groups().end());
        std::sort(groups.begin(), groups.end());
        out["groups"] = groups;
    }
    if (!node.get_meta_map().empty()) {
        // Collects pointers to the entries, so sorting by key does not copy the values.
        std::vector<const std::pair<const std::string, Variant>*> items;
        for (const auto& item : node.get_meta_map()) {
            items.push_back(&item);
        }
        std::sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        Variant meta = Variant::object();
        for (const auto* item : items) {
            meta[item->first] = item->second;
        }
        out["meta"] = std::move(meta);
    }
}

void read_node3d_fields(Fields& f, Node3D& node) {
    read_node_fields(f, node);
    glm::vec3 position(0.0f);
    // The file keeps w last, and the default is the identity rotation.
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
    glm::vec3 scale(1.0f);
    bool visible = true;
    f.vec3("position", position);
    f.reals("rotation", rotation, 4);
    f.vec3("scale", scale);
    f.flag("visible", visible);
    node.set_position(position);
    // The glm constructor takes w first, hence index 3 ahead of 0, 1 and 2.
    node.set_quaternion(glm::quat(rotation[3], rotation[0], rotation[1], rotation[2]));
    node.set_scale(scale);
    node.set_visible(visible);
}

// Each field is left out when it equals the value read_node3d_fields starts from: position 0,
// identity rotation, scale 1 and visible. The two sets of defaults have to stay equal, or a node
// would come back different.
void write_node3d_fields(const Node3D& node, Variant& out) {
    write_node_fields(node, out);
    if (node.position() != glm::vec3(0.0f)) {
        out["position"] = vec3(node.position());
    }
    const glm::quat q = node.quaternion();
    // Also w first, so this is the identity rotation. The array below puts the parts back in the
    // file's order of x, y, z, w.
    if (q != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        const float xyzw[4] = {q.x, q.y, q.z, q.w};
        out["rotation"] = reals(xyzw, 4);
    }
    if (node.scale() != glm::vec3(1.0f)) {
        out["scale"] = vec3(node.scale());
    }
    if (!node.is_visible()) {
        out["visible"] = false;
    }
}

void read_geometry_fields(Fields& f, GeometryInstance3D& g, const Resources& res) {
    read_node3d_fields(f, g);
    std::shared_ptr<Material> material;
    f.resource("material_override", res.materials, material);
    // Assigned whether or not the field was present, so a node without it ends up with no
    // override.
    g.material_override = std::move(material);
    f.choice("cast_shadow", g.cast_shadow, CAST_SHADOW_NAMES);
    f.mask("layers", g.layers);
    f.real("extra_cull_margin", g.extra_cull_margin);
    // The four numbers are begin, begin margin, end, end margin. write_geometry_fields uses the
    // same order; nothing in the file labels them, so the two must change together.
    float range[4] = {g.visibility_range_begin, g.visibility_range_begin_margin, g.visibility_range_end,
                      g.visibility_range_end_margin};
    f.reals("visibility_range", range, 4);
    g.visibility_range_begin = range[0];
    g.visibility_range_begin_margin = range[1];
    g.visibility_range_end = range[2];
    g.visibility_range_end_margin = range[3];
    f.choice("visibility_range_fade", g.visibility_range_fade_mode, FADE_NAMES);
}

// Per-node fields are written only where they differ from a fresh node of the kind (what the reader starts
// from), which keeps scenes of thousands of nodes small and quick to read.
void write_geometry_fields(const GeometryInstance3D& g, const GeometryInstance3D& fresh, Variant& out, Packer& p) {
    write_node3d_fields(g, out);
    // -1 means no override, and then the field is omitted. The call may also add the material to
    // the table.
    if (const int64_t m = p.material(g.material_override); m >= 0) {
        out["material_override"] = m;
    }
    if (g.cast_shadow != fresh.cast_shadow) {
        out["cast_shadow"] = choice(g.cast_shadow, CAST_SHADOW_NAMES);
    }
    if (g.layers != fresh.layers) {
        out["layers"] = g.layers;
    }
    if (g.extra_cull_margin != fresh.extra_cull_margin) {
        out["extra_cull_margin"] = real(g.extra_cull_margin);
    }
    const float range[4] = {g.visibility_range_begin, g.visibility_range_begin_margin, g.visibility_range_end,
                            g.visibility_range_end_margin};
    const float fresh_range[4] = {fresh.visibility_range_begin, fresh.visibility_range_begin_margin,
                                  fresh.visibility_range_end, fresh.visibility_range_end_margin};
    // All four are written if one differs, because the reader accepts an array of exactly four.
    if (!std::equal(range, range + 4, fresh_range)) {
        out["visibility_range"] = reals(range, 4);
    }
    if (g.visibility_range_fade_mode != fresh.visibility_range_fade_mode) {
        out["visibility_range_fade"] = choice(g.visibility_range_fade_mode, FADE_NAMES);
    }
}

void read_light_fields(Fields& f, Light3D& light) {
    // Base fields first, then the fields all lights share; the entries in the table below add what
    // belongs to one kind of light.
    read_node3d_fields(f, light);
    f.color("color", light.light_color);
    f.real("energy", light.light_energy);
    f.flag("shadow", light.shadow_enabled);
    f.mask("cull_mask", light.light_cull_mask);
}

void write_light_fields(const Light3D& light, const Light3D& fresh, Variant& out) {
    write_node3d_fields(light, out);
    if (light.light_color != fresh.light_color) {
        out["color"] = color(light.light_color);
    }
    if (light.light_energy != fresh.light_energy) {
        out["energy"] = real(light.light_energy);
    }
    if (light.shadow_enabled != fresh.shadow_enabled) {
        out["shadow"] = light.shadow_enabled;
    }
    if (light.light_cull_mask != fresh.light_cull_mask) {
        out["cull_mask"] = light.light_cull_mask;
    }
}

// How one node class is read and written; the table below lists every class the format holds.
struct Kind {
    std::string_view name;
    std::unique_ptr<Node> (*make)();
    // Gets a node made by make of the same entry, which is what allows the functions below to use
    // static_cast without a check.
    void (*read)(Fields&, Node&, const Resources&);
    void (*write)(const Node&, Variant&, Packer&);
};

template <typename T> std::unique_ptr<Node> make_node() {
    // Default construction gives the values that absent fields keep. The static fresh nodes the
    // writers compare with are built the same way, so both sides agree on the defaults.
    return std::make_unique<T>();
}

// The name is both the text stored under "kind" and what a node's class_name() is matched with. To
// add a class, its read and write functions must call the functions of its base class, use the
// same keys, and agree on what an absent field means.
const Kind KINDS[] = {
    {.name = "Node",
     .make = make_node<Node>,
     .read = [](Fields& f, Node& n, const Resources&) { read_node_fields(f, n); },
     .write = [](const Node& n, Variant& out, Packer&) { write_node_fields(n, out); }},
    {.name = Node3D::CLASS_NAME,
     .make = make_node<Node3D>,
     .read = [](Fields& f, Node& n, const Resources&) { read_node3d_fields(f, static_cast<Node3D&>(n)); },
     .write = [](const Node& n, Variant& out, Packer&) { write_node3d_fields(static_cast<const Node3D&>(n), out); }},
    {.name = MeshInstance3D::CLASS_NAME,
     .make = make_node<MeshInstance3D>,
     .read =
         [](Fields& f, Node& n, const Resources& res) {
             auto& mi = static_cast<MeshInstance3D&>(n);
             read_geometry_fields(f, mi, res);
             f.resource("mesh", res.meshes, mi.mesh);
         },
     .write =
         [](const Node& n, Variant& out, Packer& p) {
             // Built the first time a node of this kind is packed and then reused, so comparing
             // thousands of nodes costs one extra construction.
             static const MeshInstance3D fresh;
             const auto& mi = static_cast<const MeshInstance3D&>(n);
             write_geometry_fields(mi, fresh, out, p);
             if (mi.mesh) {
                 out["mesh"] = p.mesh(mi.mesh);
             }
         }},
    {.name = MultiMeshInstance3D::CLASS_NAME,
     .make = make_node<MultiMeshInstance3D>,
     .read =
         [](Fields& f, Node& n, const Resources& res) {
             auto& mmi = static_cast<MultiMeshInstance3D&>(n);
             read_geometry_fields(f, mmi, res);
             f.resource("multimesh", res.multimeshes, mmi.multimesh);
         },
     .write =
         [](const Node& n, Variant& out, Packer& p) {
             static const MultiMeshInstance3D fresh;
             const auto& mmi = static_cast<const MultiMeshInstance3D&>(n);
             write_geometry_fields(mmi, fresh, out, p);
             if (mmi.multimesh) {
                 out["multimesh"] = p.multimesh(mmi.multimesh);
             }
         }},
    {.name = DirectionalLight3D::CLASS_NAME,
     .make = make_node<DirectionalLight3D>,
     .read =
         [](Fields& f, Node& n, const Resources&) {
             auto& sun = static_cast<DirectionalLight3D&>(n);
             read_light_fields(f, sun);
             f.real("shadow_max_distance", sun.directional_shadow_max_distance);
         },
     .write =
         [](const Node& n, Variant& out, Packer&) {
             static const DirectionalLight3D fresh;
             const auto& sun = static_cast<const DirectionalLight3D&>(n);
             write_light_fields(sun, fresh, out);
             if (sun.directional_shadow_max_distance != fresh.directional_shadow_max_distance) {
                 out["shadow_max_distance"] = real(sun.directional_shadow_max_distance);
             }
         }},
    {.name = OmniLight3D::CLASS_NAME,
     .make = make_node<OmniLight3D>,
     .read =
         [](Fields& f, Node& n, const Resources&) {
             auto& omni = static_cast<OmniLight3D&>(n);
             read_light_fields(f, omni);
             f.real("range", omni.omni_range);
             f.real("attenuation", omni.omni_attenuation);
         },
     .write =
         [](const Node& n, Variant& out, Packer&) {
             static const OmniLight3D fresh;
             const auto& omni = static_cast<const OmniLight3D&>(n);
             write_light_fields(omni, fresh, out);
             if (omni.omni_range != fresh.omni_range) {
                 out["range"] = real(omni.omni_range);
             }
             if (omni.omni_attenuation != fresh.omni_attenuation) {
                 out["attenuation"] = real(omni.omni_attenuation);
             }
         }},
    {.name = StaticBody3D::CLASS_NAME,
     .make = make_node<StaticBody3D>,
     .read =
         [](Fields& f, Node& n, const Resources&) {
             auto& body = static_cast<StaticBody3D&>(n);
             read_node3d_fields(f, body);
             uint32_t layer = body.get_collision_layer();
             uint32_t mask = body.get_collision_mask();
             f.mask("collision_layer", layer);
             f.mask("collision_mask", mask);
             body.set_collision_layer(layer);
             body.set_collision_mask(mask);
         },
     .write =
         [](const Node& n, Variant& out, Packer& p) {
             const auto& body = static_cast<const StaticBody3D&>(n);
             // Shapes reach the file through CollisionShape3D children. A shape attached to the
             // body without such a node has no place in the tree, so packing fails instead of
             // losing it.
             for (int i = 0; i < body.get_shape_count(); ++i) {
                 if (body.get_shape_node(i) == nullptr) {
                     p.fail("a shape added to a body without a node cannot be packed");
                 }
             }
             static const StaticBody3D fresh;
             write_node3d_fields(body, out);
             if (body.get_collision_layer() != fresh.get_collision_layer()) {
                 out["collision_layer"] = body.get_collision_layer();
             }
             if (body.get_collision_mask() != fresh.get_collision_mask()) {
                 out["collision_mask"] = body.get_collision_mask();
             }
         }},
    {.name = CollisionShape3D::CLASS_NAME,
     .make = make_node<CollisionShape3D>,
     .read =
         [](Fields& f, Node& n, const Resources& res) {
             auto& cs = static_cast<CollisionShape3D&>(n);
             read_node3d_fields(f, cs);
             std::shared_ptr<Shape3D> shape;
             f.resource("shape", res.shapes, shape);
             // Also called with null when the field is absent. Nodes that name the same table
             // entry are given the same shape object.
             cs.set_shape(std::move(shape));
             bool disabled = false;
             f.flag("disabled", disabled);
             cs.set_disabled(disabled);
         },
     .write =
         [](const Node& n, Variant& out, Packer& p) {
             const auto& cs = static_cast<const CollisionShape3D&>(n);
             write_node3d_fields(cs, out);
             if (cs.get_shape()) {
                 out["shape"] = p.shape(cs.get_shape());
             }
             if (cs.is_disabled()) {
                 out["disabled"] = true;
             }
         }},
};

// Null for a class the table does not list; reading and packing both turn that into an error.
const Kind* find_kind(std::string_view name) {
    for (const Kind& kind : KINDS) {
        if (kind.name == name) {
            return &kind;
        }
    }
    return nullptr;
}

// ---- the node tree

struct Builder {
    const Resources& res;
    std::string& error;
    // Counts over the whole tree, not per branch, since all levels of the recursion share one
    // builder.
    size_t nodes = 0;
};

std::unique_ptr<Node> build(const Variant& entry, int depth, const std::string& where, Builder& b) {
    // Every node's reader writes to the same error text, so one failure anywhere makes the readers
    // further up fail as well.
    Fields f(entry, where, b.error);
    // Counted before the entry is read, so the recursion ends at the cap and an oversized tree is
    // not built first.
    if (++b.nodes > SceneLimits::MAX_NODES) {
        f.fail("", "is past the cap of " + std::to_string(SceneLimits::MAX_NODES) + " nodes");
        return nullptr;
    }
    const Variant* kind_name = f.take("kind");
    const Kind* kind =
        kind_name != nullptr && kind_name->is_string() ? find_kind(kind_name->get<std::string>()) : nullptr;
    // An entry that is not an object arrives here too, with its error already recorded; the fail
    // below then keeps that first text.
    if (kind == nullptr) {
        f.fail("kind", "is missing or names no node kind the format holds");
        return nullptr;
    }
    std::unique_ptr<Node> node = kind->make();
    kind->read(f, *node, b.res);
    const Variant* children = f.array("children", SceneLimits::MAX_NODES);
    // Unknown fields are checked before descending, so a node's own mistakes come before those of
    // its children.
    f.finish();
    if (!f.ok()) {
        return nullptr;
    }
    if (children == nullptr || children->empty()) {
        return node;
    }
    // The root is at depth 0. A node at depth MAX_DEPTH is allowed as long as it has no children,
    // which bounds the recursion.
    if (depth >= SceneLimits::MAX_DEPTH) {
        f.fail("children", "nest deeper than " + std::to_string(SceneLimits::MAX_DEPTH) + " levels");
        return nullptr;
    }
    for (size_t i = 0; i < children->size(); ++i) {
        // The place is the path of child positions: "root/0/2" is the third child of the root's
        // first child.
        std::unique_ptr<Node> child = build((*children)[i], depth + 1, where + "/" + std::to_string(i), b);
        // Null comes with an error text already set. Returning releases the node and the children
        // added so far.
        if (!child) {
            return nullptr;
        }
        node->add_child(std::move(child));
    }
    return node;
}

Variant pack_node(const Node& node, int depth, Packer& p, size_t& count) {
    // Applies the reader's caps on nodes and depth while packing, so a tree that could not be read
    // back is refused here.
    if (++count > SceneLimits::MAX_NODES) {
        p.fail("the tree has more than " + std::to_string(SceneLimits::MAX_NODES) + " nodes");
        return nullptr;
    }
    // Behaviours are refused whatever their class name. For the rest the name picks the table
    // entry, and its write function casts the node to that class.
    const Kind* kind = node.is_behaviour() ? nullptr : find_kind(node.class_name());
    if (kind == nullptr) {
        p.fail("node \"" + node.name + "\" of class " + std::string(node.class_name()) + " cannot be packed");
        // A JSON null as a placeholder; the error is set, so the parent and pack_with drop it.
        return nullptr;
    }
    Variant out = Variant::object();
    out["kind"] = std::string(kind->name);
    kind->write(node, out, p);
    if (node.get_child_count() == 0) {
        return out;
    }
    if (depth >= SceneLimits::MAX_DEPTH) {
        p.fail("the tree nests deeper than " + std::to_string(SceneLimits::MAX_DEPTH) + " levels");
        return nullptr;
    }
    Variant children = Variant::array();
    for (const auto& child : node.get_children()) {
        // A skipped child takes its whole subtree with it and does not count towards the cap. The
        // root itself is not tested, as it is the owner.
        if (p.owner != nullptr && child->get_owner() != p.owner) {
            continue;
        }
        children.push_back(pack_node(*child, depth + 1, p, count));
        if (!p.error.empty()) {
            return nullptr;
        }
    }
    // With an owner set, the filter may leave nothing. The field is then omitted, which the reader
    // treats like an empty list.
    if (!children.empty()) {
        out["children"] = std::move(children);
    }
    return out;
}

// ---- the packed form

std::string unpack(std::string_view frame, std::string& out) {
    out.clear();
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!ctx) {
        return "cannot unpack: out of memory";
    }
    // A frame that says its size up front is refused before anything is unpacked.
    const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
    // The two constants are very large values that zstd returns for "size not stated" and "not a
    // valid header". They must be ruled out before the comparison; such frames go on to the
    // decoder, where the limit on real output applies.
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR &&
        declared > SceneLimits::MAX_TEXT_BYTES) {
        return "declares " + std::to_string(declared) + " bytes, past the cap of " +
               std::to_string(SceneLimits::MAX_TEXT_BYTES);
    }
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            // Starts at 65536 bytes and doubles, 131072 next, up to one byte past the cap. Growth
            // follows the data actually produced, so a small frame does not reserve the maximum.
            out.resize(std::min(SceneLimits::MAX_TEXT_BYTES + 1, std::max<size_t>(out.size() * 2, 1 << 16)));
        }
        // Built anew on each pass because the resize may have moved the buffer. Writing continues
        // at used.
        ZSTD_outBuffer o{out.data(), out.size(), used};
        const size_t left = ZSTD_decompressStream(ctx.get(), &o, &in);
        used = o.pos;
        if (ZSTD_isError(left)) {
            return std::string("corrupt packed data: ") + ZSTD_getErrorName(left);
        }
        // The buffer holds one byte more than the cap, so going past it shows here.
        if (used > SceneLimits::MAX_TEXT_BYTES) {
            return "unpacks past the cap of " + std::to_string(SceneLimits::MAX_TEXT_BYTES) + " bytes";
        }
        // Zero means the frame is complete and fully written out. Input left over is an error, so
        // a file holds exactly one frame.
        if (left == 0) {
            if (in.pos != in.size) {
                return "data after the packed frame";
            }
            out.resize(used);
            return "";
        }
        // All input is consumed and the output still has room, so the decoder is waiting for bytes
        // that do not exist. If the output were full instead, it might have more to hand over, and
        // the loop goes round with a larger buffer.
        if (in.pos == in.size && used < out.size()) {
            return "the packed data is cut short";
        }
    }
}

std::string pack(std::string_view text, std::string& out) {
    // The bound is the largest size zstd can need for this input, so compression cannot fail for
    // lack of room. Just the first size bytes are used below.
    std::string frame(ZSTD_compressBound(text.size()), '\0');
    const size_t size = ZSTD_compress(frame.data(), frame.size(), text.data(), text.size(), ZSTD_CLEVEL_DEFAULT);
    if (ZSTD_isError(size)) {
        return std::string("cannot pack: ") + ZSTD_getErrorName(size);
    }
    out.reserve(PACKED_SCENE_MAGIC.size() + size);
    // The magic goes in front of the zstd frame. PackedScene::read tells the packed form from
    // plain text by it and strips it before unpacking.
    out.assign(PACKED_SCENE_MAGIC);
    out.append(frame, 0, size);
    return "";
}

std::string read_document(const Variant& doc, bool shared, Resources& res, const Variant*& root) {
    std::string error;
    Fields f(doc, "scene", error);
    std::string format;
    int64_t version = 0;
    f.text("format", format);
    f.integer("version", version, 0, std::numeric_limits<int>::max());
    // Checked before anything else is interpreted. A missing format leaves an empty text, which
    // does not match, so it gets this same message.
    if (f.ok() && (format != FORMAT_NAME || version != SCENE_FORMAT_VERSION)) {
        f.fail("", "is not a scene file of version " + std::to_string(SCENE_FORMAT_VERSION));
    }
    // Points into doc, so doc must stay alive and unchanged for as long as the caller uses root.
    // The tree is not looked at here, because its nodes need the finished tables.
    root = f.take("root");
    if (f.ok() && root == nullptr) {
        f.fail("root", "is missing");
    }
    if (!f.ok()) {
        return error;
    }
    // Tables in the order they refer to one another: meshes name materials, multi-meshes name meshes.
    for (std::string problem :
         {read_table(
              f, "materials", res.materials,
              [shared](const Variant&v, std::string where, auto&out) { return read_material(v, where, shared, out); }),
          read_table(f, "meshes", res.meshes,
                     [&res](const Variant&v, std::string where, auto&out) { return read_mesh(v, where, res, out); }),
          read_table(
              f, "multimeshes", res.multimeshes,
              [&res](const Variant&v, std::string where, auto&out) { return read_multimesh(v, where, res, out); }),
          read_table(f, "shapes", res.shapes,
                     [](const Variant&v, std::string where, auto&out) { return read_shape(v, where, out); })}) {
        // The braces are evaluated in full, from left to right, before the loop starts. If
        // materials fail, the later tables are still read, but the first failure in this order is
        // the one returned.
        if (!problem.empty()) {
            return problem;
        }
    }
    // Only now have all the known top-level keys been taken. The return below also covers a table
    // of the wrong kind, whose error is held in this text.
    f.finish();
    return error;
}

} // namespace

std::string PackedScene::read(std::string_view bytes, std::shared_ptr<const PackedScene>& out, bool shared) {
    // Cleared first and set at the very end, so out is non-null exactly when the returned text is
    // empty.
    out.reset();
    try {
        // This cap is for the bytes as stored. The text has its own cap, enforced by unpack for
        // the packed form and by the parser for both.
        if (bytes.size() > SceneLimits::MAX_FILE_BYTES) {
            return "larger than the cap of " + std::to_string(SceneLimits::MAX_FILE_BYTES) + " bytes";
        }
        // Declared outside the branch because text is a view into it and is used by the parser
        // afterwards.
        std::string unpacked;
        std::string_view text = bytes;
        if (bytes.starts_with(PACKED_SCENE_MAGIC)) {
            if (std::string error = unpack(bytes.substr(PACKED_SCENE_MAGIC.size()), unpacked); !error.empty()) {
                return error;
            }
            text = unpacked;
        }
        Variant doc;
        std::string parse_error;
        // Each level of nodes is an object inside a children array; metadata may nest a little further.
        const ParseLimits limits{.max_bytes = SceneLimits::MAX_TEXT_BYTES,
                                 .max_depth = 2 * SceneLimits::MAX_DEPTH + 16};
        if (!parse_json(text, doc, limits, &parse_error)) {
            return "not a scene text: " + parse_error;
        }
        auto scene = std::shared_ptr<PackedScene>(new PackedScene());
        const Variant* root = nullptr;
        if (std::string error = read_document(doc, shared, scene->resources_, root); !error.empty()) {
            return error;
        }
        // Building the tree once checks every node; the copies handed out later are built the same way.
        std::string error;
        Builder builder{scene->resources_, error};
        // The tree built here is discarded at once; what counts is whether it could be built and
        // how many nodes it took.
        if (!build(*root, 0, "root", builder)) {
            return error;
        }
        scene->node_count_ = builder.nodes;
        // Moved only after the build, since root points at this very value and would see it
        // emptied.
        scene->root_ = std::move(doc["root"]);
        out = std::move(scene);
        return "";
    } catch (const std::exception& e) {
        return std::string("unreadable scene: ") + e.what();
    }
}

std::unique_ptr<Node> PackedScene::instantiate() const {
    try {
        std::string error;
        Builder builder{resources_, error};
        // Makes a separate tree on each call from the stored description, while meshes, materials
        // and shapes are the same shared objects in every copy. The error text is dropped, so
        // failure shows as null.
        return build(root_, 0, "root", builder);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string PackedScene::read_file(const std::filesystem::path& file, std::shared_ptr<const PackedScene>& out,
                                   bool shared) {
    // read clears this too, but the early return below would otherwise leave the caller's old
    // scene in place.
    out.reset();
    std::string bytes;
    if (!engine::read_file(file, bytes, SceneLimits::MAX_FILE_BYTES)) {
        return "cannot read " + file.string() + " (missing, unreadable or larger than " +
               std::to_string(SceneLimits::MAX_FILE_BYTES) + " bytes)";
    }
    return read(bytes, out, shared);
}

namespace {

std::string pack_with(const Node& root, bool compressed, Packer& p, std::string& out) {
    out.clear();
    try {
        size_t count = 0;
        // The walk must come first: it fills the packer's resource tables, which are copied into
        // the document after it.
        Variant tree = pack_node(root, 0, p, count);
        if (!p.error.empty()) {
            return p.error;
        }
        Variant doc = Variant::object();
        doc["format"] = std::string(FORMAT_NAME);
        doc["version"] = SCENE_FORMAT_VERSION;
        // These keys are the ones read_document asks for. Empty tables are left out, which reads
        // back the same as an empty list.
        for (auto [key, table] : {std::pair{"materials", &p.materials}, std::pair{"meshes", &p.meshes},
                                  std::pair{"multimeshes", &p.multimeshes}, std::pair{"shapes", &p.shapes}}) {
            if (table->size() > SceneLimits::MAX_RESOURCES) {
                return std::string("more ") + key + " than the cap of " + std::to_string(SceneLimits::MAX_RESOURCES);
            }
            if (!table->empty()) {
                doc[key] = std::move(*table);
            }
        }
        doc["root"] = std::move(tree);
        std::string text = to_json(doc);
        // The text is measured before compression and the result after it, matching the two caps
        // the reader applies.
        if (text.size() > SceneLimits::MAX_TEXT_BYTES) {
            return "the scene text is past the cap of " + std::to_string(SceneLimits::MAX_TEXT_BYTES) + " bytes";
        }
        std::string packed;
        if (compressed) {
            if (std::string error = pack(text, packed); !error.empty()) {
                return error;
            }
        } else {
            packed = std::move(text);
        }
        if (packed.size() > SceneLimits::MAX_FILE_BYTES) {
            return "the file is past the cap of " + std::to_string(SceneLimits::MAX_FILE_BYTES) + " bytes";
        }
        // Until this point out stays empty, so a failed call does not leave a partial file behind.
        out = std::move(packed);
        return "";
    } catch (const Unpackable& e) {
        // Caught ahead of std::exception, from which it derives, so its text is returned without
        // the "cannot pack: " prefix.
        return e.what();
    } catch (const std::exception& e) {
        return std::string("cannot pack: ") + e.what();
    }
}

} // namespace

std::string pack_scene(const Node& root, bool compressed, std::string& out) {
    Packer p;
    // With neither owner nor shared set, every child is packed and materials are written out in
    // full, so the result does not depend on materials of this process.
    return pack_with(root, compressed, p, out);
}

std::string pack_saved(const Node& root, std::string& out, std::vector<std::shared_ptr<Material>>& shared) {
    // Always compressed, limited to nodes owned by root, and with materials stored as ids. Reading
    // the result therefore needs the shared flag and a process in which those ids can be found.
    Packer p;
    p.owner = &root;
    p.shared = &shared;
    // The list may already hold materials from earlier calls. On failure it is cut back to this
    // length, which removes what this call appended and nothing else.
    const size_t before = shared.size();
    std::string error = pack_with(root, true, p, out);
    if (!error.empty()) {
        shared.resize(before);
    }
    return error;
}

} // namespace engine
