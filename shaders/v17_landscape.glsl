// The landscape of eras 0 to 3 from the material atlas: the era's ground on gentle slopes, bare rock on steep
// ones (everything rock when rock_only), with a broad colour variation over tens of metres so that the map
// does not repeat its tile. detail_quality (0 to 3) is the quality profile: profile 0 draws the tiles' mean
// colours only, profile 1 the detail without the variation, profiles 2 and 3 everything, 3 with a second
// detail scale blended in.
uniform sampler2D atlas;
uniform int era = 0;
uniform bool rock_only = false;
uniform int detail_quality = 2;

// The atlas tile (column, row) of each era's ground, and the rock tile.
vec2 ground_tile(int e) {
    if (e == 0) {
        return vec2(1.0, 0.0);
    } else if (e == 3) {
        return vec2(2.0, 1.0);
    }
    return vec2(0.0, 0.0);
}
const vec2 ROCK_TILE = vec2(2.0, 0.0);

vec3 ground_tint(int e) {
    if (e == 0) {
        return vec3(0.86, 1.02, 0.74);
    } else if (e == 1) {
        return vec3(0.92, 0.96, 0.82);
    } else if (e == 2) {
        return vec3(0.78, 0.92, 0.90);
    }
    return vec3(1.18, 1.02, 0.74);
}

vec3 rock_tint(int e) {
    if (e == 3) {
        return vec3(0.98, 0.86, 0.70);
    }
    return vec3(0.80, 0.77, 0.72);
}

vec3 tile_mean(vec2 tile) {
    return textureLod(atlas, (tile + 0.5) / 4.0, 6.0).rgb;
}

// As the atlas shader samples a tile: repeated through fract(), inset against bleeding, faded to its mean
// where the texels grow smaller than a pixel.
vec3 tile_sample(vec2 tile, vec2 uv) {
    float size = float(textureSize(atlas, 0).x);
    vec2 dx = dFdx(uv) * 0.244 * size;
    vec2 dy = dFdy(uv) * 0.244 * size;
    float level = log2(max(1.0, max(length(dx), length(dy))));
    vec3 detail = textureLod(atlas, (tile + 0.012 + fract(uv) * 0.976) / 4.0, min(level, 4.5)).rgb;
    return mix(detail, tile_mean(tile), smoothstep(3.5, 5.5, level));
}

vec3 tile_color(vec2 tile, vec2 uv) {
    if (detail_quality <= 0) {
        return tile_mean(tile);
    }
    vec3 c = tile_sample(tile, uv);
    if (detail_quality >= 3) {
        c = mix(c, tile_sample(tile, uv * 0.27 + 0.31), 0.35);
    }
    return c;
}

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Value noise of cell size one, smooth between the cells.
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash(i);
    float b = hash(i + vec2(1.0, 0.0));
    float c = hash(i + vec2(0.0, 1.0));
    float d = hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

void surface(inout SurfaceData s) {
    vec3 n = normalize(v_world_normal);
    vec3 p = v_world_position;
    vec2 uv = p.xz * 0.25;
    vec3 rock = tile_color(ROCK_TILE, uv) * rock_tint(era);
    vec3 color = rock;
    if (!rock_only) {
        vec3 ground = tile_color(ground_tile(era), uv) * ground_tint(era);
        color = mix(rock, ground, smoothstep(0.35, 0.5, n.y));
    }
    if (detail_quality >= 2) {
        float broad = noise(p.xz * 0.035) * 0.6 + noise(p.xz * 0.11) * 0.4;
        color *= 0.9 + 0.2 * broad;
    }
    s.albedo = color;
    s.roughness = rock_only ? 0.94 : 0.9;
    s.metallic = 0.0;
}
