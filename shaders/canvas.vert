// The interface's quads, one instance each: corners in output pixels from the top-left corner, the uv span
// and, for the looks of canvas.frag, the quad's mode, colour, style box and clip.
#version 330 core

layout(location = 0) in vec4 a_corners; // top-left x, y, bottom-right x, y
layout(location = 1) in vec4 a_uvs;     // the same corners' uvs
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
layout(location = 4) in vec4 a_rect;
layout(location = 5) in vec4 a_radius;
layout(location = 6) in vec4 a_border;
layout(location = 7) in vec4 a_border_color;
layout(location = 8) in vec4 a_shadow_color;
layout(location = 9) in vec3 a_shadow;
layout(location = 10) in vec4 a_clip; // x, y, width, height in GL's pixels; none when the width is negative

uniform vec2 u_output;

out vec2 v_pixel;
out vec2 v_uv;
flat out int v_mode;
flat out vec4 v_color;
flat out vec4 v_rect;
flat out vec4 v_radius;
flat out vec4 v_border;
flat out vec4 v_border_color;
flat out vec4 v_shadow_color;
flat out vec3 v_shadow;
flat out vec4 v_clip;

// Two triangles of the quad, picked from its corners (not blended, so the corners are exact).
const bvec2 CORNERS[6] = bvec2[6](bvec2(false, false), bvec2(true, false), bvec2(true, true), bvec2(false, false),
                                  bvec2(true, true), bvec2(false, true));

void main() {
    bvec2 far = CORNERS[gl_VertexID];
    vec2 p = vec2(far.x ? a_corners.z : a_corners.x, far.y ? a_corners.w : a_corners.y);
    v_pixel = p;
    v_uv = vec2(far.x ? a_uvs.z : a_uvs.x, far.y ? a_uvs.w : a_uvs.y);
    v_mode = int(a_mode + 0.5);
    v_color = a_color;
    v_rect = a_rect;
    v_radius = a_radius;
    v_border = a_border;
    v_border_color = a_border_color;
    v_shadow_color = a_shadow_color;
    v_shadow = a_shadow;
    v_clip = a_clip;
    vec2 ndc = p / u_output * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
