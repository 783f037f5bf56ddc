// The loading ring: a thin green ring with a bright arc that circles as `phase` (radians) grows.
uniform float phase;

vec4 canvas_fragment(vec2 uv, vec4 modulate) {
    const float TAU = 6.28318530718;
    vec2 p = uv - vec2(0.5);
    float r = length(p);
    float band = 1.0 - smoothstep(0.023, 0.045, abs(r - 0.33));
    float a = mod(atan(p.y, p.x) - phase + TAU, TAU) / TAU;
    float arc = smoothstep(0.08, 0.7, a) * (1.0 - smoothstep(0.82, 0.99, a));
    float halo = 0.28 * exp(-42.0 * abs(r - 0.33));
    vec3 color = vec3(0.12, 0.95, 0.52) * (band * (0.15 + arc) + halo * arc);
    float alpha = max(band, halo) * (0.22 + arc);
    return vec4(color, clamp(alpha, 0.0, 1.0)) * modulate;
}
