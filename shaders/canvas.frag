// The interface's looks in one program: plain colour, flat style boxes (rounded corners, a border per side,
// a soft shadow), textures and glyph coverage. Colours are display colours, blended as they are.
#version 330 core

in vec2 v_pixel;
in vec2 v_uv;

flat in int v_mode; // 0 colour, 1 style box, 2 texture, 3 glyph coverage, 4 line, 5 disc, 6 arc
flat in vec4 v_color;
// Style box, in output pixels: rectangle (x, y, w, h), radii (top-left, top-right, bottom-right,
// bottom-left), borders (left, top, right, bottom), border colour, shadow (size, offset x, offset y).
// Line, disc and arc, in output pixels: v_rect holds a line's two ends or a centre and radius (x, y, radius);
// v_radius half the width, 1 when antialiased, an arc's start angle and its turn (radians, clockwise on screen).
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

const float TAU = 6.28318530718;

// Coverage at signed distance d from a shape's edge (negative inside): a soft pixel-wide edge when
// antialiased, else whether the pixel's centre is inside.
float edge_cover(float d) {
    return v_radius.y > 0.5 ? clamp(0.5 - d, 0.0, 1.0) : (d <= 0.0 ? 1.0 : 0.0);
}

// A line cut square at both ends: the distance to the rectangle it sweeps.
float line_distance(vec2 p) {
    vec2 a = v_rect.xy;
    vec2 ab = v_rect.zw - a;
    float len = length(ab);
    vec2 dir = len > 0.0 ? ab / len : vec2(1.0, 0.0);
    vec2 ap = p - a;
    float along = abs(dot(ap, dir) - len * 0.5) - len * 0.5;
    float across = abs(dir.x * ap.y - dir.y * ap.x) - v_radius.x;
    return max(along, across);
}

// The band around the circle, cut along the radii at both ends of the turn.
float arc_distance(vec2 p) {
    vec2 q = p - v_rect.xy;
    float r = length(q);
    float band = abs(r - v_rect.z) - v_radius.x;
    float turn = v_radius.w;
    if (turn >= TAU - 1e-4) {
        return band;
    }
    float rel = mod(atan(q.y, q.x) - v_radius.z, TAU);
    // How far the point lies past the nearer end of the turn along the circle (negative inside it).
    float outside = rel <= turn ? -min(rel, turn - rel) : min(rel - turn, TAU - rel);
    return max(band, outside * r);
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
    } else if (v_mode == 4) {
        frag_color = vec4(v_color.rgb, v_color.a * edge_cover(line_distance(v_pixel)));
    } else if (v_mode == 5) {
        frag_color = vec4(v_color.rgb, v_color.a * edge_cover(length(v_pixel - v_rect.xy) - v_rect.z));
    } else if (v_mode == 6) {
        frag_color = vec4(v_color.rgb, v_color.a * edge_cover(arc_distance(v_pixel)));
    } else if (v_mode == 3) {
        frag_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).a);
    } else {
        frag_color = v_color;
    }
}
