// Lighting, shadows, fog and tone mapping after the surface shader; one sun and a few omni lights.
const int MAX_OMNI = 8;

uniform bool u_unshaded;
// Added to what lies behind it: fog takes its light away instead of painting it the fog's colour.
uniform bool u_additive;
uniform vec3 u_ambient;
uniform vec3 u_sun_direction; // towards where the light goes
uniform vec3 u_sun_color;     // colour x energy; zero without a sun
uniform bool u_sun_shadow;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel; // one map texel in metres
uniform float u_shadow_normal_bias; // the lookup's push along the normal, in map texels
uniform int u_omni_count;
uniform vec3 u_omni_position[MAX_OMNI];
uniform vec3 u_omni_color[MAX_OMNI];
uniform vec2 u_omni_range[MAX_OMNI]; // range, attenuation exponent
uniform bool u_fog;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform bool u_fog_height;
uniform vec3 u_fog_height_params; // min, max, density
// The reflection probe the view reflects: its capture, the point it was taken from and its box (world space).
uniform bool u_probe;
uniform samplerCube u_probe_map;
uniform vec3 u_probe_position;
uniform vec3 u_probe_box_min;
uniform vec3 u_probe_box_max;
uniform bool u_probe_box_projection;
uniform float u_probe_intensity;
uniform int u_tonemap;            // 0 linear, 1 filmic
uniform float u_exposure;
uniform float u_white;

out vec4 frag_color;

float shadow_factor(vec3 p, vec3 n) {
    if (!u_sun_shadow) {
        return 1.0;
    }
    vec4 s = u_shadow_matrix * vec4(p + n * u_shadow_texel * u_shadow_normal_bias, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) {
        return 1.0;
    }
    // Four taps half a map texel apart (u_shadow_texel is in metres, the taps are in map coordinates).
    vec2 map_texel = 1.0 / vec2(textureSize(u_shadow_map, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; y += 2) {
        for (int x = -1; x <= 1; x += 2) {
            lit += texture(u_shadow_map, vec3(c.xy + vec2(x, y) * 0.5 * map_texel, c.z - 0.0015));
        }
    }
    return lit * 0.25;
}

vec3 light_term(vec3 n, vec3 v, vec3 l, vec3 radiance, SurfaceData s) {
    float ndl = max(dot(n, l), 0.0);
    if (ndl <= 0.0) {
        return vec3(0.0);
    }
    vec3 h = normalize(l + v);
    float shininess = exp2(10.0 * (1.0 - s.roughness) + 1.0);
    float specular = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
    vec3 f0 = mix(vec3(0.08 * s.specular), s.albedo, s.metallic);
    vec3 diffuse = s.albedo * (1.0 - s.metallic);
    return (diffuse + f0 * specular * (1.0 - s.roughness * 0.7)) * radiance * ndl;
}

// What a surface at p inside the probe's box reflects of the capture: along the mirrored view ray, which with box
// projection is followed to the box's wall and looked up from the capture point, so near things sit where they are.
vec3 probe_reflection(vec3 p, vec3 n, vec3 v, SurfaceData s) {
    if (!u_probe || any(lessThan(p, u_probe_box_min)) || any(greaterThan(p, u_probe_box_max))) {
        return vec3(0.0);
    }
    vec3 r = reflect(-v, n);
    vec3 dir = r;
    if (u_probe_box_projection) {
        vec3 safe = mix(vec3(-1e-5), vec3(1e-5), step(0.0, r));
        vec3 ray = mix(r, safe, step(abs(r), vec3(1e-5)));
        vec3 wall = mix(u_probe_box_min, u_probe_box_max, step(0.0, ray));
        vec3 t = (wall - p) / ray;
        dir = p + r * min(min(t.x, t.y), t.z) - u_probe_position;
    }
    vec3 f0 = mix(vec3(0.08 * s.specular), s.albedo, s.metallic);
    float nv = max(dot(n, v), 0.0);
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
    // Rougher surfaces read blurrier levels of the map (eight levels, 128 texels down to 1).
    vec3 seen = textureLod(u_probe_map, dir, s.roughness * 7.0).rgb;
    return seen * fresnel * (1.0 - 0.5 * s.roughness) * u_probe_intensity;
}

float fog_amount(float distance, float y) {
    float density = u_fog_density;
    if (u_fog_height) {
        float span = u_fog_height_params.y - u_fog_height_params.x;
        float below =
            span > 0.0 ? clamp((u_fog_height_params.y - y) / span, 0.0, 1.0) : (y <= u_fog_height_params.x ? 1.0 : 0.0);
        density += u_fog_height_params.z * below;
    }
    return 1.0 - exp(-max(density, 0.0) * distance);
}

vec3 filmic(vec3 x) {
    const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

float bayer4(vec2 p) {
    int x = int(mod(p.x, 4.0));
    int y = int(mod(p.y, 4.0));
    int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(m[y * 4 + x]) + 0.5) / 16.0;
}

void main() {
    // Fading at the ends of a visibility range: an ordered dither, so faded geometry stays opaque.
    if (v_fade < 1.0 && bayer4(gl_FragCoord.xy) > v_fade) {
        discard;
    }
    SurfaceData s;
    s.albedo = vec3(1.0);
    s.alpha = 1.0;
    s.roughness = 1.0;
    s.metallic = 0.0;
    s.specular = 0.5;
    s.emission = vec3(0.0);
    s.normal = normalize(v_world_normal);
    surface(s);
    s.roughness = clamp(s.roughness, 0.02, 1.0);
    s.specular = clamp(s.specular, 0.0, 1.0);

    vec3 color;
    if (u_unshaded) {
        color = s.albedo + s.emission;
    } else {
        vec3 n = normalize(s.normal);
        if (!gl_FrontFacing) {
            n = -n;
        }
        vec3 v = normalize(u_camera_position - v_world_position);
        color = s.albedo * u_ambient * (1.0 - s.metallic * 0.5) + s.emission;
        color += light_term(n, v, -u_sun_direction, u_sun_color * shadow_factor(v_world_position, n), s);
        for (int i = 0; i < u_omni_count; ++i) {
            vec3 d = u_omni_position[i] - v_world_position;
            float dist = length(d);
            if (dist < u_omni_range[i].x) {
                float att = pow(1.0 - dist / u_omni_range[i].x, u_omni_range[i].y);
                color += light_term(n, v, d / max(dist, 1e-4), u_omni_color[i] * att, s);
            }
        }
        color += probe_reflection(v_world_position, n, v, s);
    }
    if (u_fog) {
        float f = fog_amount(length(u_camera_position - v_world_position), v_world_position.y);
        color = u_additive ? color * (1.0 - f) : mix(color, u_fog_color, f);
    }
    color *= u_exposure;
    if (u_tonemap == 1) {
        color = filmic(color) / filmic(vec3(max(u_white, 0.01)));
    }
    frag_color = vec4(to_srgb(color), clamp(s.alpha, 0.0, 1.0));
}
