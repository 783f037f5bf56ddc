// The texture atlas: a 4 x 4 grid of material tiles, by texture coordinates or projected in world space.
// The atlas is clamped and sampled at explicit levels: the detail never goes deeper than level 4.5, and the
// far colour is the tile's mean at level 6, so a tile must still cover whole texels there (the 512 px atlas
// keeps 2 x 2 per tile, whose centre sample is exactly the tile's mean).
uniform sampler2D atlas;
uniform vec2 tile;
uniform vec4 tint = vec4(1.0);
uniform float uv_scale = 1.0;
uniform bool world = false;
uniform float metal = 0.0;
uniform float roughness = 0.86;

vec3 tile_sample(vec2 uv) {
    float size = float(textureSize(atlas, 0).x);
    vec2 dx = dFdx(uv) * 0.244 * size;
    vec2 dy = dFdy(uv) * 0.244 * size;
    float level = log2(max(1.0, max(length(dx), length(dy))));
    // Inset so that the tile repeats through fract() without bleeding into its neighbours.
    vec3 detail = textureLod(atlas, (tile + 0.012 + fract(uv) * 0.976) / 4.0, min(level, 4.5)).rgb;
    vec3 mean = textureLod(atlas, (tile + 0.5) / 4.0, 6.0).rgb;
    return mix(detail, mean, smoothstep(3.5, 5.5, level));
}

void surface(inout SurfaceData s) {
    vec3 color;
    if (world) {
        vec3 n = normalize(v_world_normal);
        vec3 w = pow(abs(n), vec3(5.0));
        w /= max(w.x + w.y + w.z, 0.001);
        vec3 p = v_world_position * uv_scale;
        color = tile_sample(p.zy) * w.x + tile_sample(p.xz) * w.y + tile_sample(p.xy) * w.z;
    } else {
        color = tile_sample(v_uv * uv_scale);
    }
    if (tile == vec2(2.0, 1.0)) {
        color = mix(vec3(0.38, 0.36, 0.27), color, 0.17);
    } else if (tile == vec2(1.0, 3.0)) {
        color = mix(vec3(0.31, 0.065, 0.035), color, 0.32);
    }
    s.albedo = color * tint.rgb;
    s.roughness = roughness;
    s.metallic = metal;
}
