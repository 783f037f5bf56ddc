// The OpenGL back end.
#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/draw_cache.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/reflection_probe.h"
#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/world_environment.h"

namespace engine {

namespace {

// Without an environment the frame is a dark evening sky, never a blank black screen.
constexpr Color DEFAULT_BACKGROUND(0.10f, 0.14f, 0.22f);
// The sun's shadow map has unit 0 to itself. A material's textures count up from unit 1, which
// leaves units 1 to 13 for them below the probe and skin units.
constexpr GLuint SHADOW_UNIT = 0;
constexpr GLuint FIRST_MATERIAL_UNIT = 1;
// The skin palettes' buffer texture and the reflection probe's cube map, on units of their own above any
// material's textures.
constexpr GLuint SKIN_UNIT = 15;
constexpr GLuint PROBE_UNIT = 14;
// The edge of a probe's cube map faces, in texels.
constexpr int PROBE_MAP_SIZE = 128;
// Faces of 128, 64, 32, 16, 8, 4, 2 and 1 texels make eight levels, so a change of PROBE_MAP_SIZE
// has to change this count with it.
constexpr int PROBE_MAP_LEVELS = 8; // down to 1×1
// GPU copies of meshes and textures no frame has used for this long are released.
constexpr uint64_t UNUSED_FRAMES_BEFORE_RELEASE = 600;

constexpr GLuint ATTR_POSITION = 0, ATTR_NORMAL = 1, ATTR_UV = 2, ATTR_UV2 = 3, ATTR_COLOR = 4;
// A mat4 attribute takes four consecutive locations, so the model matrix fills 5 to 8 and the
// instance colour starts at 9. The programs here are linked without explicit attribute bindings,
// so these numbers must agree with the locations the shaders themselves declare.
constexpr GLuint ATTR_MODEL = 5, ATTR_INSTANCE_COLOR = 9, ATTR_CUSTOM = 10, ATTR_FADE = 11;
constexpr GLuint ATTR_JOINTS = 12, ATTR_WEIGHTS = 13;
// Position 3, normal 3, uv 2, uv2 2 and colour 4 make 14 floats or 56 bytes; joints and weights
// add 4 each for 22 floats or 88 bytes. mesh_for writes vertices and sets attribute offsets in
// this same order, so the three must change together.
constexpr GLsizei VERTEX_FLOATS = 14;
constexpr GLsizei SKINNED_VERTEX_FLOATS = VERTEX_FLOATS + 8; // then joints and weights

// The uniforms every forward program may have, found once after linking (-1 where it has none).
struct Uniforms {
    GLint view = -1, projection = -1, camera_position = -1, time = -1, ambient = -1;
    GLint sun_direction = -1, sun_color = -1, sun_shadow = -1, shadow_matrix = -1, shadow_map = -1;
    GLint shadow_texel = -1, shadow_normal_bias = -1, omni_count = -1;
    // These arrays start at 0, which can be a real location, and not at -1 like the fields around
    // them. They mean nothing until find_uniforms has run on the linked program.
    std::array<GLint, Renderer::MAX_OMNI_LIGHTS> omni_position{}, omni_color{}, omni_range{};
    GLint fog = -1, fog_color = -1, fog_density = -1, fog_height = -1, fog_height_params = -1;
    GLint tonemap = -1, exposure = -1, white = -1;
    GLint albedo = -1, use_texture = -1, albedo_texture = -1, vertex_color = -1, uv_scale = -1;
    GLint roughness = -1, metallic = -1, emission = -1, unshaded = -1, additive = -1;
    GLint skin_matrices = -1, skin_offset = -1, skin_count = -1;
    GLint probe = -1, probe_map = -1, probe_position = -1, probe_box_min = -1, probe_box_max = -1;
    GLint probe_box_projection = -1, probe_intensity = -1;
};

struct Program {
    GLuint id = 0;
    // Answers of loc() by name. A name the program lacks is kept too, as -1, so the driver is not
    // asked for it again.
    std::unordered_map<std::string, GLint> locations;
    Uniforms u;
    uint64_t frame_uniforms_set = 0; // the view (see Impl::view_epoch) whose shared uniforms it holds
    // Link-time values of a game shader's uniforms, restored for materials that do not set them.
    struct Default {
        std::string name;
        std::string type;
        GLint location = -1;
        // The float and vec types use the leading components of f, while int and bool use i. The
        // type string tells set_material which one to send back.
        float f[4] = {0, 0, 0, 0};
        GLint i = 0;
    };
    std::vector<Default> defaults;
    // Where each default's value lies in a material's parameters (null: not set), as of a revision of them.
    struct MaterialValues {
        // Starts at 0, which may equal a material's first revision; material_values therefore also
        // compares the number of values to recognise a fresh entry.
        uint64_t revision = 0;
        std::vector<const ShaderValue*> values;
    };
    std::unordered_map<const ShaderMaterial*, MaterialValues> material_values;

    // The id must belong to a linked program before the first call, since the answer is cached for
    // good and would not be looked up again after a relink.
    GLint loc(const std::string& name) {
        const auto it = locations.find(name);
        if (it != locations.end()) {
            return it->second;
        }
        const GLint l = glGetUniformLocation(id, name.c_str());
        locations.emplace(name, l);
        return l;
    }
};

// Runs once per program, after a successful link. Uniforms the program lacks or the linker dropped
// come out as -1, and glUniform calls ignore that location, so the code that sets them does not
// need to ask which program has what.
void find_uniforms(Program& p) {
    Uniforms& u = p.u;
    u.view = p.loc("u_view");
    u.projection = p.loc("u_projection");
    u.camera_position = p.loc("u_camera_position");
    u.time = p.loc("u_time");
    u.ambient = p.loc("u_ambient");
    u.sun_direction = p.loc("u_sun_direction");
    u.sun_color = p.loc("u_sun_color");
    u.sun_shadow = p.loc("u_sun_shadow");
    u.shadow_matrix = p.loc("u_shadow_matrix");
    u.shadow_map = p.loc("u_shadow_map");
    u.shadow_texel = p.loc("u_shadow_texel");
    u.shadow_normal_bias = p.loc("u_shadow_normal_bias");
    u.omni_count = p.loc("u_omni_count");
    for (size_t i = 0; i < u.omni_position.size(); ++i) {
        // Elements of a uniform array are looked up one at a time under names such as
        // u_omni_position[0] and u_omni_position[1].
        const std::string index = "[" + std::to_string(i) + "]";
        u.omni_position[i] = p.loc("u_omni_position" + index);
        u.omni_color[i] = p.loc("u_omni_color" + index);
        u.omni_range[i] = p.loc("u_omni_range" + index);
    }
    u.fog = p.loc("u_fog");
    u.fog_color = p.loc("u_fog_color");
    u.fog_density = p.loc("u_fog_density");
    u.fog_height = p.loc("u_fog_height");
    u.fog_height_params = p.loc("u_fog_height_params");
    u.tonemap = p.loc("u_tonemap");
    u.exposure = p.loc("u_exposure");
    u.white = p.loc("u_white");
    u.albedo = p.loc("u_albedo");
    u.use_texture = p.loc("u_use_texture");
    u.albedo_texture = p.loc("u_albedo_texture");
    u.vertex_color = p.loc("u_vertex_color");
    u.uv_scale = p.loc("u_uv_scale");
    u.roughness = p.loc("u_roughness");
    u.metallic = p.loc("u_metallic");
    u.emission = p.loc("u_emission");
    u.unshaded = p.loc("u_unshaded");
    u.additive = p.loc("u_additive");
    u.skin_matrices = p.loc("u_skin_matrices");
    u.skin_offset = p.loc("u_skin_offset");
    u.skin_count = p.loc("u_skin_count");
    u.probe = p.loc("u_probe");
    u.probe_map = p.loc("u_probe_map");
    u.probe_position = p.loc("u_probe_position");
    u.probe_box_min = p.loc("u_probe_box_min");
    u.probe_box_max = p.loc("u_probe_box_max");
    u.probe_box_projection = p.loc("u_probe_box_projection");
    u.probe_intensity = p.loc("u_probe_intensity");
}

// A retained batch buffer's GPU copy: the records up to `capacity`, as of the buffer's `version`.
struct GpuInstances {
    GLuint vbo = 0;
    size_t capacity = 0;
    // The largest value stands for "nothing uploaded yet", so that a new copy differs from the
    // buffer's version and gets filled on first use.
    uint64_t version = ~0ull;
    uint64_t last_used = 0;
};

void release_instances(GpuInstances& g) {
    glDeleteBuffers(1, &g.vbo);
}

// Where a batch's instance records lie for its draw.
struct InstanceSource {
    // The buffer is either the shared stream buffer or a retained one, and the offset is in bytes.
    // upload_instances fills one of these per batch, and draw_batch points the instance attributes
    // at it.
    GLuint vbo = 0;
    GLintptr offset = 0;
};

struct GpuSurface {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    // The number of indices when the surface is indexed, otherwise the number of vertices.
    GLsizei count = 0;
    bool indexed = false;
};

// A reflection probe's capture: its cube map and where and what it was taken of.
struct ProbeCapture {
    // Made by capture_probe on the first capture and reused by later ones; deleted when the probe
    // leaves the scene or the renderer goes.
    GLuint cube = 0;
    glm::vec3 position{0.0f};
    glm::vec3 box_min{0.0f}, box_max{0.0f};
    bool box_projection = false;
    float intensity = 1.0f;
};

struct GpuMesh {
    // Starts at the largest value so that mesh_for builds the surfaces the first time it meets the
    // mesh.
    uint64_t revision = ~0ull;
    std::vector<GpuSurface> surfaces;
    uint64_t last_used = 0;
};

// Leaves an empty surface list behind, so mesh_for can fill the same entry again when the mesh's
// revision changes.
void release(GpuMesh& m) {
    for (auto& s : m.surfaces) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vbo);
        if (s.ebo != 0) {
            glDeleteBuffers(1, &s.ebo);
        }
    }
    m.surfaces.clear();
}

// Packs the three switches into bits 0 to 2, giving eight possible sampler objects. Linear and
// repeating without mipmaps, for instance, is 1 + 4 = 5.
int sampler_key(const Sampler& s) {
    return (s.linear ? 1 : 0) | (s.mipmaps ? 2 : 0) | (s.repeat ? 4 : 0);
}

// Whether the framebuffer bound for drawing can be drawn to; the GL errors of the calls that built it are
// taken too, so a refused storage is not mistaken for a later fault.
bool draw_framebuffer_complete() {
    bool clean = true;
    // Each glGetError call takes one recorded error, so the loop runs until none is left. The
    // drain comes before the status check and goes on past the first error, leaving the error
    // state empty for the next caller.
    while (glGetError() != GL_NO_ERROR) {
        clean = false;
    }
    return clean && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

#ifdef QUARNEL_DEV_BUILD
// A driver that reports everything can flood the log from a draw call made every frame.
constexpr int MAX_GL_MESSAGES = 100;

// Called by the driver for each debug message. Messages 1 to 100 are logged, the 101st is replaced
// by the notice that logging stops, and later ones return early because the counter then stays at
// 101. Notifications do not count towards the limit.
void GLAPIENTRY log_gl_message(GLenum /*source*/, GLenum type, GLuint /*id*/, GLenum severity, GLsizei length,
                               const GLchar* message, const void* user) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) {
        return;
    }
    // The user pointer is the address of Impl::gl_messages_logged, handed over by start_debug_log
    // as a plain int, so casting const away and writing through it is allowed.
    int& logged = *static_cast<int*>(const_cast<void*>(user));
    if (logged > MAX_GL_MESSAGES) {
        return;
    }
    ++logged;
    // A negative length means the message is null-terminated, so its length is then found from the
    // text itself.
    const std::string_view text = length >= 0 ? std::string_view(message, static_cast<size_t>(length)) : message;
    if (logged > MAX_GL_MESSAGES) {
        log_warning("GL: further driver messages are not logged");
    } else if (type == GL_DEBUG_TYPE_ERROR) {
        log_error("GL: " + std::string(text));
    } else {
        log_warning("GL: " + std::string(text));
    }
}
#endif

} // namespace

namespace {

// A view's framebuffer (maybe multisampled) and its single-sample resolve.
struct ViewTargets {
    // The view is drawn into fbo with renderbuffers for colour and depth. These cannot be read as
    // textures, and a multisampled view has to be resolved into resolve_fbo before it can be
    // scaled or read back.
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint resolve_fbo = 0, resolve_color = 0;
    glm::ivec2 size{0};
    int requested = -1; // the sample count asked for
    // 0 is a valid result: a single-sample view, whose fbo is used directly without a resolve.
    int samples = -1;   // the count the driver took, -1 when it took none
};

// Works on targets that were never made as well, because GL ignores the name 0 in its delete
// calls.
void release_targets(ViewTargets& t) {
    glDeleteTextures(1, &t.resolve_color);
    const GLuint renderbuffers[] = {t.color, t.depth};
    glDeleteRenderbuffers(2, renderbuffers);
    const GLuint framebuffers[] = {t.fbo, t.resolve_fbo};
    glDeleteFramebuffers(2, framebuffers);
}

} // namespace

struct GLRenderer::Impl {
    std::string prelude;
    std::string main_part;
    std::string vertex_source;
    std::string vertex_main;
    std::string surface_data;
    std::string skinning;
    Program standard;
    Program shadow;
    // Does not go through find_uniforms; draw_sky sets its uniforms by name through loc().
    Program sky;
    // A map whose elements do not move when it grows, so the Program pointers held during a pass
    // stay valid while program_for adds others.
    std::unordered_map<uint64_t, Program> shader_programs; // by Shader id; id 0 = failed to build
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unordered_map<int, GLuint> samplers;
    GLuint white_texture = 0;
    // Holds no attributes. A core profile still needs some vertex array bound to draw, and the sky
    // is drawn with this one.
    GLuint empty_vao = 0;
    GLuint instance_vbo = 0; // the instances listed anew each frame
    // In bytes. It grows and does not shrink, and the buffer is reallocated at this size whenever
    // there are instances to stream.
    GLsizeiptr instance_capacity = 0;
    std::unordered_map<uint64_t, GpuInstances> instance_buffers; // by InstanceBuffer id
    int instances_uploaded = 0;                                  // this frame's records sent
    GLint max_samples = 0;
    GLuint skin_buffer = 0, skin_texture = 0;
    GLsizeiptr skin_capacity = 0;
    // Counted in matrices of four RGBA32F texels each, as worked out in init.
    size_t skin_matrices_max = 0; // what the driver's buffer textures hold
    bool skin_overflow_logged = false;
    int skin_matrices_uploaded = 0; // of this frame's palettes; a draw whose palette lies past them is drawn at rest

    // The main 3D view's framebuffer and that of the off-screen views (one set, resized as views ask), then
    // the shadow map.
    ViewTargets view_targets;
    ViewTargets offscreen_targets;
    GLuint shadow_fbo = 0, shadow_texture = 0;
    int shadow_size = 0;
    bool shadow_complete = false;
    // The debug callback keeps this field's address, so this object must stay where it is while
    // the callback is installed. GLRenderer holds it by pointer, and the destructor removes the
    // callback first.
    int gl_messages_logged = 0;
    GLuint dummy_shadow = 0;

    // The size given to the latest render call, which GLRenderer::capture reads back. It stays at
    // zero until the first frame.
    glm::ivec2 output{0};
    // Advanced once per GLRenderer::render call. Off-screen views and probe faces leave it alone
    // and stamp the resources they use with the current value.
    uint64_t frame = 0;
    // Bumped for every view drawn (the main one and each probe face), so each program's shared uniforms
    // are set once per view.
    uint64_t view_epoch = 0;
    // The captures of the probes in the scene, and what draws them.
    std::unordered_map<const ReflectionProbe*, ProbeCapture> probe_captures;
    // One framebuffer and one depth buffer serve all probes and faces, since faces are drawn one
    // after another and each clears the depth first.
    GLuint probe_fbo = 0, probe_depth = 0, dummy_cube = 0;
    // The capture the main view's surfaces reflect, null for none (and always while capturing).
    const ProbeCapture* probe = nullptr;
    DrawCache draw_cache;

    // Per-frame shared values.
    struct Frame {
        // Refilled for each view before its passes. The list pointer refers to a local of the
        // function drawing that view, so these values must not be used after that function, or
        // that probe face, is done.
        glm::mat4 view{1.0f}, projection{1.0f}, shadow_matrix{1.0f};
        glm::vec3 camera{0.0f};
        const FrameList* list = nullptr;
        const Environment* env = nullptr;
        bool shadows = false;
        const ProbeCapture* probe = nullptr;
        float shadow_texel = 0.0f;
        float time = 0.0f;
    } f;

    ~Impl();
    bool init(std::string* error);
    Program* program_for(const Material* material);
    // The two stages of a forward-shaded surface over a surface shader's source.
    std::string vertex_stage(const Shader* shader) const;
    std::string fragment_stage(const std::string& surface) const;
    void set_frame_uniforms(Program& p);
    void set_material(Program& p, const Material* material);
    const std::vector<const ShaderValue*>& material_values(Program& p, const ShaderMaterial& m);
    GLuint sampler_for(const Sampler& s);
    GLuint texture_for(const Texture2D* t);
    GpuMesh& mesh_for(const Mesh* mesh);
    // False when the driver takes no sample count for the view, not even one sample.
    bool ensure_targets(ViewTargets& t, glm::ivec2 size, int requested);
    bool allocate_view(ViewTargets& t, glm::ivec2 size, int samples);
    bool ensure_shadow(int size);
    void start_debug_log();
    void upload_instances(const FrameList& list, std::vector<InstanceSource>& sources);
    // A retained buffer's copy brought up to date; its vbo.
    GLuint sync_instances(const InstanceBuffer& buffer);
    // The frame's skin palettes into the buffer texture, bound on its unit.
    void upload_skin(const FrameList& list);
    void draw_batch(Program& p, const Batch& b, InstanceSource source);
    void draw_shadow_map(const FrameList& list, const Camera3D& camera, int map_size,
                         const std::vector<InstanceSource>& sources);
    void draw_sky(const Environment& env, const FrameList& list);
    // The opaque pass, then the transparent one far to near; next is the first main batch's offset index.
    void draw_passes(const FrameList& list, const std::vector<InstanceSource>& sources, size_t next);
    void present(glm::ivec2 size, int samples, glm::ivec2 out);
    void release_unused();
    // Draws the captures the scene's probes ask for (each a cube map of six views from its capture point),
    // forgets those of probes gone, and picks the one the main view reflects; the number drawn.
    int capture_probes(const RenderScene& scene, const Camera3D& camera, const RenderSettings& settings);
    void capture_probe(const RenderScene& scene, ReflectionProbe& probe, ProbeCapture& capture, float far,
                       const RenderSettings& settings);
};

// Also runs when init failed half way. Names still at 0 are ignored by the GL delete calls or
// skipped here, so a partly built renderer can be torn down. The GL context has to be current.
GLRenderer::Impl::~Impl() {
#ifdef QUARNEL_DEV_BUILD
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
        glDebugMessageCallback(nullptr, nullptr); // the callback points at this renderer
    }
#endif
    for (auto& [id, m] : meshes) {
        release(m);
    }
    for (auto& [id, g] : instance_buffers) {
        release_instances(g);
    }
    for (auto& [id, t] : textures) {
        glDeleteTextures(1, &t.id);
    }
    for (auto& [key, s] : samplers) {
        glDeleteSamplers(1, &s);
    }
    for (auto& [id, p] : shader_programs) {
        if (p.id != 0) {
            glDeleteProgram(p.id);
        }
    }
    for (Program* p : {&standard, &shadow, &sky}) {
        if (p->id != 0) {
            glDeleteProgram(p->id);
        }
    }
    // The count passed to glDeleteTextures must match the length of this array.
    const GLuint textures_to_free[] = {white_texture, shadow_texture, dummy_shadow, dummy_cube};
    glDeleteTextures(4, textures_to_free);
    for (auto& [probe, c] : probe_captures) {
        glDeleteTextures(1, &c.cube);
    }
    glDeleteFramebuffers(1, &probe_fbo);
    glDeleteRenderbuffers(1, &probe_depth);
    release_targets(view_targets);
    release_targets(offscreen_targets);
    glDeleteFramebuffers(1, &shadow_fbo);
    glDeleteBuffers(1, &instance_vbo);
    glDeleteBuffers(1, &skin_buffer);
    glDeleteTextures(1, &skin_texture);
    glDeleteVertexArrays(1, &empty_vao);
}

void GLRenderer::Impl::start_debug_log() {
#ifdef QUARNEL_DEV_BUILD
    // Debug output is part of GL from 4.3 on and otherwise needs the extension; without either,
    // these entry points must not be called.
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) {
        return;
    }
    glEnable(GL_DEBUG_OUTPUT);
    // Delivered inside the faulty call, so the log line sits next to what caused it.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(log_gl_message, &gl_messages_logged);
#endif
}

// Expects error to point at an empty string, as create() provides. The shader reads share it and
// touch it only when one fails, so a single check after the last read covers them all.
bool GLRenderer::Impl::init(std::string* error) {
    start_debug_log();
    vertex_source = read_gl_shader("forward.vert", error);
    vertex_main = read_gl_shader("forward_main.vert", error);
    surface_data = read_gl_shader("forward_data.glsl", error);
    skinning = read_gl_shader("skinning.glsl", error);
    prelude = read_gl_shader("forward_prelude.frag", error);
    main_part = read_gl_shader("forward_main.frag", error);
    const std::string standard_part = read_gl_shader("standard.glsl", error);
    const std::string shadow_vs = read_gl_shader("shadow.vert", error);
    const std::string shadow_fs = read_gl_shader("shadow.frag", error);
    const std::string sky_vs = read_gl_shader("sky.vert", error);
    const std::string sky_fs = read_gl_shader("sky.frag", error);
    if (!error->empty()) {
        return false;
    }
    // A null shader selects the plain vertex stage. The stages are assembled from the source
    // members, so those must be loaded before this and stay loaded: program_for uses them again
    // for each game shader.
    standard.id = link_gl_program(vertex_stage(nullptr), fragment_stage(standard_part), error);
    if (standard.id == 0) {
        *error = "standard shader: " + *error;
        return false;
    }
    find_uniforms(standard);
    // The shadow stage includes the same skinning code as the forward one, so a skinned mesh casts
    // the shadow of its current pose.
    shadow.id = link_gl_program(shadow_vs + "\n" + skinning, shadow_fs, error);
    sky.id = link_gl_program(sky_vs, sky_fs, error);
    if (shadow.id == 0 || sky.id == 0) {
        *error = "shadow or sky shader: " + *error;
        return false;
    }
    // The shadow program needs these locations because draw_batch sets the skin uniforms through
    // them for shadow casters too.
    find_uniforms(shadow);
    // Past the driver's limit every sample count is an error; the view's fallback is for counts under it.
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    glGenVertexArrays(1, &empty_vao);
    glGenBuffers(1, &instance_vbo);
    glGenBuffers(1, &skin_buffer);
    glGenTextures(1, &skin_texture);
    GLint max_texels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &max_texels);
    // A buffer texture is limited in texels, and a matrix takes four RGBA32F texels, one per
    // column. A limit of 65536 texels, for example, gives room for 16384 matrices.
    skin_matrices_max = static_cast<size_t>(std::max(max_texels, 0) / 4);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_texture);
    glBindTexture(GL_TEXTURE_2D, white_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default filter uses mipmaps, and a texture with one level would count as incomplete
    // under it. Capping the level range at 0 makes the single level enough.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    // A lit 1×1 shadow map, bound whenever the sun casts none, so the shadow sampler is always complete.
    const float far_depth = 1.0f;
    glGenTextures(1, &dummy_shadow);
    glBindTexture(GL_TEXTURE_2D, dummy_shadow);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far_depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A black cube map for the probe's unit while no capture is reflected, so its sampler is complete.
    glGenTextures(1, &dummy_cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, dummy_cube);
    const uint8_t black[4] = {0, 0, 0, 255};
    for (GLenum face = 0; face < 6; ++face) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return true;
}

// Joins the parts in dependency order: declarations, skinning, surface data, then the shader's own
// code if it has a vertex function, and the main function last. The SURFACE_VERTEX define is added
// in the second case, so the shared parts can tell the two apart.
std::string GLRenderer::Impl::vertex_stage(const Shader* shader) const {
    if (shader == nullptr || !shader->has_vertex()) {
        return vertex_source + "\n" + skinning + "\n" + surface_data + "\n" + vertex_main;
    }
    // The whole surface shader comes along for its vertex function and the helpers and uniforms it shares
    // with the fragment stage; its surface function, when not kept out by VERTEX_STAGE, is never called here.
    return vertex_source + "\n" + skinning + "\n#define VERTEX_STAGE\n#define SURFACE_VERTEX\n" + surface_data +
           "\n#line 1\n" + shader->source() + "\n" + vertex_main;
}

// The #line directive restarts numbering at the surface source, so that driver messages about it
// count from the surface's own first line and not from the start of the joined text.
std::string GLRenderer::Impl::fragment_stage(const std::string& surface) const {
    return prelude + "\n" + surface_data + "\n#line 1\n" + surface + "\n" + main_part;
}

// Builds a game shader on first use and keeps the outcome under the shader's id. A failed build
// stays in the map with id 0, so it is logged once and not tried again; from then on the standard
// program is returned for it.
Program* GLRenderer::Impl::program_for(const Material* material) {
    const auto* sm = dynamic_cast<const ShaderMaterial*>(material);
    if (sm == nullptr || !sm->shader) {
        return &standard;
    }
    const Shader& shader = *sm->shader;
    auto [it, added] = shader_programs.try_emplace(shader.id());
    // The entry exists before the build starts, which is what makes a failure stick.
    Program& p = it->second;
    if (added) {
        std::string error;
        p.id = link_gl_program(vertex_stage(&shader), fragment_stage(shader.source()), &error);
        if (p.id == 0) {
            log_error("shader " + shader.name() + " does not build; drawn as the standard material: " + error);
        } else {
            find_uniforms(p);
            for (const auto& u : shader.uniforms()) {
                Program::Default d;
                d.name = u.name;
                d.type = u.type;
                const GLint l = p.loc(u.name);
                d.location = l;
                // Reads the values the program holds right after linking, before any material has
                // written to them. Later on, the same query would return whatever the last
                // material left there.
                if (l >= 0 && (u.type == "int" || u.type == "bool")) {
                    glGetUniformiv(p.id, l, &d.i);
                } else if (l >= 0 && u.type.rfind("vec", 0) == 0) {
                    glGetUniformfv(p.id, l, d.f);
                } else if (l >= 0 && u.type == "float") {
                    glGetUniformfv(p.id, l, d.f);
                }
                // Uniforms with no location are kept as well, so defaults and the value list made
                // by material_values stay in step index by index.
                p.defaults.push_back(d);
            }
        }
    }
    return p.id != 0 ? &p : &standard;
}

// Must be called with the program in use, since glUniform calls write to the current program. A
// second call for the same view returns at once: with 200 batches sharing a program, the shared
// values are sent for the first batch alone.
void GLRenderer::Impl::set_frame_uniforms(Program& p) {
    if (p.frame_uniforms_set == view_epoch) {
        return;
    }
    // Views bump view_epoch before they draw, so a new program's 0 does not match and its uniforms
    // get set.
    p.frame_uniforms_set = view_epoch;
    const FrameList& list = *f.list;
    const Environment* env = f.env;
    const Uniforms& u = p.u;
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(f.view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(f.projection));
    glUniform3fv(u.camera_position, 1, glm::value_ptr(f.camera));
    glUniform1f(u.time, f.time);
    const glm::vec3 ambient =
        env != nullptr ? glm::vec3(env->ambient_light_color.linear()) * env->ambient_light_energy : glm::vec3(0.0f);
    glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
    // Without a sun the colour is black, so the direction is just a valid unit vector for the
    // shader to work with.
    glm::vec3 sun_dir(0, -1, 0);
    glm::vec3 sun_color(0.0f);
    if (list.sun != nullptr) {
        sun_dir = list.sun->direction();
        sun_color = glm::vec3(list.sun->light_color.linear()) * list.sun->light_energy;
    }
    glUniform3fv(u.sun_direction, 1, glm::value_ptr(sun_dir));
    glUniform3fv(u.sun_color, 1, glm::value_ptr(sun_color));
    glUniform1i(u.sun_shadow, f.shadows ? 1 : 0);
    glUniformMatrix4fv(u.shadow_matrix, 1, GL_FALSE, glm::value_ptr(f.shadow_matrix));
    glUniform1i(u.shadow_map, static_cast<GLint>(SHADOW_UNIT));
    glUniform1f(u.shadow_texel, f.shadow_texel);
    glUniform1f(u.shadow_normal_bias, list.sun != nullptr ? list.sun->shadow_normal_bias : 0.0f);
    // Lights past the length of the uniform arrays are left out, in list order. With fewer lights
    // the remaining elements keep older values, and u_omni_count tells the shader how many to
    // read.
    const size_t omni = std::min(list.omni_lights.size(), u.omni_position.size());
    glUniform1i(u.omni_count, static_cast<GLint>(omni));
    for (size_t i = 0; i < omni; ++i) {
        const OmniLight3D* l = list.omni_lights[i];
        const glm::vec3 pos = l->global_position();
        // Distance fading depends on the camera, so a light's colour can differ between the main
        // view and a probe's faces.
        const float fade = l->distance_fade_at(glm::distance(pos, f.camera));
        const glm::vec3 color = glm::vec3(l->light_color.linear()) * l->light_energy * fade;
        glUniform3fv(u.omni_position[i], 1, glm::value_ptr(pos));
        glUniform3fv(u.omni_color[i], 1, glm::value_ptr(color));
        // Range and attenuation share one vec2. The attenuation is kept above zero, so 0 or a
        // negative setting is sent as 0.0001.
        glUniform2f(u.omni_range[i], l->omni_range, std::max(l->omni_attenuation, 0.0001f));
    }
    const bool fog = env != nullptr && env->fog_enabled;
    glUniform1i(u.fog, fog ? 1 : 0);
    // With fog off the detailed fog uniforms keep their old values, and u_fog is what switches
    // them out. The same pattern serves the probe uniforms below.
    if (fog) {
        glUniform3fv(u.fog_color, 1, glm::value_ptr(glm::vec3(env->fog_light_color.linear())));
        glUniform1f(u.fog_density, env->fog_density);
        glUniform1i(u.fog_height, env->fog_height_enabled ? 1 : 0);
        glUniform3f(u.fog_height_params, env->fog_height_min, env->fog_height_max, env->fog_height_density);
    }
    glUniform1i(u.tonemap, env != nullptr && env->tonemap_mode == ToneMapper::Filmic ? 1 : 0);
    glUniform1f(u.exposure, env != nullptr ? env->tonemap_exposure : 1.0f);
    glUniform1f(u.white, env != nullptr ? env->tonemap_white : 1.0f);
    // Set whether or not a probe is reflected. GL refuses a draw in which samplers of different
    // types name the same unit, and an unset cube sampler would point at unit 0, where the 2D
    // shadow map is.
    glUniform1i(u.probe_map, static_cast<GLint>(PROBE_UNIT));
    glUniform1i(u.probe, f.probe != nullptr ? 1 : 0);
    if (f.probe != nullptr) {
        glUniform3fv(u.probe_position, 1, glm::value_ptr(f.probe->position));
        glUniform3fv(u.probe_box_min, 1, glm::value_ptr(f.probe->box_min));
        glUniform3fv(u.probe_box_max, 1, glm::value_ptr(f.probe->box_max));
        glUniform1i(u.probe_box_projection, f.probe->box_projection ? 1 : 0);
        glUniform1f(u.probe_intensity, f.probe->intensity);
    }
}

// Makes one sampler object per combination of switches and shares it among textures. A bound
// sampler object overrides the texture's own filter and wrap settings, so texture_for does not set
// those and one texture can be used with several samplers.
GLuint GLRenderer::Impl::sampler_for(const Sampler& s) {
    const int key = sampler_key(s);
    auto [it, added] = samplers.try_emplace(key, 0);
    if (added) {
        glGenSamplers(1, &it->second);
        const GLuint id = it->second;
        const GLint min = s.linear ? (s.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                                   : (s.mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, min);
        glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, s.linear ? GL_LINEAR : GL_NEAREST);
        const GLint wrap = s.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap);
    }
    return it->second;
}

// Returns the GPU copy for a texture, uploading it on first use or when its revision has moved on.
// No texture, or one without levels, gives the 1×1 white texture. An upload binds to the unit that
// is active, which bind_texture has chosen beforehand.
GLuint GLRenderer::Impl::texture_for(const Texture2D* t) {
    if (t == nullptr || t->mip_count() == 0) {
        return white_texture;
    }
    auto [it, added] = textures.try_emplace(t->id());
    it->second.last_used = frame;
    if (added || it->second.revision != t->revision()) {
        if (added) {
            glGenTextures(1, &it->second.id);
        }
        it->second.revision = t->revision();
        glBindTexture(GL_TEXTURE_2D, it->second.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t level = 0; level < t->mip_count(); ++level) {
            const Image& img = t->level(level);
            // An sRGB format makes the sampler return linear values; other data is passed through
            // unchanged.
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), t->srgb() ? GL_SRGB8_ALPHA8 : GL_RGBA8, img.width,
                         img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        }
        // Tells GL where the chain ends. With 5 levels the last index is 4, and without this the
        // texture would be incomplete if the chain stops before 1×1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->mip_count() - 1));
    }
    return it->second.id;
}

// Fills the material uniforms of the program in use. Game shaders get their parameters or
// link-time defaults, while the standard program gets a StandardMaterial. A ShaderMaterial whose
// shader did not build arrives with the standard program and is drawn with default
// StandardMaterial values.
void GLRenderer::Impl::set_material(Program& p, const Material* material) {
    GLuint unit = FIRST_MATERIAL_UNIT;
    auto bind_texture = [&](GLint location, const Texture2D* texture, const Sampler& sampler) {
        // The unit is made active before texture_for runs, so an upload inside it replaces the
        // binding of this unit and not that of the shadow map or probe.
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture_for(texture));
        glBindSampler(unit, sampler_for(sampler));
        glUniform1i(location, static_cast<GLint>(unit));
        // Each texture bound for this material takes the next unit, starting again at 1 for the
        // next material.
        ++unit;
    };
    const auto* sm = dynamic_cast<const ShaderMaterial*>(material);
    if (&p != &standard && sm != nullptr) {
        glUniform1i(p.u.unshaded, sm->shader->unshaded ? 1 : 0);
        glUniform1i(p.u.additive, sm->shader->blend_mode == BlendMode::Add ? 1 : 0);
        const std::vector<const ShaderValue*>& values = material_values(p, *sm);
        // Takes the place of a parameter the material does not set, which lets the chain below run
        // without null checks.
        static const ShaderValue unset;
        for (size_t k = 0; k < p.defaults.size(); ++k) {
            const Program::Default& d = p.defaults[k];
            const GLint l = d.location;
            if (l < 0) {
                continue;
            }
            const ShaderValue& v = values[k] != nullptr ? *values[k] : unset;
            if (d.type == "sampler2D") {
                const auto* tp = std::get_if<TextureParam>(&v);
                // An unset texture still gets a unit, with the white texture and a default sampler
                // on it. Skipping it would leave the sampler uniform pointing at a unit used by
                // the previous material.
                bind_texture(l, tp != nullptr ? tp->texture.get() : nullptr, tp != nullptr ? tp->sampler : Sampler{});
            } else if (const auto* b = std::get_if<bool>(&v)) {
                glUniform1i(l, *b ? 1 : 0);
            } else if (const auto* i = std::get_if<int>(&v)) {
                // glUniform calls must match the uniform's type. A parameter stored as int 3 for a
                // float uniform is therefore sent as 3.0, and below a float 2.7 for an int uniform
                // is cut to 2.
                if (d.type == "float") {
                    glUniform1f(l, static_cast<float>(*i));
                } else {
                    glUniform1i(l, *i);
                }
            } else if (const auto* x = std::get_if<float>(&v)) {
                if (d.type == "int" || d.type == "bool") {
                    glUniform1i(l, static_cast<GLint>(*x));
                } else {
                    glUniform1f(l, *x);
                }
            } else if (const auto* v2 = std::get_if<glm::vec2>(&v)) {
                glUniform2fv(l, 1, glm::value_ptr(*v2));
            } else if (const auto* v3 = std::get_if<glm::vec3>(&v)) {
                glUniform3fv(l, 1, glm::value_ptr(*v3));
            } else if (const auto* v4 = std::get_if<glm::vec4>(&v)) {
                glUniform4fv(l, 1, glm::value_ptr(*v4));
            } else if (const auto* c = std::get_if<Color>(&v)) {
                // Shaders compute in linear light, so colours are converted here. A vec3 uniform
                // takes the first three components and drops alpha.
                const glm::vec4 lin = c->linear();
                if (d.type == "vec3") {
                    glUniform3fv(l, 1, glm::value_ptr(glm::vec3(lin)));
                } else {
                    glUniform4fv(l, 1, glm::value_ptr(lin));
                }
            } else if (d.type == "int" || d.type == "bool") {
                glUniform1i(l, d.i);
            } else if (d.type == "float") {
                glUniform1f(l, d.f[0]);
            } else if (d.type == "vec2") {
                glUniform2fv(l, 1, d.f);
            } else if (d.type == "vec3") {
                glUniform3fv(l, 1, d.f);
            } else if (d.type == "vec4") {
                glUniform4fv(l, 1, d.f);
            }
        }
        return;
    }
    const auto* std_mat = dynamic_cast<const StandardMaterial*>(material);
    static const StandardMaterial fallback;
    // Covers a null material and types other than StandardMaterial, both drawn with the defaults
    // of StandardMaterial.
    const StandardMaterial& m = std_mat != nullptr ? *std_mat : fallback;
    const Uniforms& u = p.u;
    glUniform4fv(u.albedo, 1, glm::value_ptr(m.albedo_color.linear()));
    glUniform1i(u.use_texture, m.albedo_texture ? 1 : 0);
    // Bound even without a texture, so the sampler points at a valid unit; u_use_texture says
    // whether there is one.
    bind_texture(u.albedo_texture, m.albedo_texture.get(), m.albedo_sampler);
    glUniform1i(u.vertex_color, m.vertex_color_use_as_albedo ? 1 : 0);
    glUniform2fv(u.uv_scale, 1, glm::value_ptr(m.uv_scale));
    glUniform1f(u.roughness, m.roughness);
    glUniform1f(u.metallic, m.metallic);
    const glm::vec3 emission =
        m.emission_enabled ? glm::vec3(m.emission.linear()) * m.emission_energy_multiplier : glm::vec3(0.0f);
    glUniform3fv(u.emission, 1, glm::value_ptr(emission));
    glUniform1i(u.unshaded, m.unshaded ? 1 : 0);
    glUniform1i(u.additive, 0);
}

// Looks up the material's parameters by name once per revision and returns pointers in the order
// of p.defaults. The pointers lead into the material's own parameter map, and the returned list
// belongs to the cache, so use it before calling this again for the same program.
const std::vector<const ShaderValue*>& GLRenderer::Impl::material_values(Program& p, const ShaderMaterial& m) {
    // Entries of materials long gone are let go now and then; the next use finds its values again.
    constexpr size_t KEPT_MATERIALS = 1024;
    // Has to come before the lookup below, since clearing afterwards would destroy the entry being
    // returned.
    if (p.material_values.size() > KEPT_MATERIALS) {
        p.material_values.clear();
    }
    Program::MaterialValues& cached = p.material_values[&m];
    // The size check catches a new entry whose revision of 0 happens to equal the material's. If
    // the shader has no uniforms both sizes are 0, and the empty list is then the right answer.
    if (cached.revision != m.parameters_revision() || cached.values.size() != p.defaults.size()) {
        cached.revision = m.parameters_revision();
        cached.values.clear();
        for (const Program::Default& d : p.defaults) {
            const auto it = m.parameters().find(d.name);
            cached.values.push_back(it != m.parameters().end() ? &it->second : nullptr);
        }
    }
    return cached.values;
}

// Returns the GPU copy of a mesh and rebuilds all its surfaces when the revision has changed. Each
// surface becomes one interleaved vertex buffer, an optional index buffer and a vertex array that
// remembers both.
GpuMesh& GLRenderer::Impl::mesh_for(const Mesh* mesh) {
    GpuMesh& g = meshes[mesh->id()];
    g.last_used = frame;
    if (g.revision == mesh->revision()) {
        return g;
    }
    // Frees the buffers of the previous revision; for a new entry the list is empty and nothing
    // happens.
    release(g);
    g.revision = mesh->revision();
    std::vector<float> data;
    for (const auto& surface : mesh->surfaces()) {
        const MeshArrays& a = surface.arrays;
        const bool skinned = a.skinned();
        const GLsizei floats = skinned ? SKINNED_VERTEX_FLOATS : VERTEX_FLOATS;
        data.clear();
        data.reserve(a.positions.size() * static_cast<size_t>(floats));
        for (size_t i = 0; i < a.positions.size(); ++i) {
            // Missing attributes get neutral values: an upward normal, zero coordinates and white.
            // An array that is present is read by vertex index, so it has to be at least as long
            // as positions.
            const glm::vec3 n = a.normals.empty() ? glm::vec3(0, 1, 0) : a.normals[i];
            const glm::vec2 uv = a.uvs.empty() ? glm::vec2(0.0f) : a.uvs[i];
            const glm::vec2 uv2 = a.uv2s.empty() ? glm::vec2(0.0f) : a.uv2s[i];
            const glm::vec4 c = a.colors.empty() ? glm::vec4(1.0f) : a.colors[i];
            const glm::vec3& p = a.positions[i];
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, uv2.x, uv2.y, c.r, c.g, c.b, c.a});
            if (skinned) {
                // Joint indices are stored as floats, so that the whole vertex is one type and all
                // attributes can be declared as GL_FLOAT.
                const glm::vec4 j(a.joints[i]);
                const glm::vec4& w = a.weights[i];
                data.insert(data.end(), {j.x, j.y, j.z, j.w, w.x, w.y, w.z, w.w});
            }
        }
        GpuSurface s;
        glGenVertexArrays(1, &s.vao);
        glBindVertexArray(s.vao);
        glGenBuffers(1, &s.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = floats * static_cast<GLsizei>(sizeof(float));
        auto attrib = [&](GLuint index, GLint size, size_t offset_floats) {
            glEnableVertexAttribArray(index);
            // Stores the array buffer bound at this moment in the vertex array, so the surface's
            // vbo must still be bound. The uv, for example, starts 6 floats in, at byte 24 of each
            // vertex.
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset_floats * sizeof(float)));
        };
        attrib(ATTR_POSITION, 3, 0);
        attrib(ATTR_NORMAL, 3, 3);
        attrib(ATTR_UV, 2, 6);
        attrib(ATTR_UV2, 2, 8);
        attrib(ATTR_COLOR, 4, 10);
        if (skinned) {
            attrib(ATTR_JOINTS, 4, VERTEX_FLOATS);
            attrib(ATTR_WEIGHTS, 4, VERTEX_FLOATS + 4);
        }
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(ATTR_MODEL + i);
            // A divisor of 1 advances the attribute per instance and not per vertex. The pointers
            // themselves are not set here: they depend on the batch, and draw_batch supplies them
            // before each draw.
            glVertexAttribDivisor(ATTR_MODEL + i, 1);
        }
        for (GLuint i : {ATTR_INSTANCE_COLOR, ATTR_CUSTOM, ATTR_FADE}) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        s.indexed = a.indexed();
        if (s.indexed) {
            glGenBuffers(1, &s.ebo);
            // The index buffer binding is part of the vertex array, so it has to be bound while
            // s.vao is; draw_batch then needs to bind the vertex array alone.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.indices.size() * sizeof(uint32_t)),
                         a.indices.data(), GL_STATIC_DRAW);
            s.count = static_cast<GLsizei>(a.indices.size());
        } else {
            s.count = static_cast<GLsizei>(a.positions.size());
        }
        g.surfaces.push_back(s);
    }
    // Unbound so that a later index buffer binding elsewhere cannot change the last surface's
    // vertex array.
    glBindVertexArray(0);
    return g;
}

// Remembers the outcome for a size and requested count, failures included. Asking again with the
// same pair costs nothing and does not log again; a new size or count tries afresh.
bool GLRenderer::Impl::ensure_targets(ViewTargets& t, glm::ivec2 size, int requested) {
    requested = std::max(requested, 0);
    if (size == t.size && requested == t.requested) {
        return t.samples >= 0;
    }
    t.size = size;
    // Keeps the count as asked for, before the limit is applied. Storing the limited one would
    // make the comparison above fail each frame on a driver that gives less.
    t.requested = requested;
    const int samples = std::min(requested, std::max(max_samples, 0));
    if (t.fbo == 0) {
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
        glGenFramebuffers(1, &t.resolve_fbo);
        glGenTextures(1, &t.resolve_color);
    }
    glBindTexture(GL_TEXTURE_2D, t.resolve_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.resolve_color, 0);
    const bool resolve_complete = draw_framebuffer_complete();
    // A driver may refuse a sample count, for a format or a size, or beyond its limit: halve it until one is
    // taken in full.
    t.samples = -1;
    // With 8 asked for and a driver limit of 4, the loop tries 4, 2, 1 and 0 and stops at the
    // first that works. The loop is skipped when the resolve target itself was refused, since no
    // sample count would help then.
    for (int tried = samples; resolve_complete; tried /= 2) {
        if (allocate_view(t, size, tried)) {
            t.samples = tried;
            break;
        }
        if (tried == 0) {
            break;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (t.samples < 0) {
        log_error("no 3D view: the driver takes no framebuffer of " + std::to_string(size.x) + "x" +
                  std::to_string(size.y));
    } else if (t.samples != requested) {
        log_warning("3D view: " + std::to_string(requested) + " samples refused, drawing with " +
                    std::to_string(t.samples));
    }
    return t.samples >= 0;
}

// Gives both renderbuffers new storage at this count and checks that the result can be drawn to.
// May be called repeatedly on the same objects, as each call replaces the earlier storage.
bool GLRenderer::Impl::allocate_view(ViewTargets& t, glm::ivec2 size, int samples) {
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // Some drivers take a count they cannot give without an error and allocate fewer samples, or none.
    const auto samples_of = [](GLuint renderbuffer) {
        GLint taken = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &taken);
        return taken;
    };
    // More samples than asked for are accepted, as GL may round a count up. With samples at 0 the
    // test holds by itself.
    const bool all_samples = samples_of(t.color) >= samples && samples_of(t.depth) >= samples;
    // The framebuffer check stands first so that it runs in any case and collects the errors of a
    // refused allocation; otherwise they would be blamed on the next attempt.
    return draw_framebuffer_complete() && all_samples;
}

// Caches its result by size as ensure_targets does, so a refused map is reported once and not
// retried until another size is asked for.
bool GLRenderer::Impl::ensure_shadow(int size) {
    if (size == shadow_size) {
        return shadow_complete;
    }
    shadow_size = size;
    if (shadow_fbo == 0) {
        glGenFramebuffers(1, &shadow_fbo);
        glGenTextures(1, &shadow_texture);
    }
    glBindTexture(GL_TEXTURE_2D, shadow_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Linear filtering on a comparing texture blends the results of neighbouring comparisons,
    // which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture, 0);
    // The framebuffer has depth and no colour attachment. These settings belong to the framebuffer
    // object and tell GL that no colour buffer is to be written or read.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadow_complete = draw_framebuffer_complete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadow_complete) {
        log_error("no sun shadows: the driver takes no " + std::to_string(size) + " px shadow map");
    }
    return shadow_complete;
}

// Adds one source per batch in the order casters, opaque, transparent, and the draw functions find
// theirs by that order. With 2 casters, 3 opaque and 1 transparent batch, the indices are 0–1, 2–4
// and 5.
void GLRenderer::Impl::upload_instances(const FrameList& list, std::vector<InstanceSource>& sources) {
    // Starts over for each view. The count that reaches the frame's statistics is the main view's,
    // because probe faces upload before it.
    instances_uploaded = 0;
    size_t total = 0;
    for (const auto* batches : {&list.shadow_casters, &list.opaque, &list.transparent}) {
        for (const Batch& b : *batches) {
            // Batches with a retained buffer are left out, as sync_instances keeps their records
            // in a buffer of their own.
            total += b.buffer == nullptr ? b.instances.size() : 0;
        }
    }
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(total * sizeof(InstanceData));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    if (bytes > instance_capacity) {
        // At least doubling keeps a slowly growing scene from changing the size each frame. From
        // 1000 bytes, a need of 1200 gives 2000.
        instance_capacity = std::max<GLsizeiptr>(bytes, instance_capacity * 2);
    }
    if (total > 0) {
        // Orphaning the old storage lets the driver keep drawing from it while this frame's data goes in.
        glBufferData(GL_ARRAY_BUFFER, instance_capacity, nullptr, GL_STREAM_DRAW);
    }
    GLintptr at = 0;
    for (const auto* batches : {&list.shadow_casters, &list.opaque, &list.transparent}) {
        for (const Batch& b : *batches) {
            if (b.buffer != nullptr) {
                const GLuint vbo = sync_instances(*b.buffer);
                sources.push_back({vbo, static_cast<GLintptr>(b.first * sizeof(InstanceData))});
                continue;
            }
            // Bound again for each streamed batch because sync_instances may have left another
            // buffer bound.
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            // An empty batch gets a source too; leaving it out would shift the sources of the
            // batches after it.
            sources.push_back({instance_vbo, at});
            const GLsizeiptr size = static_cast<GLsizeiptr>(b.instances.size() * sizeof(InstanceData));
            if (size > 0) {
                glBufferSubData(GL_ARRAY_BUFFER, at, size, b.instances.data());
                instances_uploaded += static_cast<int>(b.instances.size());
            }
            at += size;
        }
    }
}

// Sends just the changed records when the copy is exactly one version behind and has room for what
// is drawn. In other cases, such as a new buffer or a skipped version, it sends all drawn records,
// since the written list describes one step alone.
GLuint GLRenderer::Impl::sync_instances(const InstanceBuffer& buffer) {
    auto [it, added] = instance_buffers.try_emplace(buffer.id);
    GpuInstances& g = it->second;
    g.last_used = frame;
    if (added) {
        glGenBuffers(1, &g.vbo);
    }
    if (g.version == buffer.version) {
        return g.vbo;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // Records past the drawn count are not sent, and the minimum keeps reads inside the vector.
    const size_t drawn = std::min(buffer.drawn, buffer.records.size());
    const bool follows = g.version + 1 == buffer.version && drawn <= g.capacity;
    g.version = buffer.version;
    if (!follows) {
        // Room to grow, so that a few more nodes coming into view do not send the whole buffer again.
        if (drawn > g.capacity) {
            // Half as much again, and at least 64 records: 100 drawn records reserve 150, and 10
            // reserve 64.
            g.capacity = std::max(drawn + drawn / 2, size_t{64});
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.capacity * sizeof(InstanceData)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        if (drawn > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(drawn * sizeof(InstanceData)),
                            buffer.records.data());
        }
        instances_uploaded += static_cast<int>(drawn);
        return g.vbo;
    }
    // Runs of written positions, each sent in one call.
    const std::vector<uint32_t>& w = buffer.written;
    // With written positions 3, 4, 5 and 9 the runs are 3–5 and 9. If 5 records are drawn, the
    // first run is cut to positions 3 and 4 and the second is skipped.
    for (size_t i = 0; i < w.size();) {
        size_t j = i + 1;
        while (j < w.size() && w[j] == w[j - 1] + 1) {
            ++j;
        }
        const uint32_t from = w[i];
        const auto n = static_cast<GLsizeiptr>(w[j - 1] - from + 1);
        if (from < drawn) {
            const GLsizeiptr count = std::min<GLsizeiptr>(n, static_cast<GLsizeiptr>(drawn - from));
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(InstanceData)),
                            count * static_cast<GLsizeiptr>(sizeof(InstanceData)), buffer.records.data() + from);
            instances_uploaded += static_cast<int>(count);
        }
        i = j;
    }
    return g.vbo;
}

// Sends as many palette matrices as the driver can hold and leaves them bound on SKIN_UNIT for the
// draws that follow. It must run before a view's batches are drawn, as draw_batch compares
// palettes with the number uploaded here.
void GLRenderer::Impl::upload_skin(const FrameList& list) {
    const size_t count = std::min(list.skin_matrices.size(), skin_matrices_max);
    if (count < list.skin_matrices.size() && !skin_overflow_logged) {
        skin_overflow_logged = true;
        log_warning("skinning: the driver's buffer textures hold " + std::to_string(skin_matrices_max) + " matrices, " +
                    std::to_string(list.skin_matrices.size() - count) + " drawn at rest (said once)");
    }
    skin_matrices_uploaded = static_cast<int>(count);
    // Room for at least one matrix, so the buffer behind the texture is not empty in a view
    // without skinned meshes.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(std::max<size_t>(count, 1) * sizeof(glm::mat4));
    glBindBuffer(GL_TEXTURE_BUFFER, skin_buffer);
    if (bytes > skin_capacity) {
        skin_capacity = std::max<GLsizeiptr>(bytes, skin_capacity * 2);
    }
    // Allocating again at full size drops the old contents, so the driver need not wait for draws
    // that still read them.
    glBufferData(GL_TEXTURE_BUFFER, skin_capacity, nullptr, GL_STREAM_DRAW);
    if (count > 0) {
        glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(glm::mat4)),
                        list.skin_matrices.data());
    }
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0 + SKIN_UNIT);
    glBindTexture(GL_TEXTURE_BUFFER, skin_texture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, skin_buffer);
}

// Draws one batch with the program already in use, for the shadow map as well as the forward
// passes. It fetches or builds the mesh first and returns without drawing if the surface index is
// past the mesh's surfaces or there are no instances.
void GLRenderer::Impl::draw_batch(Program& p, const Batch& b, InstanceSource source) {
    GpuMesh& g = mesh_for(b.mesh);
    if (b.surface >= g.surfaces.size() || b.instance_count() == 0) {
        return;
    }
    const GpuSurface& s = g.surfaces[b.surface];
    // The whole palette has to be uploaded. If 16384 matrices went up, a palette of 10 starting at
    // 16380 would end at 16390, so that batch is drawn unskinned.
    const bool skinned = b.skin_offset >= 0 && b.skin_offset + b.skin_count <= skin_matrices_uploaded;
    // Set for unskinned batches too: left at its default, this buffer sampler would share unit 0
    // with the shadow sampler, and GL rejects a draw with two sampler types on one unit.
    glUniform1i(p.u.skin_matrices, static_cast<GLint>(SKIN_UNIT));
    glUniform1i(p.u.skin_offset, skinned ? b.skin_offset : -1);
    glUniform1i(p.u.skin_count, skinned ? b.skin_count : 0);
    glBindVertexArray(s.vao);
    // glVertexAttribPointer takes the buffer from this binding, so it has to come before the
    // pointers. They are set again for each draw because batches share a surface's vertex array
    // but keep their instances in different places.
    glBindBuffer(GL_ARRAY_BUFFER, source.vbo);
    const GLintptr offset = source.offset;
    const GLsizei stride = sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i) {
        // One matrix column of four floats per location. Column 2, for example, starts 32 bytes
        // into the matrix.
        glVertexAttribPointer(ATTR_MODEL + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset + offsetof(InstanceData, model) + i * 16));
    }
    glVertexAttribPointer(ATTR_INSTANCE_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + offsetof(InstanceData, color)));
    glVertexAttribPointer(ATTR_CUSTOM, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + offsetof(InstanceData, custom)));
    glVertexAttribPointer(ATTR_FADE, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + offsetof(InstanceData, fade)));
    const auto n = static_cast<GLsizei>(b.instance_count());
    if (s.indexed) {
        // The index type matches the uint32_t indices uploaded by mesh_for, and the null pointer
        // means the start of the bound index buffer.
        glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, nullptr, n);
    } else {
        glDrawArraysInstanced(GL_TRIANGLES, 0, s.count, n);
    }
}

// Looks through the caches once in 120 frames and not each time, so an unused resource can stay
// somewhat longer than the idle limit.
void GLRenderer::Impl::release_unused() {
    if (frame % 120 != 0) {
        return;
    }
    release_idle(meshes, frame, UNUSED_FRAMES_BEFORE_RELEASE, release);
    release_idle(textures, frame, UNUSED_FRAMES_BEFORE_RELEASE, release_texture);
    release_idle(instance_buffers, frame, UNUSED_FRAMES_BEFORE_RELEASE, release_instances);
}

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}

GLRenderer::~GLRenderer() = default;

void GLRenderer::attach(SceneTree& tree) {
    attach_canvas(*this, tree);
}

// Returns null on failure. The half-built renderer is destroyed on the way out, and the reason is
// handed on if the caller passed a place for it. The GL context must be current, as init makes GL
// calls straight away.
std::unique_ptr<GLRenderer> GLRenderer::create(std::string* error) {
    std::string reason;
    std::unique_ptr<GLRenderer> renderer(new GLRenderer());
    if (!renderer->impl_->init(&reason)) {
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    return renderer;
}

namespace {

void apply_cull(CullMode mode) {
    if (mode == CullMode::Disabled) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // Switches between front and back face removal; the choice rests on reset_state having set
        // counter-clockwise faces as front.
        glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
}

// The state the passes rely on without setting it each time; the last frame's overlay pass may have
// changed any of it.
void reset_state() {
    // Reflections looked up across a cube map's face edges blend both faces.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // The scissor rectangle also cuts off glClear and framebuffer blits, so one left on would
    // leave parts of the frame undrawn.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The passes write values already encoded as sRGB; with this switched on, writing to an sRGB
    // target such as a probe's cube map would encode them a second time.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // These shape how GL reads pixel rows from memory. Textures are uploaded from tightly packed
    // images, which leftover values would skew.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// The sky mode gets the default colour as well, because the sky is drawn over it.
Color background_of(const Environment* env) {
    return env != nullptr && env->background_mode == BackgroundMode::Color ? env->background_color : DEFAULT_BACKGROUND;
}

bool no_depth_test(const Material* m) {
    const auto* s = dynamic_cast<const StandardMaterial*>(m);
    return s != nullptr && s->no_depth_test;
}

// A missing shader or another material type is blended in the ordinary way.
BlendMode blend_of(const Material* m) {
    const auto* s = dynamic_cast<const ShaderMaterial*>(m);
    return s != nullptr && s->shader ? s->shader->blend_mode : BlendMode::Mix;
}

void apply_blend(BlendMode mode) {
    if (mode == BlendMode::Add) {
        // The destination's alpha is left as it is: the frame is opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        // Colour is mixed by the source's alpha, while alpha itself builds up coverage. Over an
        // empty background, a layer of 0.5 gives 0.5 and a second one gives 0.5 + 0.5 × 0.5 =
        // 0.75, which is what a transparent off-screen picture needs.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// A blended surface whose shader writes depth as an opaque one does.
bool blended_depth_write(const Material* m) {
    const auto* s = dynamic_cast<const ShaderMaterial*>(m);
    return s != nullptr && s->shader && s->shader->depth_write;
}

} // namespace

// Clears the window's framebuffer, draws the 3D view into it and then the overlay on top. The
// clear comes first, so the background is there even if the 3D view is switched off, has no camera
// or gets no framebuffer.
void GLRenderer::render(const RenderScene& scene, const Camera3D* camera, glm::ivec2 output) {
    Impl& d = *impl_;
    ++d.frame;
    d.output = output;
    // The statistics are reset each frame except for the running frame count, which is carried
    // across.
    const uint64_t frames = stats_.frames + 1;
    stats_ = {};
    stats_.frames = frames;
    // A window without area, as when minimised, still counts as a frame but draws nothing, not
    // even the overlay.
    if (output.x <= 0 || output.y <= 0) {
        return;
    }
    const Environment* env = scene.environment();
    const Color background = background_of(env);

    reset_state();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, output.x, output.y);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera != nullptr && scene.is_3d_enabled()) {
        render_3d(scene, *camera, output);
    }
    if (overlay_) {
        // The overlay starts from a known state: the window's framebuffer at full size, with
        // depth, culling and blending off and no program or vertex array bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, output.x, output.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(0);
        glBindVertexArray(0);
        overlay_(output.x, output.y);
    }
}

void GLRenderer::set_overlay_pass(OverlayPass pass) {
    overlay_ = std::move(pass);
}

// Draws the main view in a fixed order: probe captures, uploads, shadow map, view framebuffer,
// sky, passes, labels, then the copy to the output. The captures reuse the per-view values and the
// stream buffer, so they have to be finished before the main view fills either.
void GLRenderer::render_3d(const RenderScene& scene, const Camera3D& camera, glm::ivec2 output) {
    Impl& d = *impl_;
    const uint64_t frames = stats_.frames;
    const Environment* env = scene.environment();

    const float scale = std::clamp(settings.scale, 0.1f, 2.0f);
    // Scaled from the output and rounded: 1920×1080 at 0.5 gives 960×540. At least one pixel per
    // side remains, since a tiny output could otherwise round to 0.
    const glm::ivec2 size = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(output) * scale)));

    const FrameList list = d.draw_cache.build(scene, camera, glm::vec2(size), settings);
    // Before this frame's instances go up: a capture sends its own through the same stream buffer.
    const int probe_renders = d.capture_probes(scene, camera, settings);
    // The captures have filled programs with their own cameras; a new epoch makes each program
    // take the main view's values.
    ++d.view_epoch;
    // Removes what the last captured face left behind, and turns shadows off until draw_shadow_map
    // has succeeded.
    d.f = {};
    d.f.probe = d.probe;
    d.f.list = &list;
    d.f.env = env;
    d.f.view = list.view;
    d.f.projection = list.projection;
    d.f.camera = list.camera_position;
    // Shader time is the tree's processed time in seconds, so effects keep their speed at any frame rate.
    d.f.time = static_cast<float>(scene.tree().process_time());

    std::vector<InstanceSource> sources;
    d.upload_instances(list, sources);
    d.upload_skin(list);
    if (list.sun_shadows && !list.shadow_casters.empty()) {
        // Sets the shadow matrix and flag in d.f, so it has to run before the forward passes read
        // them. If the map cannot be made, the flag stays off and the view is drawn without sun
        // shadows.
        d.draw_shadow_map(list, camera, std::max(256, settings.shadow_map_size), sources);
    }

    if (!d.ensure_targets(d.view_targets, size, settings.msaa)) {
        // No 3D view this frame, and the log says why: the output keeps the background it was cleared to,
        // and resources no frame draws are still let go.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, output.x, output.y);
        d.release_unused();
        return;
    }
    const int samples = d.view_targets.samples;
    // Bound only now: making the targets binds textures too, which would replace the map on its unit.
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, d.f.shadows ? d.shadow_texture : d.dummy_shadow);
    // With no sampler object on the unit, the shadow texture's own settings apply, among them the
    // depth comparison its sampler relies on.
    glBindSampler(SHADOW_UNIT, 0);
    glActiveTexture(GL_TEXTURE0 + PROBE_UNIT);
    glBindTexture(GL_TEXTURE_CUBE_MAP, d.probe != nullptr ? d.probe->cube : d.dummy_cube);
    glBindSampler(PROBE_UNIT, 0);
    // The shadow pass and the making of targets change the framebuffer binding, so the view's own
    // is bound here, after both.
    glBindFramebuffer(GL_FRAMEBUFFER, d.view_targets.fbo);
    glViewport(0, 0, size.x, size.y);
    const Color background = background_of(env);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (samples > 0) {
        glEnable(GL_MULTISAMPLE);
    }
    if (env != nullptr && env->background_mode == BackgroundMode::Sky) {
        d.draw_sky(*env, list);
    }
    // The casters' sources come first in the list, so the first opaque batch is found right after
    // them.
    d.draw_passes(list, sources, list.shadow_casters.size());
    if (label_pass_ && !list.labels.empty()) {
        // Called while the view's framebuffer is still bound, so labels drawn into it are resolved
        // and scaled together with the view.
        label_pass_(list, size.x, size.y);
    }
    d.present(size, samples, output);

    // The list's statistics replace the whole struct, so the frame count and the renderer's own
    // figures are put back after it.
    stats_ = list.stats;
    stats_.frames = frames;
    stats_.instances_uploaded = d.instances_uploaded;
    stats_.probe_renders = probe_renders;
    d.release_unused();
}

int GLRenderer::Impl::capture_probes(const RenderScene& scene, const Camera3D& camera, const RenderSettings& settings) {
    const std::vector<ReflectionProbe*>& probes = scene.probes();
    // Captures are matched by address alone, without looking into the probe, because a probe that
    // has left the scene may no longer exist.
    for (auto it = probe_captures.begin(); it != probe_captures.end();) {
        if (std::find(probes.begin(), probes.end(), it->first) == probes.end()) {
            glDeleteTextures(1, &it->second.cube);
            it = probe_captures.erase(it);
        } else {
            ++it;
        }
    }
    // Cleared because the loop above may have erased the capture it pointed at. It is chosen again
    // after all captures are drawn.
    probe = nullptr;
    int drawn = 0;
    for (ReflectionProbe* p : probes) {
        if (!p->wants_render()) {
            continue;
        }
        // A probe without a distance limit of its own sees as far as the main camera.
        const float far = p->max_distance > 0.0f ? p->max_distance : camera.far;
        // The map entry is made here on the first capture. Adding entries does not move existing
        // ones, so references to captures stay valid.
        capture_probe(scene, *p, probe_captures[p], far, settings);
        p->mark_rendered();
        ++drawn;
    }
    // The main view reflects the nearest shown probe that has a capture.
    float nearest = 0.0f;
    for (ReflectionProbe* p : probes) {
        const auto it = probe_captures.find(p);
        if (it == probe_captures.end() || !p->is_visible_in_tree()) {
            continue;
        }
        const float d = glm::distance(p->global_position(), camera.global_position());
        // The null test accepts the first candidate whatever its distance, so the starting value
        // of nearest does not matter. At equal distances the earlier probe is kept.
        if (probe == nullptr || d < nearest) {
            probe = &it->second;
            nearest = d;
        }
    }
    return drawn;
}

// Draws the scene six times from the probe's capture point into the faces of its cube map and then
// makes the mip levels. It overwrites the per-view values in f and uses the stream buffer, so a
// caller must set up its own view afterwards.
void GLRenderer::Impl::capture_probe(const RenderScene& scene, ReflectionProbe& p, ProbeCapture& capture, float far,
                                     const RenderSettings& settings) {
    if (probe_fbo == 0) {
        glGenFramebuffers(1, &probe_fbo);
        glGenRenderbuffers(1, &probe_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, probe_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, PROBE_MAP_SIZE, PROBE_MAP_SIZE);
    }
    if (capture.cube == 0) {
        glGenTextures(1, &capture.cube);
        glBindTexture(GL_TEXTURE_CUBE_MAP, capture.cube);
        // The passes write sRGB values; an sRGB map gives them back in linear light.
        for (GLenum face = 0; face < 6; ++face) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_SRGB8_ALPHA8, PROBE_MAP_SIZE, PROBE_MAP_SIZE, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        // A rough surface reflects a blurred capture: the map's mip levels, made after each capture.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, PROBE_MAP_LEVELS - 1);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    const Transform3D& t = p.global_transform();
    // The absolute value keeps the box's minimum below its maximum for negative sizes as well. A
    // size of (10, 4, -6) gives half extents of (5, 2, 3).
    const glm::vec3 half = glm::abs(p.size) * 0.5f;
    // The capture point and the box are kept apart: the box is centred on the probe's origin,
    // while the picture is taken from capture_position().
    capture.position = p.capture_position();
    capture.box_min = t.origin - half;
    capture.box_max = t.origin + half;
    capture.box_projection = p.box_projection;
    capture.intensity = p.intensity;

    // The six views of a cube map: where each face looks and which way is up in it.
    static const glm::vec3 FORWARD[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const glm::vec3 UP[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    RenderSettings face_settings = settings;
    face_settings.shadows = false;
    Camera3D eye;
    // Six square views of 90 degrees meet exactly at their edges and cover all directions.
    eye.fov = 90.0f;
    eye.near = 0.1f;
    // Keeps the far plane beyond the near one at 0.1, even for a very short probe distance.
    eye.far = std::max(far, 0.2f);
    eye.cull_mask = p.cull_mask;
    const Color background = background_of(scene.environment());
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, dummy_shadow);
    glBindSampler(SHADOW_UNIT, 0);
    glActiveTexture(GL_TEXTURE0 + PROBE_UNIT);
    // The probe's own cube map must not be readable while its faces are drawn into, so the black
    // one is bound for the whole loop.
    glBindTexture(GL_TEXTURE_CUBE_MAP, dummy_cube);
    for (GLenum face = 0; face < 6; ++face) {
        eye.look_at_from_position(capture.position, capture.position + FORWARD[face], UP[face]);
        const FrameList list = build_frame_list(scene, eye, glm::vec2(PROBE_MAP_SIZE), face_settings);
        // Each face has its own camera, so the shared uniforms have to be sent again for each of
        // the six.
        ++view_epoch;
        const Environment* env = scene.environment();
        f = {};
        // The list lives for one turn of the loop; the next turn, or the caller's view, replaces
        // this pointer before it is read again.
        f.list = &list;
        f.env = env;
        f.view = list.view;
        f.projection = list.projection;
        f.camera = list.camera_position;
        f.time = static_cast<float>(scene.tree().process_time());
        std::vector<InstanceSource> sources;
        upload_instances(list, sources);
        upload_skin(list);
        glBindFramebuffer(GL_FRAMEBUFFER, probe_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                               capture.cube, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, probe_depth);
        glViewport(0, 0, PROBE_MAP_SIZE, PROBE_MAP_SIZE);
        glClearColor(background.r, background.g, background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (env != nullptr && env->background_mode == BackgroundMode::Sky) {
            draw_sky(*env, list);
        }
        draw_passes(list, sources, list.shadow_casters.size());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0 + PROBE_UNIT);
    glBindTexture(GL_TEXTURE_CUBE_MAP, capture.cube);
    // Needs all six faces drawn, as the smaller levels are averaged from them. The framebuffer was
    // unbound before, so the map is no longer a drawing target.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, dummy_cube);
}

// Fits a square sun view around the stretch in front of the camera and draws the casters' depth
// into it. It turns on f.shadows only once the map is available; until then the forward passes see
// no shadows.
void GLRenderer::Impl::draw_shadow_map(const FrameList& list, const Camera3D& camera, int map_size,
                                       const std::vector<InstanceSource>& sources) {
    // An orthographic view from the sun over the part of the world in front of the camera.
    if (!ensure_shadow(map_size)) {
        return;
    }
    const float reach = std::max(list.sun->directional_shadow_max_distance, 1.0f);
    // A shadow distance of 100 gives a radius of 51 around a centre 50 units ahead of the camera,
    // one unit more than half the distance.
    const float radius = reach * 0.5f + 1.0f;
    // Cameras look along their negative z axis, the opposite of the third basis column.
    const glm::vec3 forward = -glm::normalize(camera.global_transform().basis[2]);
    const glm::vec3 centre = list.camera_position + forward * (reach * 0.5f);
    const glm::vec3 dir = list.sun->direction();
    // lookAt needs an up vector that is not parallel to the view direction, so an almost vertical
    // sun uses z in place of y.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands 100 units further back than the radius, so casters between the sun and the
    // visible stretch are included. With a radius of 51 it is 151 units from the centre, and the
    // far plane at 302 reaches just as far behind it.
    glm::mat4 light_view = glm::lookAt(centre - dir * (radius + 100.0f), centre, up);
    // Snap to whole texels so the shadows stand still while the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(shadow_size);
    const glm::vec4 origin = light_view * glm::vec4(0, 0, 0, 1);
    // The world origin is moved to the nearest whole texel of the map. With texels of 0.05, an
    // origin at 0.12 goes to 0.10, and the whole view shifts by -0.02 with it.
    const glm::vec2 snapped = glm::round(glm::vec2(origin) / texel) * texel;
    light_view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) * light_view;
    const glm::mat4 light_projection = glm::ortho(-radius, radius, -radius, radius, 0.1f, 2.0f * radius + 200.0f);
    const glm::mat4 light_vp = light_projection * light_view;
    // Maps clip space to texture space, from -1..1 to 0..1 on each axis: -1 becomes 0 and 1
    // becomes 1. Columns are listed one after another, so the last four numbers are the offset.
    const glm::mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f);
    f.shadow_matrix = bias * light_vp;
    f.shadows = true;
    f.shadow_texel = texel;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, shadow_size, shadow_size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun, so that a lit surface does not shade
    // itself through rounding. It is switched off after the casters because it would also shift
    // the depths of the forward passes.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadow.id);
    glUniformMatrix4fv(shadow.loc("u_light_view_projection"), 1, GL_FALSE, glm::value_ptr(light_vp));
    // The casters' sources come first.
    for (size_t i = 0; i < list.shadow_casters.size(); ++i) {
        const Batch& b = list.shadow_casters[i];
        // Casters marked as double-sided are drawn from both sides, so thin geometry facing away
        // from the sun still leaves a shadow.
        apply_cull(b.double_sided_shadow ? CullMode::Disabled : CullMode::Back);
        draw_batch(shadow, b, sources[i]);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Comes before the passes and neither tests nor writes depth, so whatever is drawn later covers it
// whatever its distance.
void GLRenderer::Impl::draw_sky(const Environment& env, const FrameList& list) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(sky.id);
    // Takes points on the screen back into the world, from which a view direction per pixel can be
    // found.
    const glm::mat4 inverse_vp = glm::inverse(list.projection * list.view);
    glUniformMatrix4fv(sky.loc("u_inverse_view_projection"), 1, GL_FALSE, glm::value_ptr(inverse_vp));
    glUniform3fv(sky.loc("u_sky_top"), 1, glm::value_ptr(glm::vec3(env.sky_top_color.linear())));
    glUniform3fv(sky.loc("u_sky_horizon"), 1, glm::value_ptr(glm::vec3(env.sky_horizon_color.linear())));
    glUniform3fv(sky.loc("u_ground"), 1, glm::value_ptr(glm::vec3(env.ground_bottom_color.linear())));
    glUniform3fv(sky.loc("u_ground_horizon"), 1, glm::value_ptr(glm::vec3(env.ground_horizon_color.linear())));
    glUniform1i(sky.loc("u_fog"), env.fog_enabled ? 1 : 0);
    glUniform3fv(sky.loc("u_fog_color"), 1, glm::value_ptr(glm::vec3(env.fog_light_color.linear())));
    glUniform1f(sky.loc("u_fog_sky_affect"), env.fog_sky_affect);
    glUniform1f(sky.loc("u_curve"), env.sky_curve);
    glUniform1f(sky.loc("u_exposure"), env.tonemap_exposure);
    glUniform1i(sky.loc("u_tonemap"), env.tonemap_mode == ToneMapper::Filmic ? 1 : 0);
    glUniform1f(sky.loc("u_white"), env.tonemap_white);
    glBindVertexArray(empty_vao);
    // Three vertices without attributes: the vertex shader has to derive their positions from the
    // vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Draws opaque batches first, so their depth hides what lies behind them, and blends the
// transparent ones over the result in list order. On return depth writes are on and blending is
// off, which the next glClear and the next view rely on.
void GLRenderer::Impl::draw_passes(const FrameList& list, const std::vector<InstanceSource>& sources, size_t next) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Starts empty since another pass may have changed the program in use; after that,
    // glUseProgram is called only when the program changes.
    Program* current = nullptr;
    auto draw_main = [&](const Batch& b) {
        Program* p = program_for(b.material);
        if (p != current) {
            glUseProgram(p->id);
            current = p;
        }
        // Both setters write to the program in use, so they come after glUseProgram.
        set_frame_uniforms(*p);
        set_material(*p, b.material);
        apply_cull(b.material != nullptr ? b.material->cull() : CullMode::Back);
        if (no_depth_test(b.material)) {
            // Turning the test off also stops depth writes, so such a surface covers what was
            // drawn before it without hiding later ones by depth.
            glDisable(GL_DEPTH_TEST);
        }
        // Takes one source per batch even if draw_batch returns early, which keeps the index in
        // step with the order of upload_instances.
        draw_batch(*p, b, sources[next++]);
        if (no_depth_test(b.material)) {
            glEnable(GL_DEPTH_TEST);
        }
    };
    for (const Batch& b : list.opaque) {
        draw_main(b);
    }
    glEnable(GL_BLEND);
    for (const Batch& b : list.transparent) {
        apply_blend(blend_of(b.material));
        // Blended surfaces normally leave the depth alone, so one does not cut out another that is
        // drawn after it.
        glDepthMask(blended_depth_write(b.material) ? GL_TRUE : GL_FALSE);
        draw_main(b);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Takes two steps because a multisampled framebuffer cannot be scaled while it is resolved: the
// first copy keeps the size, the second stretches to the output. Without multisampling the view's
// own framebuffer is the source of the second.
void GLRenderer::Impl::present(glm::ivec2 size, int samples, glm::ivec2 out) {
    // Resolve the samples, then scale the view to the output.
    GLuint source = view_targets.fbo;
    if (samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, view_targets.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view_targets.resolve_fbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = view_targets.resolve_fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, out.x, out.y, GL_COLOR_BUFFER_BIT,
                      size == out ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// The pixels of a framebuffer's first colour attachment, rows from the top.
Image read_framebuffer(GLuint framebuffer, glm::ivec2 size) {
    Image image;
    image.width = size.x;
    image.height = size.y;
    // Four bytes per pixel, tightly packed: 100×50 pixels take 20000 bytes. The size is widened
    // before multiplying, so large pictures do not overflow an int.
    image.pixels.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows start at the bottom; images start at the top.
    const size_t row = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> line(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and the
    // middle row stays where it is.
    for (int y = 0; y < size.y / 2; ++y) {
        uint8_t* a = image.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = image.pixels.data() + static_cast<size_t>(size.y - 1 - y) * row;
        std::copy(a, a + row, line.data());
        std::copy(b, b + row, a);
        std::copy(line.data(), line.data() + row, b);
    }
    return image;
}

} // namespace

// Reads back the window's framebuffer at the size of the latest render call. Before the first one,
// or after one without area, it returns an empty image.
Image GLRenderer::capture() {
    const glm::ivec2 size = impl_->output;
    if (size.x <= 0 || size.y <= 0) {
        return {};
    }
    Image image = read_framebuffer(0, size);
    // Alpha is the fourth byte of each pixel, so the loop starts at 3 and steps by 4.
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255; // the frame is opaque whatever the alpha channel holds
    }
    return image;
}

// Draws one view into the shared off-screen targets and reads it back. It takes the draw cache
// from the caller, so the main view's cache is not disturbed, and it leaves the frame count and
// statistics as they are. Probes are neither captured nor reflected here.
Image GLRenderer::render_offscreen(const RenderScene& scene, const Camera3D& camera, const OffscreenTarget& target,
                                   DrawCache& cache) {
    Impl& d = *impl_;
    if (target.size.x <= 0 || target.size.y <= 0) {
        return {};
    }
    // Each side is limited by itself, so a picture that is too long on one side comes out with
    // another aspect ratio.
    const glm::ivec2 size = glm::min(target.size, glm::ivec2(MAX_OFFSCREEN_SIDE));
    RenderSettings view_settings = settings;
    view_settings.msaa = target.msaa;
    const Environment* env = scene.environment();
    const FrameList list = cache.build(scene, camera, glm::vec2(size), view_settings);
    reset_state();
    ++d.view_epoch;
    // Replaces the values of the view drawn before, and with them its probe and shadow flag, so
    // nothing of the main view shows up here.
    d.f = {};
    d.f.list = &list;
    d.f.env = env;
    d.f.view = list.view;
    d.f.projection = list.projection;
    d.f.camera = list.camera_position;
    d.f.time = static_cast<float>(scene.tree().process_time());

    std::vector<InstanceSource> sources;
    d.upload_instances(list, sources);
    d.upload_skin(list);
    if (list.sun_shadows && !list.shadow_casters.empty()) {
        d.draw_shadow_map(list, camera, std::max(256, view_settings.shadow_map_size), sources);
    }
    ViewTargets& t = d.offscreen_targets;
    if (!d.ensure_targets(t, size, target.msaa)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return {};
    }
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, d.f.shadows ? d.shadow_texture : d.dummy_shadow);
    glBindSampler(SHADOW_UNIT, 0);
    glActiveTexture(GL_TEXTURE0 + PROBE_UNIT);
    glBindTexture(GL_TEXTURE_CUBE_MAP, d.dummy_cube);
    glBindSampler(PROBE_UNIT, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, size.x, size.y);
    const Color background = background_of(env);
    if (target.transparent) {
        // Starts from zero alpha, so that only what is drawn becomes visible in the picture. The
        // sky is left out for the same reason, since it would cover every pixel.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        glClearColor(background.r, background.g, background.b, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (t.samples > 0) {
        glEnable(GL_MULTISAMPLE);
    }
    if (!target.transparent && env != nullptr && env->background_mode == BackgroundMode::Sky) {
        d.draw_sky(*env, list);
    }
    d.draw_passes(list, sources, list.shadow_casters.size());
    GLuint source = t.fbo;
    // glReadPixels cannot read a multisampled framebuffer, so the samples are resolved first and
    // the resolve framebuffer is read.
    if (t.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolve_fbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = t.resolve_fbo;
    }
    Image picture = read_framebuffer(source, size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Blending may have left partial alpha in a picture meant to be opaque; a transparent one
    // keeps its alpha as coverage.
    if (!target.transparent) {
        for (size_t i = 3; i < picture.pixels.size(); i += 4) {
            picture.pixels[i] = 255;
        }
    }
    return picture;
}

} // namespace engine
