// A soft round spot on a quad, for drifting leaves and dust puffs: opaque-ish at the centre, gone by the rim.
// Drawn unshaded, alpha-blended, both faces, writing no depth.
uniform bool dust = false;

// 0 at v = a, 1 at v = b, smooth between them and clamped beyond.
float S(float a, float b, float v) {
    float t = clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void surface(inout SurfaceData s) {
    float from_centre = distance(v_uv, vec2(0.5));
    float strength = dust ? 0.12 : 0.8;
    s.albedo = dust ? vec3(0.65, 0.53, 0.37) : vec3(0.37, 0.48, 0.17);
    s.alpha = (1.0 - S(0.1, 0.5, from_centre)) * strength;
}
