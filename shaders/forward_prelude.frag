// What every surface shader can read in the fragment stage: the interpolated inputs, the frame uniforms and a
// value noise (the water's streaks and the clouds draw on it).
// The renderer appends forward_data.glsl, the surface shader and forward_main.frag.
#version 330 core

in vec3 v_world_position;
in vec3 v_world_normal; // not normalised
in vec3 v_object_position;
in vec3 v_object_normal;
in vec2 v_uv;
in vec2 v_uv2;
in vec4 v_color;          // the vertex colour
in vec4 v_instance_color; // the multi-mesh instance colour (white otherwise)
in vec4 v_custom;         // the multi-mesh custom data
flat in float v_fade;

uniform vec3 u_camera_position;
uniform float u_time;

// The value of the integer lattice point p, for the value noise below.
float noise_lattice(vec2 p) {
    return fract(sin(127.1 * p.x + 311.7 * p.y) * 43758.5453);
}

// Smooth value noise: the four corners of p's cell, blended by w^2 (3 - 2w) along each axis.
float value_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 w = fract(p);
    vec2 k = w * w * (3.0 - 2.0 * w);
    float bottom = mix(noise_lattice(i), noise_lattice(i + vec2(1.0, 0.0)), k.x);
    float top = mix(noise_lattice(i + vec2(0.0, 1.0)), noise_lattice(i + vec2(1.0, 1.0)), k.x);
    return mix(bottom, top, k.y);
}
