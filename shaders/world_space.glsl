// Procedural styles from the world position, in metres: the dominant normal axis picks the plane.
uniform vec4 tint = vec4(1.0);
uniform int style = 0;

float hash(vec3 a) {
    return fract(sin(dot(a, vec3(127.1, 311.7, 74.7))) * 43758.5453);
}

// Running-bond blocks: the mortar weight, odd rows shifted by half a block.
float blocks(vec2 uv, vec2 factors, float m0, float m1, float f, float aa_floor) {
    vec2 grid = uv * factors;
    vec2 aa = max(fwidth(grid) * f, vec2(aa_floor));
    if (mod(floor(grid.y), 2.0) == 1.0) {
        grid.x += 0.5;
    }
    vec2 t = fract(grid);
    vec2 m = 1.0 - smoothstep(vec2(m0) - aa, vec2(m1) + aa, min(t, 1.0 - t));
    return max(m.x, m.y);
}

void surface(inout SurfaceData s) {
    vec3 p = v_world_position;
    vec3 n = normalize(v_world_normal);
    vec2 uv;
    if (abs(n.y) > 0.55) {
        uv = p.xz;
    } else if (abs(n.x) > abs(n.z)) {
        uv = p.zy;
    } else {
        uv = p.xy;
    }
    float u = uv.x;
    float w = uv.y;
    float g = mix(hash(floor(16.0 * p)), 0.5, clamp(0.4 * length(fwidth(p) * 16.0), 0.0, 1.0));
    // Every style takes its derivatives here, outside the branches below.
    vec2 paving_grid = 0.9 * uv;
    vec2 paving_aa = max(fwidth(paving_grid), vec2(0.002));
    float stone_mortar = blocks(uv, vec2(0.7, 1.25), 0.018, 0.045, 0.65, 0.003);
    float limestone_mortar = blocks(uv, vec2(0.62, 1.05), 0.008, 0.024, 1.0, 0.003);
    float brick_mortar = blocks(uv, vec2(2.5, 4.4), 0.035, 0.085, 1.0, 0.003);
    vec2 course = uv * vec2(1.35, 2.1);
    vec2 course_aa = max(fwidth(course) * 0.8, vec2(0.003));

    vec3 c = vec3(0.72, 0.71, 0.66);
    float roughness = 0.88;
    float metallic = 0.0;
    if (style == 0) {
        float v = sin(3.0 * u + 2.0 * sin(2.0 * w) + sin(1.1 * u + 0.8 * w));
        c = mix(vec3(0.70, 0.71, 0.68), vec3(0.34, 0.41, 0.45), 0.42 * pow(abs(v), 22.0));
        roughness = 0.32;
    } else if (style >= 1 && style <= 3) {
        vec3 base = style == 1 ? vec3(0.72, 0.71, 0.66)
                               : (style == 2 ? vec3(0.65, 0.62, 0.49) : vec3(0.70, 0.51, 0.28));
        c = base * (1.0 - 0.22 * stone_mortar);
    } else if (style == 4) {
        c = vec3(0.14, 0.17, 0.19) * (0.8 + 0.4 * g);
    } else if (style == 5) {
        vec2 j = smoothstep(vec2(0.955) - paving_aa, vec2(0.955) + paving_aa, fract(paving_grid));
        c = vec3(0.47, 0.49, 0.48) * (1.0 - 0.24 * max(j.x, j.y));
    } else if (style == 6) {
        c = vec3(0.28, 0.48, 0.58) * (0.8 + 0.2 * sin(2.0 * w));
        roughness = 0.22;
        metallic = 0.45;
    } else if (style == 7) {
        c = vec3(0.72) * (0.97 + 0.06 * g);
        roughness = 0.35;
        metallic = 0.42;
    } else if (style == 8) {
        float joint = fract(1.7 * u) >= 0.94 ? 1.0 : 0.0;
        c = vec3(0.50, 0.33, 0.17) * (1.0 - 0.42 * joint + 0.08 * sin(24.0 * w + sin(5.0 * u)));
    } else if (style == 9) {
        float d = mod(floor(3.0 * u) + floor(3.0 * w), 2.0);
        c = mix(vec3(0.91, 0.85, 0.68), vec3(0.25, 0.46, 0.49), d);
    } else if (style == 10) {
        c = vec3(0.86, 0.80, 0.67) * (0.98 + 0.012 * sin(70.0 * u) * sin(70.0 * w));
    } else if (style == 11) {
        c = vec3(0.47, 0.449, 0.395) * (1.0 - 0.18 * limestone_mortar);
    } else if (style == 12) {
        c = vec3(0.92, 0.64, 0.12);
        roughness = 0.22;
        metallic = 0.85;
    } else if (style == 13) {
        c = mix(vec3(0.74, 0.54, 0.40) * (0.92 + 0.14 * g), vec3(0.48, 0.46, 0.41), brick_mortar);
    } else if (style == 14) {
        vec2 grid = course;
        float r = floor(grid.y);
        grid.x += mod(r, 2.0) * 0.47 + 0.16 * hash(vec3(r, 1.0, 0.0));
        vec2 cell = floor(grid);
        vec2 t = fract(grid);
        float a = max(course_aa.x, course_aa.y);
        vec2 e2 = min(t, 1.0 - t);
        float edge = min(e2.x, e2.y);
        float mortar = 1.0 - smoothstep(0.023 - a, 0.07 + a, edge);
        c = mix(vec3(0.51, 0.49, 0.43), vec3(0.70, 0.68, 0.60), hash(vec3(cell, 2.0)));
        c = mix(c, vec3(0.30, 0.29, 0.25), 0.75 * mortar);
        c *= 0.94 + 0.12 * g;
        roughness = 0.97;
    }
    s.albedo = c * tint.rgb * (0.985 + 0.03 * g);
    s.roughness = roughness;
    s.metallic = metallic;
}
