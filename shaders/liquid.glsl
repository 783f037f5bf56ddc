// The liquid surface of water, lava and waterfall sheets: small waves that grow with the wind and die out towards
// the shore, drifting ripples with foam along the shore, streaks running down the falls, and glowing lava.
uniform float wind = 0.4;
uniform bool lava = false;
// A waterfall sheet: its pattern runs down the sheet, and it has no waves.
uniform bool fall = false;

// 0 at v = a, 1 at v = b, smooth between them and clamped beyond, also when a > b.
float S(float a, float b, float v) {
    float t = clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The shore factor, 1 at the waterline and 0 in deep water: the red channel of clipped surfaces, which mark
// themselves with blue 0; a mesh without vertex colours (white) has none.
float shore_of(vec4 color) {
    return color.b < 0.1 ? color.r : 0.0;
}

void vertex(inout VertexData v) {
    if (fall) {
        return;
    }
    vec3 wp = v.position;
    float waves = sin(0.32 * wp.x + 1.1 * u_time) * (0.008 + 0.055 * wind) +
                  cos(0.37 * wp.z - 0.8 * u_time) * (0.006 + 0.034 * wind);
    v.position.y += waves * (1.0 - shore_of(v.color));
}

#ifndef VERTEX_STAGE
void surface(inout SurfaceData s) {
    float T = u_time;
    vec3 wp = v_world_position;
    float shore = shore_of(v_color);
    vec2 uv = fall ? vec2(10.0 * v_uv.x, 18.0 * v_uv.y - 2.7 * T) : vec2(0.24 * wp.x + 0.10 * T, 0.24 * wp.z - 0.08 * T);
    float n = sin(3.1 * uv.x + sin(2.7 * uv.y)) * cos(3.8 * uv.y + sin(uv.x));
    float foam = S(0.58, 0.94, n) * shore;

    vec3 color = mix(vec3(0.018, 0.24, 0.42), vec3(0.09, 0.68, 0.71), clamp(0.25 * n + 0.53, 0.0, 1.0));
    color = mix(color, vec3(0.84, 0.97, 0.94), 0.76 * foam);
    if (fall) {
        vec2 f = vec2(38.0 * v_uv.x, 8.0 * v_uv.y - 3.2 * T);
        float streak = 0.55 * value_noise(f) + 0.28 * value_noise(2.03 * f) + 0.17 * value_noise(4.1 * f);
        color = mix(vec3(0.22, 0.44, 0.49), vec3(0.82, 0.92, 0.94), S(0.15, 0.8, streak));
    }
    if (lava) {
        color = mix(vec3(0.16, 0.018, 0.006), vec3(1.0, 0.29, 0.015), S(-0.2, 0.7, n));
        s.emission = 0.85 * color;
    } else if (!fall) {
        float tilt = 0.02 + 0.10 * wind;
        s.normal = normalize(s.normal + vec3(sin(0.72 * wp.x + T) * tilt, cos(0.68 * wp.z - T) * tilt, 0.0));
    }
    s.albedo = color;
    s.roughness = lava ? 0.6 : 0.085 + 0.11 * wind;
    s.metallic = lava ? 0.0 : 0.52;
    s.alpha = lava ? 1.0 : (fall ? 0.90 : 0.94);
}
#endif
