// The GL back end's interface pass.
#include "engine/render/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gpu_cache.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/render_list.h"
#include "engine/text/font_face.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"

namespace engine {

namespace {

// GPU copies of interface textures no frame has used for this long are released.
constexpr uint64_t UNUSED_FRAMES_BEFORE_RELEASE = 600;
// The label vertex array is set up with these locations in init(), and link() binds the shader's
// inputs to them, so the two have to agree.
constexpr GLuint ATTR_POSITION = 0, ATTR_UV = 1;

// Passed to the shader as a plain float in each quad, so the numbers are an agreement with the
// shader and cannot be changed here alone.
enum Mode : int {
    MODE_COLOR = 0,
    MODE_STYLE_BOX = 1,
    MODE_TEXTURE = 2,
    MODE_GLYPHS = 3,
    MODE_LINE = 4,
    MODE_DISC = 5,
    MODE_ARC = 6
};

// One interface quad, drawn as an instance of canvas.vert's two triangles. Positions in output pixels. Lines,
// discs and arcs carry their geometry in rect (a line's two ends; a disc's or arc's centre and radius) and
// radius (half the width, the antialiasing flag, an arc's start angle and turn).
struct Quad {
    // Left, top, right and bottom, with y running down; quad() fills them from its two points.
    float corners[4] = {0, 0, 0, 0};
    float uvs[4] = {0, 0, 1, 1};
    float color[4] = {1, 1, 1, 1};
    float mode = MODE_COLOR;
    // For a style box this is the box itself as position and size, while corners also takes in the
    // margin for its shadow.
    float rect[4] = {0, 0, 0, 0};
    // For a style box, the four corner radii in pixels.
    float radius[4] = {0, 0, 0, 0};
    // Widths in the order left, top, right, bottom.
    float border[4] = {0, 0, 0, 0};
    float border_color[4] = {0, 0, 0, 0};
    float shadow_color[4] = {0, 0, 0, 0};
    // The shadow's size, then its x and y offset, in output pixels.
    float shadow[3] = {0, 0, 0};
    // The scissor in GL's pixels (rows from the bottom), tested per fragment; none when its width is negative.
    float clip[4] = {0, 0, -1, -1};
};

// The attributes of a Quad: location, float count and offset.
struct QuadAttribute {
    GLuint location;
    GLint size;
    size_t offset;
};
// Has one entry for each field of Quad. init() enables the locations and point_attributes() points
// them into the buffer, so a field added to Quad reaches the shader only with an entry here.
constexpr QuadAttribute QUAD_ATTRIBUTES[] = {
    {0, 4, offsetof(Quad, corners)}, {1, 4, offsetof(Quad, uvs)},          {2, 4, offsetof(Quad, color)},
    {3, 1, offsetof(Quad, mode)},    {4, 4, offsetof(Quad, rect)},         {5, 4, offsetof(Quad, radius)},
    {6, 4, offsetof(Quad, border)},  {7, 4, offsetof(Quad, border_color)}, {8, 4, offsetof(Quad, shadow_color)},
    {9, 3, offsetof(Quad, shadow)},  {10, 4, offsetof(Quad, clip)},
};

struct Vertex3D {
    glm::vec3 position;
    glm::vec2 uv;
};

// The label's axes in the world: x to the right of its text and y up, each one font pixel long.
struct LabelAxes {
    glm::vec3 origin;
    glm::vec3 right;
    glm::vec3 up;
};

LabelAxes label_axes(const Label3D& label, const glm::mat4& view) {
    const Transform3D& t = label.global_transform();
    // The length of a basis column is the node's scale along that axis, so a billboard drops the
    // node's rotation but keeps its size.
    const float sx = glm::length(t.basis[0]) * label.pixel_size;
    const float sy = glm::length(t.basis[1]) * label.pixel_size;
    // The view matrix takes world to camera, so the rows of its rotation are the camera's axes in
    // world space. glm indexes the column first, hence the changing first index.
    const glm::vec3 camera_right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 camera_up(view[0][1], view[1][1], view[2][1]);
    switch (label.billboard) {
    case BillboardMode::Enabled:
        return {t.origin, camera_right * sx, camera_up * sy};
    case BillboardMode::FixedY: {
        glm::vec3 flat(camera_right.x, 0.0f, camera_right.z);
        // Without its y part the camera's right keeps the text upright. A camera rolled onto its
        // side leaves almost no length, and normalizing that would divide by nearly zero, so world
        // x stands in.
        flat = glm::length(flat) > 1e-5f ? glm::normalize(flat) : glm::vec3(1, 0, 0);
        return {t.origin, flat * sx, glm::vec3(0, 1, 0) * sy};
    }
    case BillboardMode::Disabled:
        break;
    }
    return {t.origin, t.basis[0] * label.pixel_size, t.basis[1] * label.pixel_size};
}

// How much a label with a bound on its screen scale is shrunk where it is drawn: 1 while one of its font pixels
// covers at most max_screen_scale screen pixels of a view half_height pixels tall, less closer up.
float close_up_shrink(const Label3D& label, const LabelAxes& axes, const glm::mat4& view, const glm::mat4& projection,
                      float half_height) {
    // A bound of zero or less means no bound.
    if (label.max_screen_scale <= 0.0f) {
        return 1.0f;
    }
    const float w = (projection * view * glm::vec4(axes.origin, 1.0f)).w;
    if (w <= 0.0f) {
        return 1.0f; // behind the eye: nothing of it is drawn
    }
    // The projection's vertical scale turns metres at clip depth w into half-heights of the view.
    const float screen_scale = glm::length(axes.up) * projection[1][1] * half_height / w;
    // For example, an up axis of 0.01, a vertical scale of 1, a half height of 360 and a w of 1
    // give 3.6 screen pixels for each font pixel. With a bound of 1.8 the label is then drawn at
    // 0.5 of its size.
    return screen_scale > label.max_screen_scale ? label.max_screen_scale / screen_scale : 1.0f;
}

// The label program's vertex arrays are set up with positions and uvs at fixed locations.
GLuint link(const std::string& vertex, const std::string& fragment, std::string* error) {
    return link_gl_program(vertex, fragment, error, {{ATTR_POSITION, "a_position"}, {ATTR_UV, "a_uv"}});
}

// Fields the caller does not fill afterwards keep their defaults, among them the clip width of -1
// that means no clip.
Quad quad(glm::vec2 a, glm::vec2 b, glm::vec2 uv_a, glm::vec2 uv_b, const Color& color, Mode mode) {
    Quad q;
    q.corners[0] = a.x;
    q.corners[1] = a.y;
    q.corners[2] = b.x;
    q.corners[3] = b.y;
    q.uvs[0] = uv_a.x;
    q.uvs[1] = uv_a.y;
    q.uvs[2] = uv_b.x;
    q.uvs[3] = uv_b.y;
    q.color[0] = color.r;
    q.color[1] = color.g;
    q.color[2] = color.b;
    q.color[3] = color.a;
    q.mode = static_cast<float>(mode);
    return q;
}

void put(float* out, const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void set_color(GLint location, const Color& c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

// A scissor rectangle in GL's pixels (rows from the bottom); none when enabled is false.
struct Clip {
    bool enabled = false;
    glm::ivec4 box{0};
    // Two disabled clips are equal whatever their boxes hold, so draw_batches() does not touch the
    // scissor between them.
    bool operator==(const Clip& o) const { return enabled == o.enabled && (!enabled || box == o.box); }
};

// What a draw is made with. Quads that sample no texture go with any; a shader command is a state of its own,
// clipped by the scissor. The interface's own quads carry their clip, so a clip never splits their draws.
struct DrawState {
    // Points into the command list of the canvas being drawn, so it may be followed only during
    // draw(), although the batches stay in place until the next begin().
    const CanvasCommand* shader = nullptr;
    // 0 for quads that sample no texture.
    GLuint texture = 0;
    Clip clip;
};

// A run of quads drawn in one call.
struct QuadBatch {
    DrawState state;
    // Index into the frame's quads. They are only appended while recording, so a batch is one
    // unbroken range.
    size_t first = 0;
    size_t count = 0;
};

Quad clipped(Quad q, const Clip& clip) {
    // clip_of() never gives an enabled clip a negative width, so an empty clip, with width 0,
    // stays distinct from the -1 that means none.
    if (clip.enabled) {
        for (int i = 0; i < 4; ++i) {
            q.clip[i] = static_cast<float>(clip.box[i]);
        }
    }
    return q;
}

// How many different states the batches use; a shader command counts as one of its own.
int distinct_states(const std::vector<QuadBatch>& batches) {
    std::vector<const DrawState*> seen;
    for (const QuadBatch& b : batches) {
        const auto same = [&](const DrawState* s) {
            return s->shader == b.state.shader && s->texture == b.state.texture;
        };
        // Each shader batch comes from a command of its own, so it is counted without a search.
        if (b.state.shader != nullptr || std::none_of(seen.begin(), seen.end(), same)) {
            seen.push_back(&b.state);
        }
    }
    return static_cast<int>(seen.size());
}

} // namespace

// Holds the GL objects that last between frames and the recording of the current one. For the
// interface, begin() resets the recording, the add functions append quads and batches,
// draw_batches() uploads and draws them, and end() closes the pass. Image textures and new atlas
// pages are uploaded while recording, but glyphs added to existing pages wait for upload_glyphs().
// Labels take a separate path through draw_label(), with their own program and buffer but the same
// atlas pages.
struct CanvasRenderer::Impl {
    struct ShaderProgram {
        GLuint program = 0;
        GLint output = -1, modulate = -1;
        // Locations by parameter name, looked up on first use; -1 is kept for names the program
        // does not have, so they are not looked up again.
        std::unordered_map<std::string, GLint> uniforms;
    };
    struct AtlasPage {
        // 0 until page_texture() creates the texture.
        GLuint id = 0;
        // Rectangles of the atlas page already on the GPU.
        size_t uploaded = 0;
    };

    ~Impl();
    bool init(std::string* error);
    void begin(glm::ivec2 output);
    void end();
    Clip clip_of(const CanvasCommand& c) const;
    Rect2 to_pixels(const Rect2& r) const { return {r.position * scale, r.size * scale}; }

    // Recording: the frame's quads in order, cut into batches where the state changes.
    void add(const DrawState& state, const Quad& q);
    void add_rect(const CanvasCommand& c, const Clip& clip);
    void add_box(const CanvasCommand& c, const Clip& clip);
    void add_texture(const CanvasCommand& c, const Clip& clip);
    void add_text(const CanvasCommand& c, const Clip& clip);
    void add_shader(const CanvasCommand& c, const Clip& clip);
    void add_shape(const CanvasCommand& c, const Clip& clip);
    // Drawing: one upload of the quads, then one call per batch.
    void draw_batches();
    void point_attributes(size_t first);
    void use_shader(const CanvasCommand& c, ShaderProgram& s);

    GLuint texture_for(const Texture2D& t);
    // The page's texture; its new glyphs are uploaded by upload_glyphs.
    GLuint page_texture(size_t index);
    void upload_glyphs();
    ShaderProgram* program_for(const CanvasShader& shader);
    void release_unused();

    void draw_label(const Label3D& label, const glm::mat4& view, const glm::mat4& projection, float half_height);

    GLuint base_program = 0;
    GLint base_output = -1, base_texture = -1;
    GLuint label_program = 0;
    GLint label_view_projection = -1, label_color = -1, label_texture = -1;
    GLuint label_vao = 0;
    GLuint label_vbo = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::string shader_prelude;
    std::string shader_main;
    std::string vertex_source;
    std::unordered_map<uint64_t, ShaderProgram> shaders;
    // Shaders that failed to build, kept so that each is compiled and logged once and not on every
    // frame.
    std::unordered_set<uint64_t> broken_shaders;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<AtlasPage> pages;
    std::vector<Quad> quads;
    std::vector<QuadBatch> batches;
    glm::ivec2 output{0};
    glm::vec2 scale{1.0f};
    // Advanced by begin(), so the age of an unused texture is counted in interface draws.
    uint64_t frame = 0;
    CanvasStats stats;
};

// GL ignores the name 0 in these calls, so this also serves an init() that stopped half way. The
// GL context has to be current.
CanvasRenderer::Impl::~Impl() {
    for (auto& [id, s] : shaders) {
        glDeleteProgram(s.program);
    }
    for (auto& [id, t] : textures) {
        glDeleteTextures(1, &t.id);
    }
    for (AtlasPage& p : pages) {
        glDeleteTextures(1, &p.id);
    }
    glDeleteProgram(base_program);
    glDeleteProgram(label_program);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &label_vbo);
    glDeleteVertexArrays(1, &label_vao);
}

// The error string must not be null, as messages get their prefix in place; create() passes a
// string of its own.
bool CanvasRenderer::Impl::init(std::string* error) {
    vertex_source = read_gl_shader("canvas.vert", error);
    const std::string fragment = read_gl_shader("canvas.frag", error);
    shader_prelude = read_gl_shader("canvas_shader_prelude.frag", error);
    shader_main = read_gl_shader("canvas_shader_main.frag", error);
    const std::string label_vertex = read_gl_shader("canvas_label3d.vert", error);
    const std::string label_fragment = read_gl_shader("canvas_label3d.frag", error);
    if (vertex_source.empty() || fragment.empty() || shader_prelude.empty() || shader_main.empty() ||
        label_vertex.empty() || label_fragment.empty()) {
        return false;
    }
    label_program = link(label_vertex, label_fragment, error);
    if (label_program == 0) {
        *error = "3D label shader: " + *error;
        return false;
    }
    label_view_projection = glGetUniformLocation(label_program, "u_view_projection");
    label_color = glGetUniformLocation(label_program, "u_color");
    label_texture = glGetUniformLocation(label_program, "u_texture");
    glGenVertexArrays(1, &label_vao);
    glGenBuffers(1, &label_vbo);
    glBindVertexArray(label_vao);
    glBindBuffer(GL_ARRAY_BUFFER, label_vbo);
    glEnableVertexAttribArray(ATTR_POSITION);
    // The pointer records the buffer bound at this moment in the vertex array, so draw_label()
    // only has to refill label_vbo. The null is an offset of 0, position being the first field.
    glVertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), nullptr);
    glEnableVertexAttribArray(ATTR_UV);
    glVertexAttribPointer(ATTR_UV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                          reinterpret_cast<const void*>(offsetof(Vertex3D, uv)));
    glBindVertexArray(0);
    base_program = link_gl_program(vertex_source, fragment, error);
    if (base_program == 0) {
        *error = "canvas shader: " + *error;
        return false;
    }
    base_output = glGetUniformLocation(base_program, "u_output");
    base_texture = glGetUniformLocation(base_program, "u_texture");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (const QuadAttribute& a : QUAD_ATTRIBUTES) {
        glEnableVertexAttribArray(a.location);
        // A divisor of 1 advances the attribute once per instance and not per vertex, so all six
        // vertices of a quad read the same Quad.
        glVertexAttribDivisor(a.location, 1);
    }
    point_attributes(0);
    glBindVertexArray(0);
    return true;
}

// Sets every state the pass relies on outright and saves nothing of what was there before.
void CanvasRenderer::Impl::begin(glm::ivec2 out) {
    output = out;
    ++frame;
    stats = {};
    quads.clear();
    batches.clear();
    glViewport(0, 0, out.x, out.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Colours are written as they are, to match the textures that texture_for() uploads without
    // sRGB decoding.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 drawn over 0.5 leaves 0.5 + 0.5 *
    // 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // A sampler object left on this unit would override the filters and wrapping set on the
    // textures themselves.
    glBindSampler(0, 0);
}

// Puts fixed values back, not the ones begin() found. Depth writes have to be on again because
// glClear obeys the depth mask; depth testing and culling stay off.
void CanvasRenderer::Impl::end() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    // Comes after the drawing, so no batch still needs a texture that is deleted here.
    release_unused();
}

Clip CanvasRenderer::Impl::clip_of(const CanvasCommand& c) const {
    // A negative width marks a command without a clip, while a width of 0 is a clip that hides
    // everything.
    if (c.clip.size.x < 0.0f) {
        return {};
    }
    const Rect2 r = to_pixels(c.clip);
    // Rounded outwards, so pixels the clip covers only in part are kept. In an output 720 high, a
    // clip from y 10.4 to 50.2 becomes rows 10 to 51, which in GL is a box starting at 669 and 41
    // high.
    const glm::ivec2 a = glm::ivec2(glm::floor(r.position));
    const glm::ivec2 b = glm::ivec2(glm::ceil(r.end()));
    // GL counts rows from the bottom.
    return {true, {a.x, output.y - b.y, std::max(0, b.x - a.x), std::max(0, b.y - a.y)}};
}

// Looks only at the last batch, because joining an earlier one would change what is painted over
// what.
void CanvasRenderer::Impl::add(const DrawState& state, const Quad& unclipped) {
    const Quad q = clipped(unclipped, state.clip);
    if (!batches.empty()) {
        QuadBatch& last = batches.back();
        const bool textures_agree =
            state.texture == 0 || last.state.texture == 0 || state.texture == last.state.texture;
        if (state.shader == nullptr && last.state.shader == nullptr && textures_agree) {
            // The two textures are equal or one of them is 0, so the larger is the one to bind. An
            // untextured batch that takes in a quad with texture 7 becomes a batch of texture 7,
            // and its earlier quads do not mind.
            last.state.texture = std::max(last.state.texture, state.texture);
            ++last.count;
            quads.push_back(q);
            return;
        }
    }
    // A shader command lands here every time, so its batch holds one quad and is never joined.
    batches.push_back({state, quads.size(), 1});
    quads.push_back(q);
}

void CanvasRenderer::Impl::add_rect(const CanvasCommand& c, const Clip& clip) {
    const Rect2 r = to_pixels(c.rect);
    add({nullptr, 0, clip}, quad(r.position, r.end(), glm::vec2(0.0f), glm::vec2(1.0f), c.color, MODE_COLOR));
}

void CanvasRenderer::Impl::add_box(const CanvasCommand& c, const Clip& clip) {
    const Rect2 r = to_pixels(c.rect);
    // Radii and the shadow's size are single numbers for both directions and follow the vertical
    // scale; offsets and border widths follow the scale of their own axis.
    const float s = scale.y;
    // The quad reaches as far as the shadow does, plus a pixel for the smoothing.
    const float reach =
        c.shadow_size * s + std::max(std::abs(c.shadow_offset.x * scale.x), std::abs(c.shadow_offset.y * s)) + 1.0f;
    // At scale 2, a shadow of size 4 with offset (2, 3) reaches 8 + 6 + 1 = 15 pixels out on each
    // side.
    Quad q = quad(r.position - reach, r.end() + reach, glm::vec2(0.0f), glm::vec2(1.0f), c.color, MODE_STYLE_BOX);
    // The box without that margin, for the shader to measure its edges from.
    const float rect[4] = {r.position.x, r.position.y, r.size.x, r.size.y};
    std::copy(std::begin(rect), std::end(rect), q.rect);
    for (int i = 0; i < 4; ++i) {
        q.radius[i] = c.radius[i] * s;
    }
    q.border[0] = c.border[SIDE_LEFT] * scale.x;
    q.border[1] = c.border[SIDE_TOP] * s;
    q.border[2] = c.border[SIDE_RIGHT] * scale.x;
    q.border[3] = c.border[SIDE_BOTTOM] * s;
    put(q.border_color, c.border_color);
    put(q.shadow_color, c.shadow_color);
    q.shadow[0] = c.shadow_size * s;
    q.shadow[1] = c.shadow_offset.x * scale.x;
    q.shadow[2] = c.shadow_offset.y * s;
    add({nullptr, 0, clip}, q);
}

void CanvasRenderer::Impl::add_texture(const CanvasCommand& c, const Clip& clip) {
    const Rect2 r = to_pixels(c.rect);
    // texture_for() may upload and bind while recording. That does not disturb the drawing, as
    // draw_batches() binds what it needs afresh.
    add({nullptr, texture_for(*c.texture), clip},
        quad(r.position, r.end(), c.uv.position, c.uv.end(), c.color, MODE_TEXTURE));
}

void CanvasRenderer::Impl::add_text(const CanvasCommand& c, const Clip& clip) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    // Glyphs were shaped for the output's pixels: one shaped pixel is text_scale canvas units.
    const glm::vec2 k = c.text_scale * scale;
    // The pen, and below each glyph's step from it, is rounded to whole output pixels, which keeps
    // the spacing on the pixel grid.
    const glm::vec2 pen = glm::round(c.rect.position * scale);
    const auto pass = [&](int outline, const Color& color) {
        // Page by page, as a run of glyphs on one page is one state.
        std::map<int, std::vector<Quad>> by_page;
        for (const ShapedGlyph& g : c.shaped.glyphs) {
            // Asking for a glyph can place a new one on a page, so the pages may still grow while
            // text is recorded; draw_batches() sends the additions before it draws.
            const AtlasGlyph& a = atlas.glyph(*g.face, g.glyph, c.shaped.size, outline);
            // A glyph without a page has no image to draw; its advance is already in the positions
            // of the others.
            if (a.page < 0) {
                continue;
            }
            const glm::vec2 at = pen + glm::round(glm::vec2(g.x, g.y) * k) + a.offset * k;
            const glm::vec2 size = glm::vec2(a.size) * k;
            // Atlas positions are in texels, and dividing by the page size brings them to the 0 to
            // 1 range of texture coordinates.
            const glm::vec2 uv0 = glm::vec2(a.position) / static_cast<float>(GlyphAtlas::PAGE_SIZE);
            const glm::vec2 uv1 = glm::vec2(a.position + a.size) / static_cast<float>(GlyphAtlas::PAGE_SIZE);
            by_page[a.page].push_back(quad(at, at + size, uv0, uv1, color, MODE_GLYPHS));
        }
        for (const auto& [page, glyphs] : by_page) {
            const DrawState state{nullptr, page_texture(static_cast<size_t>(page)), clip};
            for (const Quad& q : glyphs) {
                add(state, q);
            }
        }
    };
    // The outline goes first so that the fill is painted over it. One with no size or no alpha is
    // left out, which saves its quads.
    if (c.outline_size > 0 && c.outline_color.a > 0.0f) {
        pass(c.outline_size, c.outline_color);
    }
    pass(0, c.color);
}

void CanvasRenderer::Impl::add_shader(const CanvasCommand& c, const Clip& clip) {
    // Building the shader now means one that fails adds no batch, which lets draw_batches() use
    // the result of program_for() without a check.
    if (program_for(*c.material->shader) == nullptr) {
        return;
    }
    const Rect2 r = to_pixels(c.rect);
    // The state keeps the command's address, from which use_shader() later reads the colour and
    // the material.
    add({&c, 0, clip}, quad(r.position, r.end(), glm::vec2(0.0f), glm::vec2(1.0f), c.color, MODE_COLOR));
}

void CanvasRenderer::Impl::add_shape(const CanvasCommand& c, const Clip& clip) {
    // The quad reaches a pixel past the shape, for the soft edge.
    const Rect2 r = to_pixels(c.rect);
    const Mode mode = c.kind == CanvasCommand::Kind::Line     ? MODE_LINE
                      : c.kind == CanvasCommand::Kind::Circle ? MODE_DISC
                                                              : MODE_ARC;
    // Only one pixel is added here, so the command's rect has to enclose the whole stroke already;
    // anything beyond the quad is not drawn.
    Quad q = quad(r.position - 1.0f, r.end() + 1.0f, glm::vec2(0.0f), glm::vec2(1.0f), c.color, mode);
    const glm::vec2 a = c.from * scale;
    const glm::vec2 b = c.to * scale;
    // The third value is the far end's x for a line and the radius otherwise. At scale 2, a circle
    // at (10, 20) with radius 5 gives 20, 40, 10.
    const float geometry[4] = {a.x, a.y, mode == MODE_LINE ? b.x : c.shape_radius * scale.y, b.y};
    std::copy(std::begin(geometry), std::end(geometry), q.rect);
    q.radius[0] = c.width * scale.y * 0.5f;
    q.radius[1] = c.antialiased ? 1.0f : 0.0f;
    q.radius[2] = c.angles[0];
    q.radius[3] = c.angles[1];
    add({nullptr, 0, clip}, q);
}

// Instanced draws in OpenGL 3.3 cannot start at a later instance, so a batch is reached by moving
// every attribute pointer to its first quad. A Quad is 40 floats, 160 bytes, so for first = 3 the
// base is 480 and the colour, at offset 32, is read from 512. The quad vertex array and buffer
// have to be bound.
void CanvasRenderer::Impl::point_attributes(size_t first) {
    const size_t base = first * sizeof(Quad);
    for (const QuadAttribute& a : QUAD_ATTRIBUTES) {
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(Quad),
                              reinterpret_cast<const void*>(base + a.offset));
    }
}

void CanvasRenderer::Impl::use_shader(const CanvasCommand& c, ShaderProgram& s) {
    glUseProgram(s.program);
    glUniform2f(s.output, static_cast<float>(output.x), static_cast<float>(output.y));
    set_color(s.modulate, c.color);
    for (const auto& [name, value] : c.material->parameters()) {
        // Starts the entry at -1 and asks GL only when the name is new. Parameters the shader does
        // not have stay at -1 and are skipped below.
        auto [it, added] = s.uniforms.try_emplace(name, -1);
        if (added) {
            it->second = glGetUniformLocation(s.program, name.c_str());
        }
        const GLint at = it->second;
        if (at < 0) {
            continue;
        }
        std::visit(
            [at](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, float>) {
                    glUniform1f(at, v);
                } else if constexpr (std::is_same_v<T, int>) {
                    glUniform1i(at, v);
                } else if constexpr (std::is_same_v<T, glm::vec2>) {
                    glUniform2f(at, v.x, v.y);
                } else if constexpr (std::is_same_v<T, glm::vec3>) {
                    glUniform3f(at, v.x, v.y, v.z);
                } else if constexpr (std::is_same_v<T, glm::vec4>) {
                    glUniform4f(at, v.x, v.y, v.z, v.w);
                } else {
                    // Any type not tested above is taken for a colour, so a new parameter type
                    // needs a branch of its own.
                    glUniform4f(at, v.r, v.g, v.b, v.a);
                }
            },
            value);
    }
}

void CanvasRenderer::Impl::draw_batches() {
    // Must come before the draws: recording can add glyphs to a page after its texture was made.
    upload_glyphs();
    if (quads.empty()) {
        return;
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = quads.size() * sizeof(Quad);
    // Gives the buffer new storage each frame, so the driver need not wait for draws that still
    // read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), quads.data(), GL_STREAM_DRAW);
    stats.vertex_bytes += bytes;
    glUseProgram(base_program);
    glUniform2f(base_output, static_cast<float>(output.x), static_cast<float>(output.y));
    glUniform1i(base_texture, 0);
    bool base_in_use = true;
    // Empty at first, so the first batch sets the scissor whatever state it was in.
    std::optional<Clip> clip;
    // Starts at 0 because the uploads may have left another texture bound, so the first textured
    // batch binds its own.
    GLuint bound = 0;
    for (const QuadBatch& b : batches) {
        // Only a 2D shader's draw is clipped by the scissor.
        if (const Clip wanted = b.state.shader != nullptr ? b.state.clip : Clip{}; !clip || !(*clip == wanted)) {
            clip = wanted;
            if (clip->enabled) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(clip->box.x, clip->box.y, clip->box.z, clip->box.w);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        // A batch with texture 0 samples nothing and leaves the last binding in place for the
        // next.
        if (b.state.texture != 0 && b.state.texture != bound) {
            bound = b.state.texture;
            glBindTexture(GL_TEXTURE_2D, bound);
        }
        if (b.state.shader != nullptr) {
            use_shader(*b.state.shader, *program_for(*b.state.shader->material->shader));
            base_in_use = false;
        } else if (!base_in_use) {
            glUseProgram(base_program);
            base_in_use = true;
        }
        point_attributes(b.first);
        // Six vertices make the two triangles, and the instance count is the number of quads in
        // the batch.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(b.count));
        ++stats.draw_calls;
    }
    point_attributes(0);
}

CanvasRenderer::Impl::ShaderProgram* CanvasRenderer::Impl::program_for(const CanvasShader& shader) {
    if (const auto it = shaders.find(shader.id()); it != shaders.end()) {
        return &it->second;
    }
    if (broken_shaders.contains(shader.id())) {
        return nullptr;
    }
    std::string error;
    // The line directive restarts the count at the shader's own text, so compile errors name its
    // lines and not those of the joined source.
    const std::string source = shader_prelude + "\n#line 1\n" + shader.source() + "\n" + shader_main;
    // Linked with the same vertex shader as the plain interface, so its quads use the same
    // attribute layout.
    const GLuint program = link(vertex_source, source, &error);
    if (program == 0) {
        log_error("2D shader " + shader.name() + ": " + error);
        broken_shaders.insert(shader.id());
        return nullptr;
    }
    ShaderProgram& s = shaders[shader.id()];
    s.program = program;
    s.output = glGetUniformLocation(program, "u_output");
    s.modulate = glGetUniformLocation(program, "u_modulate");
    return &s;
}

// Uploads on first use and again whenever the texture's revision differs from the one on the GPU;
// otherwise it only marks the texture as used in this frame, which keeps release_unused() from
// dropping it.
GLuint CanvasRenderer::Impl::texture_for(const Texture2D& t) {
    auto [it, added] = textures.try_emplace(t.id());
    it->second.last_used = frame;
    if (added || it->second.revision != t.revision()) {
        if (added) {
            glGenTextures(1, &it->second.id);
        }
        it->second.revision = t.revision();
        glBindTexture(GL_TEXTURE_2D, it->second.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Display colours, blended as they are: no sRGB decoding for the interface.
        for (size_t level = 0; level < t.mip_count(); ++level) {
            const Image& img = t.level(level);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, img.pixels.data());
            stats.texture_bytes += img.pixels.size();
        }
        const bool mips = t.mip_count() > 1;
        // GL expects mip levels up to 1000 by default and treats a texture without them as
        // incomplete, so the last one is named. One level gives 0, and the max keeps a count of 0
        // from wrapping round in the subtraction.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                        static_cast<GLint>(std::max<size_t>(t.mip_count(), 1) - 1));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return it->second.id;
}

GLuint CanvasRenderer::Impl::page_texture(size_t index) {
    if (pages.size() <= index) {
        // Pages are made in whatever order glyphs need them, so entries before this one may stay
        // without a texture.
        pages.resize(index + 1);
    }
    AtlasPage& p = pages[index];
    if (p.id == 0) {
        const GlyphAtlas& atlas = GlyphAtlas::shared();
        glGenTextures(1, &p.id);
        glBindTexture(GL_TEXTURE_2D, p.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Coverage only; read as white with the coverage for alpha, so text tints by multiplying.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::PAGE_SIZE, GlyphAtlas::PAGE_SIZE, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.coverage(index).data());
        // The whole page has just been sent, so every rectangle filled so far counts as uploaded
        // and upload_glyphs() sends only later ones.
        p.uploaded = atlas.filled(index).size();
        stats.glyph_bytes += atlas.coverage(index).size();
    }
    return p.id;
}

void CanvasRenderer::Impl::upload_glyphs() {
    const GlyphAtlas& atlas = GlyphAtlas::shared();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A rectangle is narrower than the page it is read from, so GL has to be told that source rows
    // lie a full page width apart.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GlyphAtlas::PAGE_SIZE);
    for (size_t index = 0; index < pages.size(); ++index) {
        AtlasPage& p = pages[index];
        const std::vector<PageRect>& filled = atlas.filled(index);
        // A page without a texture is skipped, as page_texture() will send all of it when it is
        // first used.
        if (p.id == 0 || p.uploaded == filled.size()) {
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, p.id);
        const uint8_t* coverage = atlas.coverage(index).data();
        // Glyphs placed one after another along a shelf go up as one rectangle.
        const auto upload = [&](const PageRect& r) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.position.x, r.position.y, r.size.x, r.size.y, GL_RED, GL_UNSIGNED_BYTE,
                            coverage + static_cast<size_t>(r.position.y) * GlyphAtlas::PAGE_SIZE + r.position.x);
            stats.glyph_bytes += static_cast<size_t>(r.size.x) * static_cast<size_t>(r.size.y);
            ++stats.glyph_uploads;
        };
        PageRect run = filled[p.uploaded];
        for (size_t i = p.uploaded + 1; i < filled.size(); ++i) {
            const PageRect& r = filled[i];
            if (r.position.y == run.position.y && r.position.x >= run.position.x + run.size.x) {
                // A run at x 10, 8 wide and 12 high, followed by a rectangle at x 20, 6 wide and
                // 15 high, becomes one 16 wide and 15 high. The gap between them is sent again
                // from the same coverage, so it changes nothing.
                run.size = {r.position.x + r.size.x - run.position.x, std::max(run.size.y, r.size.y)};
            } else {
                upload(run);
                run = r;
            }
        }
        // The loop sends a run only when the next rectangle breaks it, so the last run is still
        // waiting.
        upload(run);
        p.uploaded = filled.size();
    }
    // The row length is context state and would skew the image uploads in texture_for() if it
    // stayed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Only image textures age out; atlas pages and shader programs stay until the renderer is
// destroyed.
void CanvasRenderer::Impl::release_unused() {
    release_idle(textures, frame, UNUSED_FRAMES_BEFORE_RELEASE, release_texture);
}

// Relies on draw_labels() having bound the label program, vertex array and buffer and having set
// blending.
void CanvasRenderer::Impl::draw_label(const Label3D& label, const glm::mat4& view, const glm::mat4& projection,
                                      float half_height) {
    const std::shared_ptr<const Font> font = label.font ? label.font : default_font();
    if (!font || label.font_size <= 0) {
        return;
    }
    const int size = label.font_size;
    LabelAxes axes = label_axes(label, view);
    const float shrink = close_up_shrink(label, axes, view, projection, half_height);
    // All positions are measured from the label's origin along these axes, so scaling them shrinks
    // the text towards that origin.
    axes.right *= shrink;
    axes.up *= shrink;
    // Lines centred on the label's origin, both ways; positions in font pixels, y down.
    const auto lines = font->break_lines(label.text, size, 0.0f, AutowrapMode::Off);
    const float line_height = font->get_height(size);
    const float ascent = font->get_ascent(size);
    const float top = -line_height * static_cast<float>(lines.size()) * 0.5f;
    GlyphAtlas& atlas = GlyphAtlas::shared();
    const auto pass = [&](int outline, const Color& color) {
        std::map<int, std::vector<Vertex3D>> by_page;
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& line = lines[i];
            const ShapedText shaped =
                font->shape(std::string_view(label.text).substr(line.begin, line.end - line.begin), size);
            const glm::vec2 pen(-shaped.width * 0.5f, top + line_height * static_cast<float>(i) + ascent);
            for (const ShapedGlyph& g : shaped.glyphs) {
                const AtlasGlyph& a = atlas.glyph(*g.face, g.glyph, size, outline);
                if (a.page < 0) {
                    continue;
                }
                const glm::vec2 p0 = pen + glm::vec2(g.x, g.y) + a.offset;
                const glm::vec2 p1 = p0 + glm::vec2(a.size);
                // Text positions run down while the up axis points up, hence the minus.
                const auto world = [&](glm::vec2 p) { return axes.origin + axes.right * p.x - axes.up * p.y; };
                const glm::vec2 uv0 = glm::vec2(a.position) / static_cast<float>(GlyphAtlas::PAGE_SIZE);
                const glm::vec2 uv1 = glm::vec2(a.position + a.size) / static_cast<float>(GlyphAtlas::PAGE_SIZE);
                const Vertex3D v00{world(p0), uv0};
                const Vertex3D v10{world({p1.x, p0.y}), {uv1.x, uv0.y}};
                const Vertex3D v01{world({p0.x, p1.y}), {uv0.x, uv1.y}};
                const Vertex3D v11{world(p1), uv1};
                by_page[a.page].insert(by_page[a.page].end(), {v00, v10, v11, v00, v11, v01});
            }
        }
        set_color(label_color, color);
        for (const auto& [page, vertices] : by_page) {
            // Makes sure every page has a texture before the upload. Unlike the interface's quads,
            // labels are drawn at once, so their glyphs cannot wait for draw_batches().
            page_texture(static_cast<size_t>(page));
        }
        upload_glyphs();
        for (auto& [page, vertices] : by_page) {
            glBindTexture(GL_TEXTURE_2D, page_texture(static_cast<size_t>(page)));
            // Refilled for each page, since a draw can sample only the one bound texture.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex3D)), vertices.data(),
                         GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        }
    };
    if (label.no_depth_test) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
    }
    if (label.outline_size > 0 && label.outline_modulate.a > 0.0f) {
        pass(label.outline_size, label.outline_modulate);
    }
    pass(0, label.modulate);
}

CanvasRenderer::CanvasRenderer() : impl_(std::make_unique<Impl>()) {}

CanvasRenderer::~CanvasRenderer() = default;

// Needs a current GL context. The error may be null here, as init() writes into a local string.
std::unique_ptr<CanvasRenderer> CanvasRenderer::create(std::string* error) {
    std::unique_ptr<CanvasRenderer> r(new CanvasRenderer());
    std::string why;
    if (!r->impl_->init(&why)) {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    }
    return r;
}

int CanvasRenderer::draw_calls() const {
    return impl_->stats.draw_calls;
}

// The figures of the last draw(), which the next one resets. Glyphs that labels upload in between
// are added to the same counters.
const CanvasStats& CanvasRenderer::stats() const {
    return impl_->stats;
}

void CanvasRenderer::draw(const Canvas& canvas, glm::ivec2 output, glm::vec2 canvas_size) {
    // Also keeps the division below from dividing by zero. The figures of the previous draw stay
    // as they are.
    if (output.x <= 0 || output.y <= 0 || canvas_size.x <= 0.0f || canvas_size.y <= 0.0f) {
        return;
    }
    Impl& d = *impl_;
    // Set before any command is read, as clips and quads are all converted with it. An output of
    // 1920 by 1080 over a canvas of 1280 by 720 gives 1.5 both ways.
    d.scale = glm::vec2(output) / canvas_size;
    d.begin(output);
    for (const CanvasCommand& c : canvas.commands()) {
        const Clip clip = d.clip_of(c);
        switch (c.kind) {
        case CanvasCommand::Kind::Rect:
            d.add_rect(c, clip);
            break;
        case CanvasCommand::Kind::RoundedBox:
            d.add_box(c, clip);
            break;
        case CanvasCommand::Kind::Texture:
            d.add_texture(c, clip);
            break;
        case CanvasCommand::Kind::Text:
            d.add_text(c, clip);
            break;
        case CanvasCommand::Kind::Shader:
            d.add_shader(c, clip);
            break;
        case CanvasCommand::Kind::Line:
        case CanvasCommand::Kind::Circle:
        case CanvasCommand::Kind::Arc:
            d.add_shape(c, clip);
            break;
        }
    }
    d.stats.quads = d.quads.size();
    d.stats.states = distinct_states(d.batches);
    d.draw_batches();
    d.end();
}

void CanvasRenderer::draw_labels(const FrameList& list, glm::ivec2 size) {
    Impl& d = *impl_;
    GLint program = 0;
    GLint vao = 0;
    // The states read here are put back at the end, so the pass can run in the middle of the
    // renderer's own drawing. The viewport, the blend function and the bindings on texture unit 0
    // are left as the labels set them.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    const GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    GLboolean depth_write = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_write);
    GLint depth_func = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);

    glViewport(0, 0, size.x, size.y);
    glUseProgram(d.label_program);
    const glm::mat4 view_projection = list.projection * list.view;
    glUniformMatrix4fv(d.label_view_projection, 1, GL_FALSE, &view_projection[0][0]);
    glUniform1i(d.label_texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindVertexArray(d.label_vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.label_vbo);
    glDisable(GL_CULL_FACE);
    // Labels are tested against the scene's depth but write none, so the transparent parts of one
    // quad do not hide the text behind it.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Far to near, so nearer labels blend over farther ones.
    std::vector<const Label3D*> labels = list.labels;
    const auto depth = [&](const Label3D* l) { return (list.view * glm::vec4(l->global_transform().origin, 1.0f)).z; };
    // The camera looks along negative z, so ascending order is far to near: a label at -50 comes
    // before one at -5.
    std::sort(labels.begin(), labels.end(), [&](const Label3D* a, const Label3D* b) { return depth(a) < depth(b); });
    for (const Label3D* label : labels) {
        // Half the height, because the projection maps the view to the range from -1 to 1.
        d.draw_label(*label, list.view, list.projection, static_cast<float>(size.y) * 0.5f);
    }

    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vao));
    glDepthMask(depth_write);
    glDepthFunc(static_cast<GLenum>(depth_func));
    (depth_test != 0U ? glEnable : glDisable)(GL_DEPTH_TEST);
    (cull != 0U ? glEnable : glDisable)(GL_CULL_FACE);
    (blend != 0U ? glEnable : glDisable)(GL_BLEND);
}

namespace {

// Records the tree's interface (nothing when it has none yet) and draws it over an output of that size.
void draw_interface(CanvasRenderer& renderer, const SceneTree& tree, glm::ivec2 output) {
    Gui* gui = tree.find<Gui>();
    if (gui == nullptr || output.y <= 0) {
        return;
    }
    const glm::vec2 canvas_size = gui->canvas_size();
    Canvas canvas;
    // Output pixels for each canvas unit, 1.5 for 1080 over 720. It is set before recording, since
    // text is shaped while the interface is recorded; the max avoids a division by zero.
    canvas.set_density(static_cast<float>(output.y) / std::max(1.0f, canvas_size.y));
    gui->record(canvas);
    renderer.draw(canvas, output, canvas_size);
}

} // namespace

void attach_canvas(GLRenderer& gl, SceneTree& tree) {
    std::string error;
    std::shared_ptr<CanvasRenderer> canvas = CanvasRenderer::create(&error);
    if (!canvas) {
        log_error("no interface drawing: " + error);
        // Neither pass is set in this case, and the failure is only logged.
        return;
    }
    const SceneTree* t = &tree;
    // Both passes share ownership of the canvas renderer, so it lives until the last of them is
    // dropped. The tree is held by a plain pointer and has to outlive the overlay pass.
    gl.set_overlay_pass([canvas, t](int width, int height) { draw_interface(*canvas, *t, {width, height}); });
    gl.set_label_pass([canvas](const FrameList& list, int width, int height) {
        canvas->draw_labels(list, {width, height});
    });
}

} // namespace engine
