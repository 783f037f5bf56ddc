// The interface's looks in one program: plain colour, flat style boxes (rounded corners, a border per side,
// a soft shadow), textures and glyph coverage. Colours are display colours, blended as they are.
#version 330 core

in vec2 v_pixel;
in vec2 v_uv;

flat in int v_mode; // 0 colour, 1 style box, 2 texture, 3 glyph coverage
flat in vec4 v_color;
// Style box, in output pixels: rectangle (x, y, w, h), radii (top-left, top-right, bottom-right,
// bottom-left), borders (left, top, right, bottom), border colour, shadow (size, offset x, offset y).
flat in vec4 v_rect;
flat in vec4 v_radius;
flat in vec4 v_border;
flat in vec4 v_border_color;
flat in vec4 v_shadow_color;
flat in vec3 v_shadow;
flat in vec4 v_clip;

uniform sampler2D u_texture;

out vec4 frag_color;

// Signed distance to a rounded rectangle (negative inside), with the corner radius of p's quadrant.
float rounded_box(vec2 p, vec4 rect, vec4 radius) {
    vec2 half_size = rect.zw * 0.5;
    vec2 q = p - (rect.xy + half_size);
    float r = q.x < 0.0 ? (q.y < 0.0 ? radius.x : radius.w) : (q.y < 0.0 ? radius.y : radius.z);
    vec2 d = abs(q) - half_size + r;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - r;
}

// Straight-alpha "a over b".
vec4 over(vec4 a, vec4 b) {
    float alpha = a.a + b.a * (1.0 - a.a);
    if (alpha <= 0.0) {
        return vec4(0.0);
    }
    return vec4((a.rgb * a.a + b.rgb * b.a * (1.0 - a.a)) / alpha, alpha);
}

vec4 style_box() {
    vec2 p = v_pixel;
    float outer = rounded_box(p, v_rect, v_radius);
    vec4 inner_rect = vec4(v_rect.xy + v_border.xy, max(v_rect.zw - v_border.xy - v_border.zw, vec2(0.0)));
    vec4 inner_radius = max(v_radius - vec4(max(v_border.x, v_border.y), max(v_border.z, v_border.y),
                                            max(v_border.z, v_border.w), max(v_border.x, v_border.w)),
                            vec4(0.0));
    float inner = rounded_box(p, inner_rect, inner_radius);
    float cover = clamp(0.5 - outer, 0.0, 1.0);
    float fill_part = clamp(0.5 - inner, 0.0, 1.0);
    vec4 box = v_color;
    if (v_border.x + v_border.y + v_border.z + v_border.w > 0.0) {
        box = over(vec4(v_color.rgb, v_color.a * fill_part),
                   vec4(v_border_color.rgb, v_border_color.a * (1.0 - fill_part)));
    }
    box.a *= cover;
    vec4 result = box;
    if (v_shadow.x > 0.0) {
        float d = rounded_box(p - v_shadow.yz, v_rect, v_radius);
        float shade = 1.0 - smoothstep(-1.0, v_shadow.x, d);
        result = over(box, vec4(v_shadow_color.rgb, v_shadow_color.a * shade));
    }
    return result;
}

void main() {
    // The scissor of the quad's command, per fragment, so that differently clipped quads share a draw.
    vec2 p = gl_FragCoord.xy;
    if (v_clip.z >= 0.0 && (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.x + v_clip.z || p.y >= v_clip.y + v_clip.w)) {
        discard;
    }
    if (v_mode == 1) {
        frag_color = style_box();
    } else if (v_mode == 2) {
        frag_color = texture(u_texture, v_uv) * v_color;
    } else if (v_mode == 3) {
        frag_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).a);
    } else {
        frag_color = v_color;
    }
}
