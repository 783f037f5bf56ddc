// The gradient sky: horizon to top above, ground horizon to ground below, sharper near the horizon; the fog's
// share of it laid over the whole sky.
#version 330 core

in vec2 v_ndc;

uniform mat4 u_inverse_view_projection;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_ground;
uniform vec3 u_ground_horizon;
uniform int u_fog;
uniform vec3 u_fog_color;
uniform float u_fog_sky_affect;
uniform float u_curve;
uniform float u_exposure;
uniform int u_tonemap;
uniform float u_white;

out vec4 frag_color;

vec3 filmic(vec3 x) {
    const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

void main() {
    vec4 far = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
    vec4 near = u_inverse_view_projection * vec4(v_ndc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    float c = max(u_curve, 0.01);
    vec3 color = dir.y >= 0.0 ? mix(u_sky_horizon, u_sky_top, pow(dir.y, c))
                              : mix(u_ground_horizon, u_ground, pow(-dir.y, c));
    if (u_fog == 1) {
        color = mix(color, u_fog_color, clamp(u_fog_sky_affect, 0.0, 1.0));
    }
    color *= u_exposure;
    if (u_tonemap == 1) {
        color = filmic(color) / filmic(vec3(max(u_white, 0.01)));
    }
    frag_color = vec4(to_srgb(color), 1.0);
}
