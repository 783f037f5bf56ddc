// The Industrial era's surfaces from the world position, in metres: the dominant normal axis picks the plane.
// Styles: 0 brick, 1 wet setts, 2 planks, 3 paint, 4 corroded metal, 5 limestone, 6 dressed white stone.
uniform vec4 tint = vec4(1.0);
uniform int style = 0;

float hash(vec3 a) {
    return fract(sin(dot(a, vec3(127.1, 311.7, 74.7))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash(vec3(i, 0.0));
    float b = hash(vec3(i + vec2(1.0, 0.0), 0.0));
    float c = hash(vec3(i + vec2(0.0, 1.0), 0.0));
    float d = hash(vec3(i + vec2(1.0, 1.0), 0.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// Running-bond courses: x the joint weight, y the cell's own random shade.
vec2 courses(vec2 uv, vec2 factors, float joint, vec2 aa) {
    vec2 grid = uv * factors;
    float row = floor(grid.y);
    grid.x += mod(row, 2.0) * 0.5;
    vec2 t = fract(grid);
    vec2 e = min(t, 1.0 - t);
    vec2 m = 1.0 - smoothstep(vec2(joint) - aa, vec2(joint) + aa, e);
    return vec2(max(m.x, m.y), hash(vec3(floor(grid), 3.0)));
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
    // Derivatives are taken here, outside the branches below.
    vec2 aa_brick = max(fwidth(uv * vec2(4.4, 13.3)), vec2(0.003));
    vec2 aa_setts = max(fwidth(uv * vec2(5.0, 7.0)), vec2(0.003));
    vec2 aa_stone = max(fwidth(uv * vec2(1.4, 2.6)), vec2(0.003));
    float far = clamp(0.4 * length(fwidth(p) * 16.0), 0.0, 1.0);
    float grain = mix(hash(floor(16.0 * p)), 0.5, far);
    float blotch = noise(uv * 0.7) * 0.6 + noise(uv * 2.3) * 0.4;

    vec3 c = vec3(0.7);
    float roughness = 0.9;
    float metallic = 0.0;
    if (style == 0) {
        vec2 b = courses(uv, vec2(4.4, 13.3), 0.06, aa_brick);
        vec3 brick = mix(vec3(0.56, 0.27, 0.19), vec3(0.70, 0.38, 0.26), b.y);
        c = mix(brick, vec3(0.58, 0.55, 0.50), b.x);
        // Soot gathers higher up, in blotches.
        float soot = smoothstep(0.45, 0.9, blotch) * clamp(0.15 + 0.05 * p.y, 0.0, 0.6);
        c = mix(c, vec3(0.12, 0.11, 0.10), soot);
    } else if (style == 1) {
        vec2 b = courses(uv, vec2(5.0, 7.0), 0.07, aa_setts);
        c = mix(vec3(0.30, 0.30, 0.31), vec3(0.43, 0.42, 0.41), b.y);
        c = mix(c, vec3(0.16, 0.16, 0.17), b.x);
        // Puddled, so wet patches shine.
        float wet = smoothstep(0.5, 0.75, blotch);
        c *= 1.0 - 0.25 * wet;
        roughness = mix(0.8, 0.18, wet);
    } else if (style == 2) {
        float plank = floor(uv.x * 4.0);
        float joint = 1.0 - smoothstep(0.0, 0.06 + aa_stone.x, min(fract(uv.x * 4.0), 1.0 - fract(uv.x * 4.0)));
        float rings = sin(40.0 * uv.x + 6.0 * noise(vec2(plank, uv.y * 1.5)));
        c = vec3(0.47, 0.32, 0.19) * (0.85 + 0.25 * hash(vec3(plank, 5.0, 0.0)) + 0.06 * rings);
        c *= 1.0 - 0.45 * joint;
        roughness = 0.75;
    } else if (style == 3) {
        c = vec3(0.82) * (0.96 + 0.05 * grain);
        c = mix(c, vec3(0.55, 0.52, 0.47), 0.25 * smoothstep(0.7, 0.95, blotch));
        roughness = 0.4;
        metallic = 0.1;
    } else if (style == 4) {
        float rust = smoothstep(0.4, 0.8, blotch + 0.15 * grain);
        c = mix(vec3(0.36, 0.38, 0.40), vec3(0.45, 0.24, 0.12), rust);
        roughness = mix(0.45, 0.95, rust);
        metallic = mix(0.8, 0.2, rust);
    } else if (style == 5 || style == 6) {
        vec2 b = courses(uv, vec2(1.4, 2.6), 0.02, aa_stone);
        vec3 base = style == 5 ? vec3(0.72, 0.68, 0.56) : vec3(0.80, 0.79, 0.74);
        c = base * (0.93 + 0.1 * b.y) * (1.0 - 0.25 * b.x);
        c = mix(c, c * 0.75, 0.3 * smoothstep(0.6, 0.9, blotch));
        roughness = 0.85;
    }
    s.albedo = c * tint.rgb * (0.985 + 0.03 * grain);
    s.roughness = roughness;
    s.metallic = metallic;
}
