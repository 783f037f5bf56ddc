// A cloud plane: drifting value-noise clouds in the tint's colour, fading out towards the plane's borders.
// Drawn unshaded, alpha-blended, both faces, writing no depth. Layer sets each plane's own pattern.
uniform vec4 tint = vec4(0.88, 0.93, 0.94, 0.6);
uniform float layer = 0.0;

// 0 at v = a, 1 at v = b, smooth between them and clamped beyond.
float S(float a, float b, float v) {
    float t = clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// How much cloud lies at texture coordinate uv at time T, before the border fade: 0 to 1.
float cloud_cover(vec2 uv, float T) {
    vec2 q = 19.0 * uv + vec2(0.012 * T + layer, 3.0 * layer);
    float c = 0.58 * value_noise(q) + 0.28 * value_noise(2.1 * q) + 0.14 * value_noise(4.2 * q);
    return S(0.47, 0.72, c);
}

float border_fade(vec2 uv) {
    return S(0.0, 0.13, uv.x) * S(0.0, 0.13, uv.y) * S(0.0, 0.13, 1.0 - uv.x) * S(0.0, 0.13, 1.0 - uv.y);
}

void surface(inout SurfaceData s) {
    s.albedo = tint.rgb;
    s.alpha = cloud_cover(v_uv, u_time) * tint.a * border_fade(v_uv);
}
