// Worn gear: one tint times a pattern of the family, drawn from the texture coordinates scaled by 64, so no
// texture is loaded per piece and no light is added. Families: 0 leather (pores, grain and folds, a darker
// seam with stitches near both vertical edges, roughness following the grain), 1 cloth (a woven ripple),
// 2 metal (brushed streaks), 3 chain (offset rings of links), 4 tech (a diamond grid), 5 arcane (sparse runes).
uniform vec4 tint = vec4(1.0);
uniform int family = 0;
uniform float metal = 0.0;
uniform float rough = 0.88;

const float SCALE = 64.0;

float leather(vec2 p, out float grain) {
    float pores = value_noise(p * 9.0);
    grain = value_noise(p * 1.7 + vec2(3.1, 7.7));
    float folds = value_noise(vec2(p.x * 0.25, p.y * 0.9));
    float shade = 0.86 + 0.08 * grain + 0.06 * folds - 0.07 * smoothstep(0.72, 0.9, pores);
    // The seam and its stitches run near both vertical edges of the piece.
    float edge = min(fract(p.x / SCALE), 1.0 - fract(p.x / SCALE)) * SCALE;
    float seam = 1.0 - smoothstep(1.2, 2.0, edge);
    float stitch = step(0.5, fract(p.y * 0.5)) * (1.0 - smoothstep(0.25, 0.6, abs(edge - 3.0)));
    shade *= 1.0 - 0.25 * seam;
    return mix(shade, 1.1, stitch * 0.7);
}

float cloth(vec2 p) {
    return 0.9 + 0.1 * sin(p.x * 6.0) * sin(p.y * 6.0);
}

float brushed(vec2 p) {
    return 0.9 + 0.1 * value_noise(vec2(p.x * 0.15, p.y * 14.0));
}

float chain(vec2 p) {
    vec2 cell = p * 1.5;
    cell.x += 0.5 * step(1.0, mod(floor(cell.y), 2.0));
    float ring = abs(length(fract(cell) - 0.5) - 0.32);
    return 0.62 + 0.38 * (1.0 - smoothstep(0.05, 0.14, ring));
}

float diamond(vec2 p) {
    vec2 d = abs(fract(vec2(p.x + p.y, p.x - p.y) * 0.35) - 0.5);
    return 0.82 + 0.18 * smoothstep(0.03, 0.08, min(d.x, d.y));
}

float runes(vec2 p) {
    vec2 cell = floor(p * 0.5);
    float chosen = step(0.86, value_noise(cell * 3.7 + vec2(0.3)));
    vec2 f = fract(p * 0.5) - 0.5;
    float mark = 1.0 - smoothstep(0.04, 0.09, min(abs(f.x), abs(f.y + f.x * 0.5)));
    return 0.88 + 0.3 * chosen * mark;
}

void surface(inout SurfaceData s) {
    vec2 p = v_uv * SCALE;
    float pattern = 1.0;
    float roughness = rough;
    if (family == 0) {
        float grain;
        pattern = leather(p, grain);
        roughness = mix(0.65, 0.98, grain);
    } else if (family == 1) {
        pattern = cloth(p);
    } else if (family == 2) {
        pattern = brushed(p);
    } else if (family == 3) {
        pattern = chain(p);
    } else if (family == 4) {
        pattern = diamond(p);
    } else {
        pattern = runes(p);
    }
    s.albedo = tint.rgb * pattern;
    s.roughness = roughness;
    s.metallic = metal;
}
